/*
 * Presses swellings flat one at a time, with m_pressing as the lock. A touch locks the ice and
 * moves it to the spot, the end of that move starts a repeating timer, and the timer shrinks the
 * spot until it is flat and releases the lock. The current spot and the ice are kept in references
 * between these callbacks.
 */
#include "src/game/minigames/P009.h"

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/toolkit/layout/ZQSpritePList.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";
}  // namespace

P009* P009::create() { return eng::createAutoreleased<P009>(); }

bool P009::initP009() {
    if (!initWithClickModel(kFolder, true, true)) eng::log(kLogTag, "%s: %s", "initP009", kFolder);
    setPointCollisionFlag(false);
    initHandWithFileName(kIce, eng::Point(80, 85), kIceTag);
    return true;
}

void P009::onBeginIntoScene() {
    onPlayModelPainSound();
    DiseaseBase::onBeginIntoScene();
}

// Picking the ice up again and again within 1.2 s gives the sound only once.
void P009::onHandToolTouchAble(eng::Node*, void*) { onPlayIntervalSound(kPickSoundMs, "catch_item"); }

void P009::onHandToolTouching(eng::Node* node, void*) {
    auto* spot = dynamic_cast<SpriteDisease*>(node);
    ZQLayer* ice = getToolLayer();
    // One swelling per press: a second one met in the same step waits for the ice to be free again.
    if (!spot || !ice || m_pressing || spot->getDiseaseStatus() != DISEASE_STATUS_DIRTY) return;
    m_currentSpot = spot;
    m_ice = ice;
    // Set before the settling move, so drag steps during that move can't start another press.
    m_pressing = true;
    ice->moveAble = false;
    // Done already at the start of the press, but the base is asked only after the swelling is
    // flat. As only one press runs at a time, no spot is marked done and still swollen at that
    // moment.
    spot->setDiseaseStatus(DISEASE_STATUS_DONE);
    const eng::Size size = spot->getContentSize();
    const eng::Point world = spot->getParent()->convertToWorldSpace(spot->getPosition());
    // The offset shifts the ice from the spot's position by half its width to the left and by half
    // its height less 30 upwards: a spot of 100 by 80 gives (-50, 10).
    const eng::Point target = convertToNodeSpace(world) + eng::Point(-size.width / 2, size.height / 2 - 30);
    ice->stopAllActions();
    ice->runAction(eng::Sequence::create(eng::MoveTo::create(kSettleSeconds, target),
                                         eng::CallFunc::create(this, &P009::onToolMove)));
}

void P009::onToolMove() {
    ZQLayer* ice = m_ice.get();
    SpriteDisease* spot = m_currentSpot.get();
    if (!ice || !spot) return;
    schedule(&P009::onCompressTimer, kCompressInterval);
    // The sinking lasts 2 s, as long as 20 ticks of 0.1 s, so ice and swelling go down together. A
    // change to the step or interval needs a matching kSinkSeconds.
    ice->runAction(eng::MoveBy::create(kSinkSeconds, eng::Point(0, -spot->getContentSize().height / 2)));
}

void P009::onCompressTimer(float) {
    SpriteDisease* spot = m_currentSpot.get();
    if (!spot) {
        unschedule(&P009::onCompressTimer);
        return;
    }
    // Twenty steps of 0.05 leave a float a hair above 0: what is less than half a step is flat.
    float scale = spot->getScaleY() - kCompressStep;
    if (scale < kCompressStep / 2) scale = 0;
    spot->setScaleY(scale);
    if (scale > 0) return;
    unschedule(&P009::onCompressTimer);
    m_pressing = false;
    spot->stopAllActions();
    ++m_flattened;
    ZQLayer* ice = m_ice.get();
    if (ice) ice->moveAble = true;
    // Overrides the release just above: after the last swelling the ice must not be dragged while
    // it fades.
    if (m_flattened >= kSwellings && ice) {
        ice->moveAble = false;
        ice->runActionFadeOut(kIceFadeSeconds, 0, true, 3, true);
    }
    checkAllDiseaseClean(false);
}
