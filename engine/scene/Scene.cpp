/*
 * Sets a scene up as a node, then fits it to the window.
 */
#include "engine/scene/Scene.h"

namespace eng {

Scene* Scene::create() { return createAutoreleased<Scene>(); }

bool Scene::init() {
    if (!Node::init()) return false;
    fitToWindow();
    return true;
}

}  // namespace eng
