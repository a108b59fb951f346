#pragma once
// Setup pose of one slot: the bone it follows, its colour and the attachment it shows.
#include <string>

#include "engine/base/Color.h"

namespace skel {

struct SlotData {
    std::string name;
    int index = 0;
    int bone = 0;
    eng::Color4F color;
    std::string attachmentName;  // "" for none
};

}  // namespace skel
