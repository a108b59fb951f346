#pragma once
// Loaded skeleton data with the atlas its attachments point into, shared by reference count between
// the data cache and every node built over it.
//
// Made on any thread (the preloader's worker fills the cache): a new object starts with one
// reference and is never autoreleased. Destroying it disposes the skeleton data, then the atlas.
#include <atomic>
#include <memory>

#include "engine/base/Ref.h"
#include "skeleton/Atlas.h"
#include "skeleton/SkeletonData.h"

class ZQSkeletonData : public eng::Ref {
public:
    // Takes over both; the caller holds the one reference.
    ZQSkeletonData(std::unique_ptr<skel::SkeletonData> skeletonData, std::unique_ptr<skel::Atlas> atlas);
    ~ZQSkeletonData() override;

    const skel::SkeletonData* getSkeletonData() const { return m_skeletonData.get(); }
    const skel::Atlas* getAtlas() const { return m_atlas.get(); }

    // Objects alive in the process: a leak or a double free shows here first.
    static int getLiveCount() { return s_liveCount.load(); }

private:
    std::unique_ptr<skel::SkeletonData> m_skeletonData;
    std::unique_ptr<skel::Atlas> m_atlas;

    static inline std::atomic<int> s_liveCount{0};
};
