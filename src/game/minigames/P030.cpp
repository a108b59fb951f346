/*
 * Runs a loop in which one patient's hand at a time asks for its bag. creatHandLayer draws an
 * unserved patient and sends the hand in; dragging a bag over it compares the name at the end of
 * the bag's layout key with the name of the hand's picture. A match hands the bag over and calls
 * regainHand, and onRegainHandCallBack clears the hand and starts the next round. When no patient
 * is left, the nurse's arm slides away and the game finishes. The bag's status and m_handLeaving
 * keep a bag and a hand from being used twice.
 */
#include "src/game/minigames/P030.h"

#include <cstdlib>

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "src/game/common/GameState.h"
#include "src/game/common/GameTypes.h"
#include "src/game/common/SpritePatient.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The patient name after a key's last "_" ("disease_003_vampire" → "vampire").
std::string nameAfterLastUnderscore(const std::string& key) {
    const size_t at = key.rfind('_');
    return at == std::string::npos ? key : key.substr(at + 1);
}

// The name between a path's last "/" and its last "." ("model/hand/girl.png" → "girl").
std::string pictureName(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t from = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < from) return path.substr(from);
    return path.substr(from, dot - from);
}
}  // namespace

P030* P030::create() { return eng::createAutoreleased<P030>(); }

bool P030::initP030() {
    // Cleared before creatHandLayer, which draws the first hand from it; flags left from an
    // earlier game would leave nobody to draw.
    MODEL_GET_CALL.fill(false);
    creatHandLayer();
    if (!initWithFileName(kLayout, true, false)) {
        // The room keeps its back button; the hand waits in vain.
        eng::log(kLogTag, "%s: %s", "initP030", kLayout);
        return true;
    }
    setPlistLeft();
    setCasePosition();
    if (!getLayerPList()->getSubNodeByKey("hand")) eng::log(kLogTag, "%s: %s", "initP030", "no hand");
    return true;
}

float P030::caseRotation(int number) {
    // Steps of 40 degrees: 1 gives −10, 3 gives 70, 5 gives 150.
    static const float rotations[] = {-10, 30, 70, 110, 150};
    return number >= 1 && number <= 5 ? rotations[number - 1] : 0.f;
}

eng::Rect P030::handRect(int model) {
    switch (model) {
        case 3:
            return eng::Rect(94, 73, 81, 96);
        case 4:
            return eng::Rect(82, 21, 137, 157);
        default:
            return eng::Rect(91, 73, 85, 101);
    }
}

std::string P030::creatHandFileName(int model) {
    return std::string(kHandFolder) + modelLayoutName(model) + ".png";
}

// A patient is marked when its hand is drawn, not when it gets its bag, so the sixth call finds
// all five set and returns −1 as the sign to finish. That test must come first, or the loop would
// redraw for ever.
int P030::randomModelHand() {
    bool all = true;
    for (bool served : MODEL_GET_CALL) all = all && served;
    if (all) return -1;
    int r = 0;
    do {
        r = ZQUtils::randomInt(5);
    } while (MODEL_GET_CALL[static_cast<size_t>(r)]);
    MODEL_GET_CALL[static_cast<size_t>(r)] = true;
    eng::log(kLogTag, "%s: %s %d", "randomModelHand", "draw", r);
    return r;
}

void P030::creatHandLayer() {
    initPatientHand();
    const int a = randomModelHand();
    m_handModel = a;
    // The new hand may take a bag again; onSpriteCallMoving set this when the last one was served.
    m_handLeaving = false;
    if (a == -1) {
        onCleanDisease();
        return;
    }
    if (g_clickSprite) g_clickSprite->setModelSex(a == 1 ? MODEL_SEX_GIRL : MODEL_SEX_BOY);
    Hand* hand = getHandLayer();
    if (!hand) return;
    if (hand->getParent() == this) reorderChild(hand, kHandZ);
    hand->setCollisionRect(handRect(a));
    hand->setPromptVoiceFlag(false);
    const std::string picture = creatHandFileName(a);
    if (!ZQUtils::fileExists(picture.c_str())) eng::log(kLogTag, "%s: %s", "creatHandLayer", picture.c_str());
    if (ZQSprite* sprite = hand->getHandSprite()) sprite->loadSpriteTexture(picture, false);
    hand->scheduleOnce(&Hand::handOverToolTimer, kHandInDelay);
}

void P030::onCleanDisease() {
    ZQLayerPList* layout = getLayerPList();
    eng::Node* arm = layout ? layout->getSubNodeByKey("hand") : nullptr;
    // With no arm to move, the finish is called at once instead of at the end of the slide, so the
    // game still ends.
    if (!arm) {
        cleanAllDiseaseCallBack();
        return;
    }
    arm->runAction(eng::Sequence::create(eng::MoveBy::create(kArmAwaySeconds, eng::Point(-kArmAwayDistance, 0)),
                                         eng::CallFunc::create(this, &P030::cleanAllDiseaseCallBack)));
}

void P030::setPlistLeft() {
    ZQLayerPList* layout = getLayerPList();
    if (!layout) return;
    layout->setAnchorPoint(eng::Point(0, 0));
    layout->ignoreAnchorPointForPosition(false);
    layout->setPosition(eng::Point(0, 0));
}

