#include "src/toolkit/skeleton/ZQSkeletonData.h"

ZQSkeletonData::ZQSkeletonData(std::unique_ptr<skel::SkeletonData> skeletonData,
                               std::unique_ptr<skel::Atlas> atlas)
    : m_skeletonData(std::move(skeletonData)), m_atlas(std::move(atlas)) {
    ++s_liveCount;
}

ZQSkeletonData::~ZQSkeletonData() {
    // The attachments point into the atlas: the data goes first.
    m_skeletonData.reset();
    m_atlas.reset();
    --s_liveCount;
}
