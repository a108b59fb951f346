#pragma once
// The root of what the director shows. Like a layer: anchor (0.5, 0.5), ignored for position, and the
// window size (in design points) as its content size.
#include "engine/scene/Node.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

}  // namespace eng
