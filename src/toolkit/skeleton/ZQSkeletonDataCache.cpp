#include "src/toolkit/skeleton/ZQSkeletonDataCache.h"

#include <vector>

#include "engine/base/GameThread.h"
#include "engine/base/Log.h"
#include "engine/base/TaskQueue.h"
#include "skeleton/AtlasAttachmentLoader.h"
#include "src/toolkit/layout/ZQLayerJsonPreload.h"
#include "skeleton/SkeletonJson.h"

namespace {

constexpr const char* kTag = "ZQUtils";

// An atlas holds its pages' textures, so disposing one may drop a texture's last reference and delete
// a GL name: off the game thread that is handed to the game thread, whole.
void disposeAtlas(std::unique_ptr<skel::Atlas> atlas) {
    if (!atlas || eng::isGameThread()) return;
    eng::GameThreadQueue::instance().post([owned = std::shared_ptr<skel::Atlas>(std::move(atlas))] {});
}

void disposeData(ZQSkeletonData* data) {
    if (eng::isGameThread()) {
        data->release();
        return;
    }
    eng::GameThreadQueue::instance().post([data] { data->release(); });
}

}  // namespace

ZQSkeletonDataCache* ZQSkeletonDataCache::getInstance() {
    // A function-local static is created exactly once, whichever thread comes first.
    static ZQSkeletonDataCache* instance = new ZQSkeletonDataCache();
    return instance;
}

ZQSkeletonDataCache::~ZQSkeletonDataCache() {
    removeUnusedSkeletonData();
    // Entries still in use live on in their nodes; the cache's own references go.
    for (auto& [key, data] : m_entries) data->release();
}

ZQSkeletonData* ZQSkeletonDataCache::getSkeletonData(const std::string& skeletonFile) {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(skeletonFile);
    return it == m_entries.end() ? nullptr : it->second;
}

eng::RefPtr<ZQSkeletonData> ZQSkeletonDataCache::retainSkeletonData(const std::string& skeletonFile) {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(skeletonFile);
    return it == m_entries.end() ? eng::RefPtr<ZQSkeletonData>() : eng::RefPtr<ZQSkeletonData>(it->second);
}

ZQSkeletonData* ZQSkeletonDataCache::addSkeletonData(const std::string& skeletonFile,
                                                     const std::string& atlasFile) {
    if (ZQSkeletonData* existing = getSkeletonData(skeletonFile)) return existing;

    // Files are read outside the lock: another thread may store the same key meanwhile.
    std::string error;
    std::unique_ptr<skel::Atlas> atlas = skel::Atlas::createFromFile(atlasFile, &error);
    if (!atlas) {
        eng::log(kTag, "%s: %s", "addSkeletonData", (atlasFile + ": " + error).c_str());
        return nullptr;
    }
    if (!eng::isGameThread()) {
        // Off the game thread a page's picture is only looked up, never loaded: a page without its
        // texture (it failed, or was dropped as unused) fails the load, and nothing is stored; the
        // game thread loads it normally later.
        for (const auto& page : atlas->getPages()) {
            if (page->texture) continue;
            eng::log(kTag, "%s: %s", "addSkeletonData",
                     (atlasFile + ": page " + page->path + " is not in the texture cache").c_str());
            disposeAtlas(std::move(atlas));
            return nullptr;
        }
    }
    skel::AtlasAttachmentLoader loader(*atlas);
    std::unique_ptr<skel::SkeletonData> skeletonData =
        skel::SkeletonJson::readSkeletonDataFile(skeletonFile, loader, 1, &error);
    if (!skeletonData) {
        eng::log(kTag, "%s: %s", "addSkeletonData", (skeletonFile + ": " + error).c_str());
        disposeAtlas(std::move(atlas));
        return nullptr;
    }
    auto* loaded = new ZQSkeletonData(std::move(skeletonData), std::move(atlas));

    ZQSkeletonData* stored = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto [it, inserted] = m_entries.emplace(skeletonFile, loaded);
        stored = it->second;
        if (inserted) return stored;
    }
    // Another thread stored it first: ours goes, outside the lock (it disposes an atlas).
    disposeData(loaded);
    return stored;
}

bool ZQSkeletonDataCache::addSkeletonData(const std::string& key,
                                          std::unique_ptr<skel::SkeletonData>& skeletonData,
                                          std::unique_ptr<skel::Atlas>& atlas) {
    if (!skeletonData) {
        eng::log(kTag, "%s: %s", "addSkeletonData", (key + ": no skeleton data").c_str());
        return false;
    }
    std::lock_guard lock(m_mutex);
    if (m_entries.contains(key)) return false;
    m_entries.emplace(key, new ZQSkeletonData(std::move(skeletonData), std::move(atlas)));
    return true;
}

void ZQSkeletonDataCache::addSkeletonDataAsync(const std::string& skeletonFile, const std::string& atlasFile,
                                               void* userData, AsyncCallback callback) {
    // The preloader calls back with the skeleton file alone: the adapter keeps the atlas file.
    ZQLayerJsonPreload::getInstance()->asyncPreloadSpine(
        skeletonFile, atlasFile, userData,
        [atlasFile, callback = std::move(callback)](const std::string& file, void* data) {
            if (callback) callback(file, atlasFile, data);
        });
}

void ZQSkeletonDataCache::removeUnusedSkeletonData() {
    std::vector<ZQSkeletonData*> unused;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->second->getReferenceCount() == 1) {
                unused.push_back(it->second);
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Released in key order, after the lock: disposing an atlas releases its page textures.
    for (ZQSkeletonData* data : unused) data->release();
}

size_t ZQSkeletonDataCache::size() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}
