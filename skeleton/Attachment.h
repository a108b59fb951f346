#pragma once
// Something a slot can show. Only region attachments (a textured quad) exist in this runtime.
#include <string>

namespace skel {

class Attachment {
public:
    enum class Type { Region };

    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;
    virtual ~Attachment() = default;

    const std::string& getName() const { return m_name; }
    Type getType() const { return m_type; }

protected:
    Attachment(std::string name, Type type) : m_name(std::move(name)), m_type(type) {}

private:
    std::string m_name;
    Type m_type;
};

}  // namespace skel
