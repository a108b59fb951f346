#pragma once
// The process-wide cache of loaded skeleton data, keyed by skeleton-file path.
//
// Shared by the game thread and the layout preloader's worker: the map is guarded by one mutex, which
// is never held while files are read. Two threads adding the same key both load; the one that stores
// second frees its copy and gets the stored entry.
//
// The cache holds one reference to each entry; a node over an entry holds another, so
// removeUnusedSkeletonData() frees only entries no node uses. It runs on the game thread (the worker
// only adds): a pointer returned on the game thread stays valid until the game thread removes
// entries. Other threads that keep a pointer take retainSkeletonData().
//
// Loading builds atlases, whose page textures come from the engine's texture hook: the game installs
// it on the game thread at start (skel::installEngineTextureLoader); the cache never does, so a first
// use from the worker cannot make the worker the thread that creates textures.
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "engine/base/Ref.h"
#include "src/toolkit/skeleton/ZQSkeletonData.h"

class ZQSkeletonDataCache {
public:
    // Created once, on first use from any thread; never destroyed while the game runs.
    static ZQSkeletonDataCache* getInstance();

    ZQSkeletonDataCache() = default;
    ZQSkeletonDataCache(const ZQSkeletonDataCache&) = delete;
    ZQSkeletonDataCache& operator=(const ZQSkeletonDataCache&) = delete;
    // Drops the unused entries (as removeUnusedSkeletonData); entries still held by nodes stay
    // alive through those nodes.
    virtual ~ZQSkeletonDataCache();

    // The entry stored under the skeleton file, or null.
    ZQSkeletonData* getSkeletonData(const std::string& skeletonFile);
    // The same with a reference for the caller (for threads other than the game thread).
    eng::RefPtr<ZQSkeletonData> retainSkeletonData(const std::string& skeletonFile);

    // The entry of skeletonFile, loading the atlas and the skeleton (scale 1) when there is none.
    // A missing or malformed file gives null and a log line, and nothing is stored: a later call
    // tries again.
    ZQSkeletonData* addSkeletonData(const std::string& skeletonFile, const std::string& atlasFile);
    // Stores data loaded elsewhere under key. False, and nothing taken over (the caller keeps both),
    // when the key exists or the data is missing; true when the cache took them over.
    bool addSkeletonData(const std::string& key, std::unique_ptr<skel::SkeletonData>& skeletonData,
                         std::unique_ptr<skel::Atlas>& atlas);

    // Loads the entry ahead of use through the layout preloader (its pages, then the data on its worker)
    // and calls back on the game thread with both files, also when the load failed (getSkeletonData then
    // finds nothing). Game thread.
    using AsyncCallback = std::function<void(const std::string& skeletonFile, const std::string& atlasFile, void* userData)>;
    void addSkeletonDataAsync(const std::string& skeletonFile, const std::string& atlasFile, void* userData,
                              AsyncCallback callback);

    // Frees, in key order, every entry whose only reference is the cache's.
    void removeUnusedSkeletonData();

    size_t size() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, ZQSkeletonData*> m_entries;  // one reference each
};
