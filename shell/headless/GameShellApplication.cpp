#include "shell/headless/GameShellApplication.h"

#include "engine/scene/Node.h"
#include "src/toolkit/base/ZQBase.h"
#include "src/app/DeveloperOpen.h"
#include "src/toolkit/layout/ZQLayerJson.h"
#include "src/toolkit/layout/ZQNodePList.h"
#include "src/toolkit/scroll/ZQScrollLayer.h"

namespace hospital {

namespace {

eng::Node* findKeyDeep(eng::Node* node, const std::string& key) {
    if (auto* container = dynamic_cast<ZQNodePList*>(node)) {
        if (eng::Node* child = container->getSubNodeByKey(key)) return child;
    }
    if (auto* json = dynamic_cast<ZQLayerJson*>(node)) {
        if (eng::Node* child = json->getSubNodeByKey(key)) return child;
    }
    for (eng::Node* child : node->getChildren()) {
        if (eng::Node* found = findKeyDeep(child, key)) return found;
    }
    return nullptr;
}

}  // namespace

eng::Node* GameShellApplication::findByLayoutKey(eng::Node* root, const std::string& key) const {
    return root ? findKeyDeep(root, key) : nullptr;
}

eng::Rect GameShellApplication::touchArea(eng::Node* node) const {
    ZQBase* base = ZQBase::convertToZQBase(node);
    if (!base) return Application::touchArea(node);
    if (base->isCustomizeTouchRectEnabled()) {
        const eng::Rect& rect = base->getCustomizeTouchRect();
        // A scroll layer's viewport lies in its parent's space.
        if (dynamic_cast<ZQScrollLayer*>(node) && node->getParent())
            return node->getParent()->nodeToWorldTransform().apply(rect);
        return base->isCustomizeTouchRectInNodeSpace() ? node->nodeToWorldTransform().apply(rect) : rect;
    }
    return base->getContentRectInWorld();
}

bool GameShellApplication::open(const std::string& name) { return openDeveloperRoute(name); }

}  // namespace hospital