void P030::setCasePosition() {
    ZQLayerPList* layout = getLayerPList();
    if (!layout) return;
    // Must come first: the loop's cast skips whatever is not a SpriteDisease by then.
    changeDiseaseToSpriteDisease("disease");
    for (int i = 0; i < layout->getSubNodeCount(); ++i) {
        const std::string key = layout->getSubKeyByIndex(i);
        if (!contains(key, "disease")) continue;
        auto* bag = dynamic_cast<SpriteDisease*>(layout->getSubNodeByIndex(i));
        if (!bag) continue;
        bag->setDiseaseStatus(DISEASE_STATUS_DIRTY);
        // The pivot at the bottom middle makes the rotations open the bags like a fan.
        ZQUtils::setNodeAnchorPoint(bag, eng::Point(0.5f, 0));
        bag->moveAble = true;
        bag->clickAble = false;
        bag->noClickMoveEffect();
        const size_t first = key.find('_');
        // Reads the three digits after the first underscore: "disease_003_vampire" gives 3 and so
        // 70 degrees; a key without an underscore gives 0 and no rotation.
        const int number = first == std::string::npos ? 0 : std::atoi(key.substr(first + 1, 3).c_str());
        bag->setRotation(caseRotation(number));
        bag->saveCurrentPosition();
        bag->saveCurrentRotate();
        bag->setOnTouchAble<P030>(this, &P030::onSpriteTouchAble);
        bag->setOnMoving<P030>(this, &P030::onSpriteCallMoving);
        bag->setOnTouchEnded<P030>(this, &P030::onSpriteCallTouchEnd);
    }
}

void P030::onSpriteTouchAble(eng::Node* node, void*) {
    auto* bag = dynamic_cast<SpriteDisease*>(node);
    if (!bag || bag->getDiseaseStatus() != DISEASE_STATUS_DIRTY) return;
    ZQUtils::playEffect("case");
    bag->saveCurrentZOrder();
    if (bag->getParent()) bag->getParent()->reorderChild(bag, kHeldCaseZ);
}

void P030::onSpriteCallTouchEnd(eng::Node* node, void*) {
    auto* bag = dynamic_cast<SpriteDisease*>(node);
    // A bag already handed over is DONE, so letting go of it does not pull it back out of the
    // hand.
    if (!bag || bag->getDiseaseStatus() != DISEASE_STATUS_DIRTY) return;
    bag->stopAllActions();
    bag->restoreSavedPosition(kBackSeconds);
    bag->restoreSavedRotate(0);
    bag->restoreSavedZOrder();
}

void P030::speak(bool right) {
    const int64_t now = ZQUtils::millisecond();
    // Right and wrong lines share one clock: after a "no" at 0 ms, a match at 3000 ms is still
    // silent, at 3001 ms it speaks.
    if (m_spoken && now - m_lastVoiceTime <= kVoiceIntervalMs) return;
    m_spoken = true;
    m_lastVoiceTime = now;
    onPlaySoundInPlayGame(true, true, right, "_p");
}

void P030::onSpriteCallMoving(eng::Node* node, void*) {
    auto* bag = dynamic_cast<SpriteDisease*>(node);
    Hand* hand = getHandLayer();
    ZQLayerPList* layout = getLayerPList();
    if (!bag || !hand || !layout || bag->getDiseaseStatus() != DISEASE_STATUS_DIRTY || m_handModel < 0 ||
        m_handLeaving)
        return;
    const eng::Size size = bag->getContentSize();
    const eng::Rect world = bag->nodeToWorldTransform().apply(eng::Rect(0, 0, size.width, size.height));
    // The bag's outline is taken through world space into the hand's own, where the collision
    // rectangle is defined, so the test follows the hand while it shakes.
    const eng::Rect inHand = hand->worldToNodeTransform().apply(world);
    if (!inHand.intersectsRect(hand->getCollisionRect())) return;
    const std::string bagName = nameAfterLastUnderscore(layout->getSubKeyByNode(bag));
    const ZQSprite* handSprite = hand->getHandSprite();
    const std::string handName = handSprite ? pictureName(handSprite->getSpriteFileName()) : "";
    if (bagName != handName) {
        speak(false);
        return;
    }
    speak(true);
    ZQUtils::playEffect("case");
    // The bag goes into the hand in the middle of its own drag; the toolkit keeps the touch's claim.
    eng::RefPtr<SpriteDisease> keep(bag);
    bag->moveAble = false;
    bag->setDiseaseStatus(DISEASE_STATUS_DONE);
    bag->removeFromParent(false);
    // The fan's bottom pivot is given up, so that the palm point is the bag's centre.
    bag->setAnchorPoint(eng::Point(0.5f, 0.5f));
    bag->setPosition(eng::Point(kPalmX, kPalmY));
    bag->setRotation(0);
    hand->addChild(bag, 1, kCaseInHandTag);
    hand->stopAllActions();
    hand->setRotation(0);
    // Stopping the actions alone would let the timer start another shake during the withdrawal.
    hand->unschedule(&Hand::shakeHandTimer);
    m_handLeaving = true;
    hand->regainHand();
}

// The bag goes before the next hand is set up, so that the next patient does not appear holding
// it.
void P030::onRegainHandCallBack() {
    if (Hand* hand = getHandLayer()) {
        if (eng::Node* bag = hand->getChildByTag(kCaseInHandTag)) bag->removeFromParent(true);
    }
    creatHandLayer();
}
