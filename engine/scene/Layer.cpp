/*
 * Makes a node and fits it to the window during init.
 */
#include "engine/scene/Layer.h"

namespace eng {

Layer* Layer::create() { return createAutoreleased<Layer>(); }

bool Layer::init() {
    if (!Node::init()) return false;
    fitToWindow();
    return true;
}

}  // namespace eng
