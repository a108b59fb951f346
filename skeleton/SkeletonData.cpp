/*
 * Looks up the parts of a skeleton by exact, case-sensitive name, scanning each list from the
 * front so that the first match wins. Index lookups report a miss as -1 and the others as null;
 * the bone and slot lookups are built on the index ones.
 */
#include "skeleton/SkeletonData.h"

namespace skel {

const BoneData* SkeletonData::findBone(std::string_view boneName) const {
    const int index = findBoneIndex(boneName);
    // Points into the vector itself, so adding bones may leave it dangling. Skins, events and
    // animations are held by unique_ptr and keep their address when their lists grow.
    return index < 0 ? nullptr : &bones[static_cast<size_t>(index)];
}

int SkeletonData::findBoneIndex(std::string_view boneName) const {
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == boneName) return static_cast<int>(i);
    }
    return -1;
}

const SlotData* SkeletonData::findSlot(std::string_view slotName) const {
    const int index = findSlotIndex(slotName);
    return index < 0 ? nullptr : &slots[static_cast<size_t>(index)];
}

int SkeletonData::findSlotIndex(std::string_view slotName) const {
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].name == slotName) return static_cast<int>(i);
    }
    return -1;
}

Skin* SkeletonData::findSkin(std::string_view skinName) const {
    for (const auto& skin : skins) {
        if (skin->getName() == skinName) return skin.get();
    }
    return nullptr;
}

const EventData* SkeletonData::findEvent(std::string_view eventName) const {
    for (const auto& event : events) {
        if (event->name == eventName) return event.get();
    }
    return nullptr;
}

const Animation* SkeletonData::findAnimation(std::string_view animationName) const {
    for (const auto& animation : animations) {
        if (animation->getName() == animationName) return animation.get();
    }
    return nullptr;
}

}  // namespace skel
