/*
 * Stores attachments in one name map per slot index, so a lookup is an index step followed by a
 * map search.
 */
#include "skeleton/Skin.h"

namespace skel {

void Skin::addAttachment(int slotIndex, const std::string& name, std::unique_ptr<Attachment> attachment) {
    // A negative index drops the attachment: it is destroyed on return.
    if (slotIndex < 0) return;
    const auto slot = static_cast<size_t>(slotIndex);
    // Slot 5 in an empty skin grows the list to 6, leaving slots 0 to 4 with empty maps.
    if (m_slots.size() <= slot) m_slots.resize(slot + 1);
    m_slots[slot][name] = std::move(attachment);
}

Attachment* Skin::getAttachment(int slotIndex, std::string_view name) const {
    if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= m_slots.size()) return nullptr;
    const auto& map = m_slots[static_cast<size_t>(slotIndex)];
    const auto it = map.find(name);
    return it == map.end() ? nullptr : it->second.get();
}

size_t Skin::getAttachmentCount() const {
    size_t count = 0;
    for (const auto& map : m_slots) count += map.size();
    return count;
}

}  // namespace skel
