#pragma once
// Everything read from a skeleton file: bones (parents first), slots (in draw order), skins, events
// and animations. Immutable once read, so several skeletons (and threads) may share one.
// Region attachments point into the atlas they were read through: keep the atlas alive as long.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "skeleton/Animation.h"
#include "skeleton/BoneData.h"
#include "skeleton/EventData.h"
#include "skeleton/Skin.h"
#include "skeleton/SlotData.h"

namespace skel {

class SkeletonData {
public:
    SkeletonData() = default;
    SkeletonData(const SkeletonData&) = delete;
    SkeletonData& operator=(const SkeletonData&) = delete;

    std::string name;
    float width = 0, height = 0;  // informative size from the file
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::unique_ptr<Skin>> skins;
    std::vector<std::unique_ptr<EventData>> events;
    std::vector<std::unique_ptr<Animation>> animations;
    Skin* defaultSkin = nullptr;  // the skin named "default", if any

    const BoneData* findBone(std::string_view boneName) const;
    int findBoneIndex(std::string_view boneName) const;
    const SlotData* findSlot(std::string_view slotName) const;
    int findSlotIndex(std::string_view slotName) const;
    Skin* findSkin(std::string_view skinName) const;
    const EventData* findEvent(std::string_view eventName) const;
    const Animation* findAnimation(std::string_view animationName) const;
};

}  // namespace skel
