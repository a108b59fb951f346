#pragma once
// A named set of attachments, keyed by (slot index, attachment name). The skin owns them.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "skeleton/Attachment.h"

namespace skel {

class Skin {
public:
    explicit Skin(std::string name) : m_name(std::move(name)) {}

    const std::string& getName() const { return m_name; }
    // Replaces an attachment of the same key.
    void addAttachment(int slotIndex, const std::string& name, std::unique_ptr<Attachment> attachment);
    Attachment* getAttachment(int slotIndex, std::string_view name) const;
    size_t getAttachmentCount() const;

private:
    std::string m_name;
    std::vector<std::map<std::string, std::unique_ptr<Attachment>, std::less<>>> m_slots;
};

}  // namespace skel
