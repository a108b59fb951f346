#include "shell/headless/GameShellApplication.h"

#include "engine/scene/Node.h"
#include "src/game/minigames/base/DiseaseBase.h"
#include "src/game/minigames/base/Hand.h"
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

template <class T>
T* findFirst(eng::Node* node) {
    if (auto* found = dynamic_cast<T*>(node)) return found;
    for (eng::Node* child : node->getChildren()) {
        if (T* found = findFirst<T>(child)) return found;
    }
    return nullptr;
}

// The mini-game's tool: the one its hand holds, or the one that was taken out and is being dragged.
eng::Node* findTool(eng::Node* root) {
    Hand* hand = findFirst<Hand>(root);
    if (hand && hand->getToolLayer() && hand->getToolLayer()->isRunning()) return hand->getToolLayer();
    DiseaseBase* game = findFirst<DiseaseBase>(root);
    if (game && game->getToolLayer() && game->getToolLayer()->isRunning()) return game->getToolLayer();
    return nullptr;
}

}  // namespace

eng::Node* GameShellApplication::findByLayoutKey(eng::Node* root, const std::string& key) const {
    if (!root) return nullptr;
    if (eng::Node* found = findKeyDeep(root, key)) return found;
    // Script names of the treatment frame.
    if (key == "hand") return findFirst<Hand>(root);
    if (key == "tool") return findTool(root);
    return nullptr;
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
