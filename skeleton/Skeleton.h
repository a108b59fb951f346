#pragma once
// One posable instance of skeleton data: bones, slots, the current skin and a colour.
#include <string_view>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "skeleton/Bone.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/Slot.h"

namespace skel {

class Skeleton {
public:
    // The data must outlive the skeleton. Starts in the setup pose with world transforms computed.
    explicit Skeleton(const SkeletonData& data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    const SkeletonData& getData() const { return *m_data; }

    void updateWorldTransform();
    void setToSetupPose();
    void setBonesToSetupPose();
    // Every slot back to its setup colour and attachment (looked up through the current skin).
    void setSlotsToSetupPose();

    std::vector<Bone>& getBones() { return m_bones; }
    const std::vector<Bone>& getBones() const { return m_bones; }
    std::vector<Slot>& getSlots() { return m_slots; }
    const std::vector<Slot>& getSlots() const { return m_slots; }
    Bone* getBone(int index);
    Slot* getSlot(int index);
    Bone* getRootBone() { return m_bones.empty() ? nullptr : &m_bones.front(); }
    Bone* findBone(std::string_view name);
    Slot* findSlot(std::string_view name);
    int findSlotIndex(std::string_view name) const { return m_data->findSlotIndex(name); }

    // Switches skins; null or "" leaves only the default skin. Slots showing an attachment by a name
    // the new skin also has show the new skin's one. False (nothing changed) for an unknown name.
    bool setSkin(std::string_view skinName);
    const Skin* getSkin() const { return m_skin; }

    // The current skin's attachment of that name for the slot, else the default skin's, else null.
    const Attachment* getAttachment(int slotIndex, std::string_view attachmentName) const;
    const Attachment* getAttachment(std::string_view slotName, std::string_view attachmentName) const;
    // Shows the named attachment in the slot ("" shows nothing). False for an unknown slot or name.
    bool setAttachment(std::string_view slotName, std::string_view attachmentName);

    // Axis-aligned box of the current region attachments in skeleton space; empty at (0, 0) when the
    // skeleton shows nothing. Needs up-to-date world transforms.
    eng::Rect getBounds() const;

    float x = 0, y = 0;  // where the root bone's origin sits in skeleton space
    eng::Color4F color;

private:
    const SkeletonData* m_data;
    std::vector<Bone> m_bones;
    std::vector<Slot> m_slots;
    const Skin* m_skin = nullptr;
};

}  // namespace skel
