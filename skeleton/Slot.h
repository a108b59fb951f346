#pragma once
// A slot of a skeleton instance: the bone it follows, its colour and what it shows now.
#include "engine/base/Color.h"
#include "skeleton/SlotData.h"

namespace skel {

class Attachment;
class Bone;

class Slot {
public:
    Slot(const SlotData& data, Bone& bone) : m_data(&data), m_bone(&bone), color(data.color) {}

    const SlotData& getData() const { return *m_data; }
    Bone& getBone() const { return *m_bone; }

    // Not owned: attachments belong to skins or to whoever made them, and must outlive their use here.
    const Attachment* getAttachment() const { return m_attachment; }
    void setAttachment(const Attachment* attachment) { m_attachment = attachment; }

private:
    const SlotData* m_data;
    Bone* m_bone;
    const Attachment* m_attachment = nullptr;

public:
    eng::Color4F color;
};

}  // namespace skel
