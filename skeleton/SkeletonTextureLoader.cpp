#include "skeleton/SkeletonTextureLoader.h"

#include <mutex>
#include <thread>

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "skeleton/Atlas.h"
#include "skeleton/NamedTextureRegistry.h"

namespace skel {

void installEngineTextureLoader() {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (Atlas::hasTextureLoader()) return;
    // The texture cache is made on first use without a guard: make it here, on the game thread, so the
    // preloader's worker only ever finds it.
    eng::TextureCache::getInstance();
    const std::thread::id loadingThread = std::this_thread::get_id();
    Atlas::setTextureLoader([loadingThread](AtlasPage& page) {
        eng::RefPtr<eng::Texture2D> texture = NamedTextureRegistry::instance().retain(page.path);
        if (!texture) {
            eng::TextureCache* cache = eng::TextureCache::getInstance();
            texture = cache->retainTextureForKey(eng::TextureCache::resolvePath(page.path));
            // Textures are GL objects: only the game thread may make one.
            if (!texture && std::this_thread::get_id() == loadingThread) texture = cache->addImage(page.path);
        }
        if (!texture) {
            eng::log("skeleton", "atlas page \"%s\": no texture", page.path.c_str());
            return;
        }
        page.width = texture->getPixelsWide();
        page.height = texture->getPixelsHigh();
        page.texture = texture.get();
    });
}

}  // namespace skel
