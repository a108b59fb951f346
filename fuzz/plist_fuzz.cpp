// Feeds arbitrary bytes to the property-list reader and, when they parse, writes and re-reads the
// result: reading must never crash, and anything read must survive its own round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/PropertyList.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    silenceEngineLog();

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<eng::Value> value = eng::PropertyList::readString(text, &error);
    if (!value) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    const std::optional<std::string> written = eng::PropertyList::writeString(*value);
    if (!written) std::abort();
    const std::optional<eng::Value> again = eng::PropertyList::readString(*written);
    if (!again || !(*again == *value)) std::abort();
    return 0;
}
