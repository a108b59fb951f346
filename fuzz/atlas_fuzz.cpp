// libFuzzer entry for the atlas text reader: any input yields an atlas or an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "skeleton/Atlas.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    silenceEngineLog();
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto atlas = skel::Atlas::createFromText(text, "fuzz/", &error);
    if (atlas) {
        float sum = 0;
        for (const auto& region : atlas->getRegions()) sum += region->u + region->v2 + region->originalWidth;
        (void)atlas->findRegion("zqattachment");
        (void)sum;
    }
    return 0;
}
