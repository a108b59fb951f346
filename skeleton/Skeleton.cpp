/*
 * Builds one posable instance from shared skeleton data and answers lookups, attachment changes
 * and bounds queries on it. The constructor links the bones, ties each slot to a bone, then
 * applies the setup pose and computes world transforms. Attachment lookups made by name go through
 * the two getAttachment() overloads, so the current skin and its fallback apply alike to the setup
 * pose, skin changes and single attachment changes. After a pose or position change,
 * updateWorldTransform() has to run before getBounds() is asked.
 */
#include "skeleton/Skeleton.h"

#include <algorithm>
#include <limits>

#include "skeleton/RegionAttachment.h"

namespace skel {

Skeleton::Skeleton(const SkeletonData& data) : m_data(&data) {
    // Reserved up front: bones and slots point at bones by address.
    m_bones.reserve(data.bones.size());
    for (const BoneData& bone : data.bones) {
        // The index is checked against the bones built so far, so a parent is linked only when it
        // comes earlier. For bone 3, a parent index of 5 or 3 gives null, as does -1.
        Bone* parent = bone.parent >= 0 && static_cast<size_t>(bone.parent) < m_bones.size()
                           ? &m_bones[static_cast<size_t>(bone.parent)]
                           : nullptr;
        m_bones.emplace_back(bone, parent);
    }
    m_slots.reserve(data.slots.size());
    for (const SlotData& slot : data.slots) {
        // Without bones there is nothing to attach to, and size() - 1 below would wrap around.
        if (m_bones.empty()) break;
        // An index out of range is clamped: with 4 bones, -1 becomes 0 and 9 becomes 3.
        const size_t bone = std::min(static_cast<size_t>(std::max(slot.bone, 0)), m_bones.size() - 1);
        m_slots.emplace_back(slot, m_bones[bone]);
    }
    setToSetupPose();
    updateWorldTransform();
}

void Skeleton::updateWorldTransform() {
    // Vector order puts a parent before its children, because the constructor links only to
    // earlier bones.
    for (Bone& bone : m_bones) bone.updateWorldTransform(x, y);
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (Bone& bone : m_bones) bone.setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    for (size_t i = 0; i < m_slots.size(); ++i) {
        Slot& slot = m_slots[i];
        slot.color = slot.getData().color;
        const std::string& name = slot.getData().attachmentName;
        // A name found in neither skin gives null as well, so the slot then shows nothing.
        slot.setAttachment(name.empty() ? nullptr : getAttachment(static_cast<int>(i), name));
    }
}

Bone* Skeleton::getBone(int index) {
    return index >= 0 && static_cast<size_t>(index) < m_bones.size() ? &m_bones[static_cast<size_t>(index)]
                                                                     : nullptr;
}

Slot* Skeleton::getSlot(int index) {
    return index >= 0 && static_cast<size_t>(index) < m_slots.size() ? &m_slots[static_cast<size_t>(index)]
                                                                     : nullptr;
}

Bone* Skeleton::findBone(std::string_view name) { return getBone(m_data->findBoneIndex(name)); }

Slot* Skeleton::findSlot(std::string_view name) { return getSlot(m_data->findSlotIndex(name)); }

bool Skeleton::setSkin(std::string_view skinName) {
    const Skin* skin = nullptr;
    if (!skinName.empty()) {
        skin = m_data->findSkin(skinName);
        // Leaves before m_skin is assigned, so an unknown name changes nothing.
        if (!skin) return false;
    }
    m_skin = skin;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        Slot& slot = m_slots[i];
        if (!slot.getAttachment()) continue;
        // m_skin is already the new skin here, so this searches it first and then the default
        // skin. If neither has the name, the slot keeps the attachment it shows.
        if (const Attachment* same = getAttachment(static_cast<int>(i), slot.getAttachment()->getName())) {
            slot.setAttachment(same);
        }
    }
    return true;
}

const Attachment* Skeleton::getAttachment(int slotIndex, std::string_view attachmentName) const {
    if (m_skin) {
        if (const Attachment* found = m_skin->getAttachment(slotIndex, attachmentName)) return found;
    }
    if (m_data->defaultSkin) return m_data->defaultSkin->getAttachment(slotIndex, attachmentName);
    return nullptr;
}

const Attachment* Skeleton::getAttachment(std::string_view slotName, std::string_view attachmentName) const {
    const int index = m_data->findSlotIndex(slotName);
    return index < 0 ? nullptr : getAttachment(index, attachmentName);
}

bool Skeleton::setAttachment(std::string_view slotName, std::string_view attachmentName) {
    Slot* slot = findSlot(slotName);
    if (!slot) return false;
    if (attachmentName.empty()) {
        slot->setAttachment(nullptr);
        return true;
    }
    const Attachment* attachment = getAttachment(findSlotIndex(slotName), attachmentName);
    if (!attachment) return false;
    slot->setAttachment(attachment);
    return true;
}

eng::Rect Skeleton::getBounds() const {
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    bool any = false;
    float vertices[8];
    for (const Slot& slot : m_slots) {
        const Attachment* attachment = slot.getAttachment();
        if (!attachment || attachment->getType() != Attachment::Type::Region) continue;
        static_cast<const RegionAttachment*>(attachment)->computeWorldVertices(slot.getBone(), vertices);
        for (int i = 0; i < 8; i += 2) {
            minX = std::min(minX, vertices[i]);
            maxX = std::max(maxX, vertices[i]);
            minY = std::min(minY, vertices[i + 1]);
            maxY = std::max(maxY, vertices[i + 1]);
        }
        any = true;
    }
    // Without a region the limits still hold their extreme start values, which make no usable box.
    if (!any) return {};
    // Corners spanning x from -10 to 30 give x = -10 and a width of 40.
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace skel
