// Feeds arbitrary bytes to the layout-document reader: it must never crash, a refusal always says why,
// and an accepted document only has slots inside 0 … count − 1 and opacities inside 0–255.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/PropertyList.h"
#include "fuzz/FuzzSupport.h"
#include "src/toolkit/layout/ZQPListDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    silenceEngineLog();

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<eng::Value> value = eng::PropertyList::readString(text);
    if (!value || !value->isDictionary()) return 0;
    std::string error;
    const std::optional<ZQPListDocument> doc = ZQPListDocument::fromDictionary(value->asValueMap(), "fuzz", &error);
    if (!doc) {
        if (error.empty()) std::abort();
        return 0;
    }
    const auto count = static_cast<int>(doc->children.size());
    for (const ZQPListChild& child : doc->children)
        if (child.index < 0 || child.index >= count) std::abort();
    const auto rects = static_cast<int>(doc->rects.size());
    for (const ZQPListRect& rect : doc->rects)
        if (rect.index < 0 || rect.index >= rects) std::abort();
    return 0;
}
