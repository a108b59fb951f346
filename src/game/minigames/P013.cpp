/*
 * Treats one eye at a time with a dropper that glides into place and then drips. A touch on a
 * dirty eye sets m_dripping, locks the dropper and starts both the glide and the fading timer. The
 * glide's end starts the tears and a chain of sound timers. When the fade reaches its floor,
 * onCleanDieaseTimer stops all of these, frees the dropper and asks the base whether every eye is
 * done.
 */
#include "src/game/minigames/P013.h"

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/ParticleSystem.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";
}  // namespace

P013* P013::create() { return eng::createAutoreleased<P013>(); }

bool P013::initP013() {
    if (!initWithClickModel(kFolder, true, true)) eng::log(kLogTag, "%s: %s", "initP013", kFolder);
    setPointCollisionFlag(false);
    initHandWithFileName(kDropper, eng::Point(80, 100), kDropperTag);
    // The collision box is the dropper's own rectangle, fixed now: worked out later from the turning
    // dropper's bounds it would come out larger than the dropper.
    if (LayerExpand* dropper = m_hand ? m_hand->getToolLayer() : nullptr) {
        // The size is read before any turn, since onHandToolTouchAfterCallBack rotates the dropper
        // later.
        const eng::Size size = dropper->getContentSize();
        dropper->setCollisinRect(eng::Rect(0, 0, size.width, size.height));
    }
    return true;
}

void P013::onBeginIntoScene() {
    onPlayModelPainSound();
    DiseaseBase::onBeginIntoScene();
}

void P013::onHandToolTouchAfterCallBack() {
    if (ZQLayer* dropper = getToolLayer()) dropper->runAction(eng::RotateTo::create(kTurnSeconds, kTurnedRotation));
}

void P013::onHandToolTouching(eng::Node* node, void*) {
    ZQLayer* dropper = getToolLayer();
    auto* spot = dynamic_cast<SpriteDisease*>(node);
    if (!dropper || !spot) return;
    dropper->moveAble = false;
    // Both eyes can lie under the dropper in one step: the first one reported is treated, the other
    // waits for the dropper to come free.
    if (m_dripping) return;
    m_currentSpot = spot;
    if (spot->getDiseaseStatus() != DISEASE_STATUS_DIRTY) return;
    m_dripping = true;

    // Built at the first eye and kept for the next. The change to the "open" picture sits in the
    // same block, so it is not repeated once the tears exist.
    if (!m_tears) {
        m_tears = eng::ParticleSystem::create(kTears);
        if (m_tears) {
            m_tears->setRotation(kTearRotation);
            m_tears->setPosition(eng::Point(kTipX, kTipY));
            // Holds the tears back during the glide; onPlaySound restarts them when the dropper
            // has arrived.
            m_tears->stopSystem();
            dropper->addChild(m_tears.get(), 1);
        } else {
            eng::log(kLogTag, "%s: %s", "onHandToolTouching", kTears);
        }
        if (auto* picture = dynamic_cast<ZQSprite*>(dropper->getChildByTag(kDropperTag)))
            picture->loadSpriteTextureAddSuffix("_", "open", false);
    }

    const eng::Size size = spot->getContentSize();
    eng::Node* parent = spot->getParent();
    // The eye's position is in its parent's space, so it goes to world space first and then into
    // this node's space, where the dropper moves. An eye 60 high puts the target 30 + 35 = 65
    // above its position.
    const eng::Point world = parent ? parent->convertToWorldSpace(spot->getPosition()) : spot->getPosition();
    const eng::Point target = convertToNodeSpace(world + eng::Point(0, size.height / 2 + kAboveEye));
    dropper->runAction(eng::Sequence::create(eng::MoveTo::create(kGlideSeconds, target),
                                             eng::CallFunc::create(this, &P013::onPlaySound)));
    // Runs from the touch, alongside the glide. From opacity 255 in steps of 2, the 117th tick
    // stores 21 and the 118th gives 19, below the floor, so the fade takes 118 × 0.04 = 4.72 s.
    schedule(&P013::onCleanDieaseTimer, kCleanInterval);
}

void P013::onPlaySound() {
    if (m_tears) m_tears->resetSystem();
    // Counted from the end of the 0.5 s glide, the first drop sounds at about 1.35 s after the
    // touch, then one follows every 1.1 s until the fade ends.
    scheduleOnce(&P013::onFirstPlayEyeDropsSound, kFirstDropSeconds);
}

void P013::onFirstPlayEyeDropsSound(float) {
    ZQUtils::playEffect("eye_drops");
    schedule(&P013::onPlayEyeDropsSound, kDropInterval);
}

void P013::onPlayEyeDropsSound(float) { ZQUtils::playEffect("eye_drops"); }

void P013::onCleanDieaseTimer(float) {
    SpriteDisease* spot = m_currentSpot.get();
    if (!spot) return;
    // Keeps the eye alive to the last line, even if m_currentSpot is given another value during
    // the calls below.
    eng::RefPtr<SpriteDisease> keep(spot);
    spot->setDiseaseStatus(DISEASE_STATUS_TREATING);
    const int next = static_cast<int>(spot->getOpacity()) - kCleanStep;
    if (next > kCleanFloor) {
        spot->setOpacity2(static_cast<uint8_t>(next));
        return;
    }
    if (ZQLayer* dropper = getToolLayer()) dropper->moveAble = true;
    unschedule(&P013::onCleanDieaseTimer);
    // The first-drop timer is stopped as well as the repeating one, because if still pending it
    // would start the repeating one again.
    unschedule(&P013::onFirstPlayEyeDropsSound);
    unschedule(&P013::onPlayEyeDropsSound);
    // Cleared along with the timers, so that the next touch on a dirty eye can start a new
    // treatment.
    m_dripping = false;
    spot->setVisible(false);
    spot->setDiseaseStatus(DISEASE_STATUS_DONE);
    ZQUtils::stopAllEffect();
    if (m_tears) m_tears->stopSystem();
    checkAllDiseaseClean(true);
    spot->setOpacity2(0);
}
