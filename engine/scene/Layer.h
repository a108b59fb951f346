#pragma once
// A plain container the size of the window: anchor (0.5, 0.5), ignored for position (the position
// names the lower-left corner, scale and rotation still pivot about the centre), content size = the
// visible size in design points when it is made.
#include "engine/scene/Node.h"

namespace eng {

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
};

}  // namespace eng
