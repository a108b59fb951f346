#include "shell/headless/GameShellApplication.h"

#include "engine/scene/Node.h"
#include "src/game/common/SpritePatient.h"
#include "src/game/lobby/Welcome.h"
#include "src/toolkit/base/ZQBase.h"
#include "src/toolkit/layout/ZQNodePList.h"

namespace hospital {

namespace {

eng::Node* findKeyDeep(eng::Node* node, const std::string& key) {
    if (auto* container = dynamic_cast<ZQNodePList*>(node)) {
        if (eng::Node* child = container->getSubNodeByKey(key)) return child;
    }
    for (eng::Node* child : node->getChildren()) {
        if (eng::Node* found = findKeyDeep(child, key)) return found;
    }
    return nullptr;
}

// "ward1" … "ward3": the lobby's ward patients, which code adds to the building without a key.
eng::Node* findWardPatient(eng::Node* node, int room) {
    if (auto* welcome = dynamic_cast<Welcome*>(node)) return welcome->getRoomPatient(room);
    for (eng::Node* child : node->getChildren()) {
        if (eng::Node* found = findWardPatient(child, room)) return found;
    }
    return nullptr;
}

}  // namespace

eng::Node* GameShellApplication::findByLayoutKey(eng::Node* root, const std::string& key) const {
    if (!root) return nullptr;
    if (key.size() == 5 && key.starts_with("ward") && key[4] >= '1' && key[4] <= '3')
        return findWardPatient(root, key[4] - '1');
    return findKeyDeep(root, key);
}

eng::Rect GameShellApplication::touchArea(eng::Node* node) const {
    ZQBase* base = ZQBase::convertToZQBase(node);
    if (!base) return Application::touchArea(node);
    if (base->isCustomizeTouchRectEnabled()) {
        const eng::Rect& rect = base->getCustomizeTouchRect();
        return base->isCustomizeTouchRectInNodeSpace() ? node->nodeToWorldTransform().apply(rect) : rect;
    }
    return base->getContentRectInWorld();
}

}  // namespace hospital
