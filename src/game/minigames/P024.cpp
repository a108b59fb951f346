/*
 * Runs the blood pressure game in two stages joined by one flag. The hand first holds the cuff
 * tool; when it meets a dirty spot, onHandToolTouching marks the spot done, fades the wrapped cuff
 * in, drops the tool and sets m_cuffOn. Until then onGasbagClick ignores taps. After that a tap
 * goes on to onImproveMercury, which reads the column's height back from the sprite's own scale,
 * so no tap counter is kept, and a full column asks the base for the finish.
 */
#include "src/game/minigames/P024.h"

#include <algorithm>
#include <cmath>

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";
}  // namespace

P024* P024::create() { return eng::createAutoreleased<P024>(); }

bool P024::initP024() {
    // A failed load is only logged and the set-up goes on: the code below tests for a missing
    // layout or child before using it.
    if (!initWithClickModel(kFolder, true, false)) eng::log(kLogTag, "%s: %s", "initP024", kFolder);
    setPointCollisionFlag(false);
    if (LayerExpand* cuff = creatToolLayer(kCuffPicture)) initHandWithLayer(cuff, eng::Point(60, -130), kToolTag);
    initEvent();
    return true;
}

LayerExpand* P024::creatToolLayer(const char* picture) {
    ZQSprite* sprite = ZQSprite::create(picture);
    if (!sprite || !sprite->isSpriteLoaded()) {
        eng::log(kLogTag, "%s: %s", "creatToolLayer no picture", picture);
        return nullptr;
    }
    LayerExpand* tool = LayerExpand::create();
    if (!tool) return nullptr;
    // Layer and picture share size and origin, so a point in the tool's space is the same point in
    // the picture; the zero anchor lines the two up.
    tool->setContentSize(sprite->getContentSize());
    sprite->setAnchorPoint(eng::Point(0, 0));
    sprite->setPosition(eng::Point(0, 0));
    tool->addChild(sprite, 0, LayerExpand::kPictureTag);
    const eng::Rect* rect = getLayerPList() ? getLayerPList()->getRectByKey("Rect") : nullptr;
    if (rect)
        tool->setCorrectRect(*rect);
    else
        eng::log(kLogTag, "%s: %s", "creatToolLayer no rectangle", "Rect");
    return tool;
}

ZQSprite* P024::getMercury() const { return getLayerPList() ? getLayerPList()->getSubSpriteByKey("red") : nullptr; }

ZQSprite* P024::getGasbag() const { return getLayerPList() ? getLayerPList()->getSubSpriteByKey("gasbag") : nullptr; }

void P024::initEvent() {
    if (ZQSprite* red = getMercury()) {
        // Scaling works about the anchor, so with it at the middle of the foot the column grows
        // upward only; a centred one would stretch it downward too.
        ZQUtils::setNodeAnchorPoint(red, eng::Point(0.5f, 0));
        red->setScaleY(kStartMercury);
    } else {
        eng::log(kLogTag, "%s: %s", "initEvent no child", "red");
    }
    ZQSprite* bulb = getGasbag();
    if (!bulb) {
        eng::log(kLogTag, "%s: %s", "initEvent no child", "gasbag");
        return;
    }
    bulb->moveAble = false;
    bulb->clickAble = true;
    bulb->noClickMoveEffect();
    bulb->setCustomizeTouchRect(eng::Rect(86, -1, 74, 85), true);
    bulb->setOnTouchAble(this, &P024::onGasbagTouchAble);
    bulb->setOnTouchEnded(this, &P024::onGasbagTouchEnd);
    bulb->setOnClick(this, &P024::onGasbagClick);
}

void P024::onHandToolTouching(eng::Node* node, void*) {
    auto* spot = dynamic_cast<SpriteDisease*>(node);
    // A spot that is no longer dirty is passed over, so the cuff goes on once.
    if (!spot || spot->getDiseaseStatus() != DISEASE_STATUS_DIRTY) return;
    spot->setDiseaseStatus(DISEASE_STATUS_DONE);
    if (ZQSprite* line = getLayerPList() ? getLayerPList()->getSubSpriteByKey("line") : nullptr)
        line->runActionFadeIn(kLineFadeSeconds, 0, true, 0, true);
    else
        eng::log(kLogTag, "%s: %s", "onHandToolTouching no child", "line");
    // Called from the cuff's own drag step: the hand keeps it alive until the step is over.
    if (ZQLayer* cuff = getToolLayer()) {
        cuff->setVisible(false);
        cuff->removeFromParent(true);
    }
    setToolLayer(nullptr);
    m_cuffOn = true;
}

void P024::onGasbagTouchAble(eng::Node*, void*) {}

void P024::onGasbagTouchEnd(eng::Node*, void*) {}

void P024::onGasbagClick(eng::Node* node, void*) {
    auto* bulb = dynamic_cast<ZQSprite*>(node);
    if (!m_cuffOn || !bulb) return;
    // The picture's file name serves as the squeezed state: onPressGasbag adds "press" to it and
    // onClickGasbagCallBack takes it off 0.5 s later. During the first 0.05 s the name is still
    // the normal one, so a quick second tap restarts the sequence, hence stopAllActions.
    if (bulb->getSpriteFileName().find("press") == std::string::npos) {
        ZQUtils::stopAllEffect();
        ZQUtils::playEffect(kPumpSound);
        bulb->stopAllActions();
        bulb->runAction(eng::Sequence::create(eng::DelayTime::create(kPressDelay),
                                              eng::CallFuncN::create(this, &P024::onPressGasbag),
                                              eng::DelayTime::create(kPressSeconds),
                                              eng::CallFuncN::create(this, &P024::onClickGasbagCallBack)));
    }
    onImproveMercury();
}

void P024::onPressGasbag(eng::Node* node) {
    if (auto* bulb = dynamic_cast<ZQSprite*>(node)) bulb->loadSpriteTextureAddSuffix("_", "press", false);
}

void P024::onClickGasbagCallBack(eng::Node* node) {
    if (auto* bulb = dynamic_cast<ZQSprite*>(node)) bulb->loadSpriteTextureRemoveSuffix("_", false);
}

void P024::onImproveMercury() {
    ZQSprite* red = getMercury();
    if (!red) {
        eng::log(kLogTag, "%s: %s", "onImproveMercury no child", "red");
        return;
    }
    // Whole steps from 0.2, so that floating error cannot leave the column a hair short of full.
    const int steps = static_cast<int>(std::lround((red->getScaleY() - kStartMercury) / kMercuryStep)) + 1;
    // From 0.2 a tap gives 0 + 1 = 1 step and 0.25; from 0.95 it gives 15 + 1 = 16 steps and 0.2 +
    // 0.8 = 1. The min cuts off any excess.
    const float scale = std::min(1.0f, kStartMercury + kMercuryStep * static_cast<float>(steps));
    red->setScaleY(scale);
    if (scale < 1.0f) return;
    if (ZQSprite* bulb = getGasbag()) bulb->clickAble = false;
    checkAllDiseaseClean(false);
}
