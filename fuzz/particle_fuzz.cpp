// Particle descriptions are content files: any bytes must give a system or null, never a crash, a hang
// or an unbounded allocation. A system that is made is run for a few frames, which exercises the
// emission limits and the arithmetic on whatever numbers the description held.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PropertyList.h"
#include "engine/base/Value.h"
#include "engine/scene/ParticleSystem.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    silenceEngineLog();

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<eng::Value> root = eng::PropertyList::readString(text);
    if (root && root->isDictionary()) {
        if (eng::ParticleSystem* system = eng::ParticleSystem::createWithDictionary(root->asValueMap())) {
            for (int i = 0; i < 8; ++i) system->update(i < 4 ? 1.0f / 60.0f : 0.5f);
            (void)system->getParticlePositions();
            system->stopSystem();
            system->update(1.0f);
        }
    }
    // The embedded-texture decoder on its own, fed the raw bytes as base64 text.
    (void)eng::ParticleSystem::imageFromEmbeddedData(text);
    eng::AutoreleasePool::instance().drain();
    return 0;
}
