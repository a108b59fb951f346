/*
 * Answers questions about the game's own node types for scripts and tests: which node a name
 * means, where a finger should land on it, and where a dragged tool does its work. The look-ups
 * walk the live scene tree afresh on every call, so no result is kept that a scene change could
 * make stale. Touch areas and working points are given in world space. Opening a route either adds
 * a player to the running scene or hands the name on to the developer routes.
 */
#include "shell/headless/GameShellApplication.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "shell/headless/ClinicPlayer.h"
#include "src/game/common/SpritePatient.h"
#include "src/game/lobby/Welcome.h"
#include "src/game/minigames/base/DiseaseBase.h"
#include "src/game/minigames/base/Hand.h"
#include "src/toolkit/base/ZQBase.h"
#include "src/app/DeveloperOpen.h"
#include "src/toolkit/layout/ZQLayerJson.h"
#include "src/toolkit/layout/ZQNodePList.h"
#include "src/toolkit/scroll/ZQScrollLayer.h"

namespace hospital {

namespace {

// A container is asked for the key before its children are walked, so an outer layout wins over
// one nested in it. A container without the key does not end the search. The node must not be
// null.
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

// "ward1" … "ward3": the lobby's ward patients, which code adds to the building without a key.
eng::Node* findWardPatient(eng::Node* node, int room) {
    // The walk stops at the first Welcome, even if that has no patient in the room and the result
    // is null.
    if (auto* welcome = dynamic_cast<Welcome*>(node)) return welcome->getRoomPatient(room);
    for (eng::Node* child : node->getChildren()) {
        if (eng::Node* found = findWardPatient(child, room)) return found;
    }
    return nullptr;
}

// The mini-game's tool: the one its hand holds, or the one that was taken out and is being dragged.
eng::Node* findTool(eng::Node* root) {
    // A tool counts only while it is running, that is, while it is part of the live scene. A hand
    // whose tool has left it therefore falls through to the tool the game itself keeps.
    Hand* hand = eng::findFirst<Hand>(root);
    if (hand && hand->getToolLayer() && hand->getToolLayer()->isRunning()) return hand->getToolLayer();
    DiseaseBase* game = eng::findFirst<DiseaseBase>(root);
    if (game && game->getToolLayer() && game->getToolLayer()->isRunning()) return game->getToolLayer();
    return nullptr;
}

// The tool a finger drags now: a plate's tool, the hand's single tool, or a layout's own tool.
eng::Node* findHeldTool(eng::Node* node) {
    // All three conditions must hold: a toolkit node that is touched but not movable, such as a
    // button, is passed over and its children are still searched.
    if (ZQBase* base = ZQBase::convertToZQBase(node); base && base->isTouching() && base->moveAble) return node;
    for (eng::Node* child : node->getChildren()) {
        if (eng::Node* found = findHeldTool(child)) return found;
    }
    return nullptr;
}

}  // namespace

eng::Node* GameShellApplication::findByLayoutKey(eng::Node* root, const std::string& key) const {
    if (!root) return nullptr;
    // Ward names count from 1 and rooms from 0, so "ward2" asks for room 1. The answer is final
    // even when null: a layout key spelled "ward1" to "ward3" is never looked up.
    if (key.size() == 5 && key.starts_with("ward") && key[4] >= '1' && key[4] <= '3')
        return findWardPatient(root, key[4] - '1');
    // Layout keys come before the fixed names below, so a layout with a child keyed "tool" or
    // "hand" hides the script name.
    if (eng::Node* found = findKeyDeep(root, key)) return found;
    // Script names of the treatment frame.
    if (key == "hand") return eng::findFirst<Hand>(root);
    if (key == "tool") return findTool(root);
    if (key == "plate") {
        Hand* hand = eng::findFirst<Hand>(root);
        return hand ? hand->getPlateLayer() : nullptr;
    }
    return nullptr;
}

eng::Rect GameShellApplication::touchArea(eng::Node* node) const {
    ZQBase* base = ZQBase::convertToZQBase(node);
    if (!base) return Application::touchArea(node);
    if (base->isCustomizeTouchRectEnabled()) {
        const eng::Rect& rect = base->getCustomizeTouchRect();
        // A scroll layer's viewport lies in its parent's space.
        if (dynamic_cast<ZQScrollLayer*>(node) && node->getParent())
            return node->getParent()->nodeToWorldTransform().apply(rect);
        // The rectangle is transformed only when it is kept in node space; otherwise it is
        // returned as it stands.
        return base->isCustomizeTouchRectInNodeSpace() ? node->nodeToWorldTransform().apply(rect) : rect;
    }
    return base->getContentRectInWorld();
}

bool GameShellApplication::toolWorkingPoint(eng::Node* root, eng::Point* out) const {
    DiseaseBase* game = eng::findFirst<DiseaseBase>(root);
    eng::Node* tool = game ? findHeldTool(game) : nullptr;
    if (!tool || !out) return false;
    // In point mode the position and the offset are both in the parent's space, so the parent does
    // the conversion. A tool without a parent gives the sum unconverted.
    if (game->getPointCollisionFlag()) {
        const eng::Point local = tool->getPosition() + game->getTouchOffset();
        *out = tool->getParent() ? tool->getParent()->convertToWorldSpace(local) : local;
        return true;
    }
    eng::Rect box;
    // LayerExpand is tested first because its collision rectangle takes precedence over the plain
    // content rectangle. Either box is in the tool's own space, hence the conversion by the tool
    // itself.
    if (auto* expand = dynamic_cast<LayerExpand*>(tool)) box = expand->getCollisinRect();
    else if (ZQBase* base = ZQBase::convertToZQBase(tool)) box = base->getContentRectNotTransform();
    *out = tool->convertToWorldSpace(eng::Point(box.getMidX(), box.getMidY()));
    return true;
}

bool GameShellApplication::open(const std::string& name) {
    // The runner's own route: a player that treats the running dental clinic to its end.
    if (name == "play-clinic") {
        // Without a running scene no player is made, and that case shares the failure path with a
        // clinic that was not found.
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        ClinicPlayer* player = scene ? ClinicPlayer::create(ClinicPlayer::findClinic()) : nullptr;
        if (!player) {
            eng::log("open", "open: %s: no dental clinic running", name.c_str());
            return false;
        }
        scene->addChild(player);
        eng::log("open", "open: %s", name.c_str());
        return true;
    }
    return openDeveloperRoute(name);
}

}  // namespace hospital
