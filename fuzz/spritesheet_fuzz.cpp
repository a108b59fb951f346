// Feeds arbitrary property lists to the sprite-sheet reader: whatever parses as a property list must
// be accepted or refused with a reason, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/PropertyList.h"
#include "engine/scene/SpriteFrameCache.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    silenceEngineLog();

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<eng::Value> value = eng::PropertyList::readString(text, nullptr);
    if (!value || !value->getMap()) return 0;
    eng::SpriteFrameCache::SheetInfo sheet;
    std::string error;
    if (!eng::SpriteFrameCache::parseSheet(*value->getMap(), sheet, error) && error.empty()) std::abort();
    return 0;
}
