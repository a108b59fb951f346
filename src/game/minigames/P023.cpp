/*
 * Runs the sample tube as a chain of callbacks. The hand's touch on a dirty spot marks it done,
 * moves the tube onto it and starts the fill timer; the timer raises the blood tick by tick, then
 * drops the tube and gives the hand its second picture. Taking that one opens the next scene. The
 * flags m_secondTool and m_sceneAsked keep the order: no scene change before the fill has ended,
 * and no second one after the first.
 */
#include "src/game/minigames/P023.h"

#include <algorithm>

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/game/minigames/P023_2.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";
}  // namespace

P023* P023::create() { return eng::createAutoreleased<P023>(); }

// A layout that fails to load is only logged and the result is still true, so the scene opens
// anyway.
bool P023::initP023() {
    if (!initWithClickModel(kFolder, true, false)) eng::log(kLogTag, "%s: %s", "initP023", kFolder);
    // The probe is the top centre of the tube, where its needle is.
    setTouchOffset(eng::Point(10, 100));
    if (LayerExpand* tube = creatLayer()) initHandWithLayer(tube, eng::Point(100, 80), kToolTag);
    return true;
}

LayerExpand* P023::creatLayer() {
    LayerExpand* tube = LayerExpand::create();
    if (!tube) return nullptr;
    tube->setContentSize(eng::Size(20, 100));
    tube->setCustomizeTouchRect(eng::Rect(-60, -100, 140, 300), true);
    ZQSprite* blood = ZQSprite::create(kBloodPicture);
    if (!blood || !blood->isSpriteLoaded()) eng::log(kLogTag, "%s: %s", "creatLayer no picture", kBloodPicture);
    if (blood) {
        // Anchored at its foot, the blood grows upward from y = 5 when onAddBloodTimer raises its
        // y-scale.
        blood->setAnchorPoint(eng::Point(0.5f, 0));
        blood->setPosition(eng::Point(10, 5));
        blood->setScaleY(0);
        tube->addChild(blood, 0);
        m_blood = blood;
    }
    ZQSprite* glass = ZQSprite::create(kTubePicture);
    if (!glass || !glass->isSpriteLoaded()) eng::log(kLogTag, "%s: %s", "creatLayer no picture", kTubePicture);
    if (glass) {
        glass->setPosition(eng::Point(10, 50));
        tube->addChild(glass, 1);
    }
    return tube;
}

void P023::onHandToolTouching(eng::Node* node, void*) {
    auto* spot = dynamic_cast<SpriteDisease*>(node);
    if (!spot || spot->getDiseaseStatus() != DISEASE_STATUS_DIRTY) return;
    // Set first, so further touch reports for this spot stop at the status test above and cannot
    // restart the move.
    spot->setDiseaseStatus(DISEASE_STATUS_DONE);
    spot->runActionFadeOut(kSettleSeconds, 0, true, 0, true);
    ZQLayer* tube = getToolLayer();
    ZQLayerPList* layout = getLayerPList();
    if (tube && layout) {
        tube->moveAble = false;
        const eng::Point world = layout->convertToWorldSpace(spot->getPosition());
        // Puts the point (10, 100) of the tube, the same one as the touch offset, on the spot: a
        // spot at (300, 400) in this node's space gives (290, 300).
        const eng::Point target = convertToNodeSpace(world) + eng::Point(-10, -100);
        tube->stopAllActions();
        tube->runAction(eng::Sequence::create(eng::MoveTo::create(kSettleSeconds, target),
                                              eng::CallFunc::create(this, &P023::onMoveToolLayerCurrent)));
    }
    // The filling starts at once, not when the tube has settled.
    schedule(&P023::onAddBloodTimer, kFillInterval);
}

void P023::onMoveToolLayerCurrent() {
    ZQLayer* tube = getToolLayer();
    if (!tube) return;
    // The repeat runs on the tube itself, so the stopAllActions() in onAddBloodTimer ends it.
    tube->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::CallFunc::create(this, &P023::onPlaySound), eng::DelayTime::create(kSoundSeconds))));
}

void P023::onPlaySound() { ZQUtils::playEffect(kFillSound); }

void P023::onAddBloodTimer(float) {
    // Counted in whole ticks: 0.02 added 48 times in floating point must still stop at the 48th.
    ++m_fillTicks;
    // Tick 47 gives 0.94 and goes on; tick 48 gives 0.96, is capped to 0.95 and ends the filling.
    const float fill = std::min(kFullFill, kFillStep * static_cast<float>(m_fillTicks));
    if (m_blood) m_blood->setScaleY(fill);
    if (fill < kFullFill) return;
    unschedule(&P023::onAddBloodTimer);
    // Silences the sound still playing; stopping the tube's actions below keeps a new one from
    // starting.
    ZQUtils::stopAllEffect();
    if (ZQLayer* tube = getToolLayer()) {
        tube->stopAllActions();
        tube->runAction(eng::MoveBy::create(kDropSeconds, eng::Point(0, -kDropDistance)));
    }
    initHandWithFileName(kMicroscopePicture, eng::Point(80, 90), kToolTag);
    m_secondTool = true;
}

void P023::onHandToolTouchAfterCallBack() {
    // While m_secondTool is false the call belongs to the tube and is ignored.
    if (!m_secondTool || m_sceneAsked) return;
    m_sceneAsked = true;
    ZQUtils::hideAds();
    // Inside the hand's take-over, with the child's finger still down: the hand finishes its steps on
    // this scene, which stays alive through the fade.
    ZQUtils::showScene(P023_2::scene(), kSceneFadeSeconds);
}
