/*
 * Runs a two-stage treatment on one layout: pictures 16 to 31 are germs to shoot, 0 to 15 the
 * cavities beneath them. A timer pops up a living germ, and since the base hit test skips hidden
 * pictures, a germ can be hit just while it shows. A hit shakes and drops it, which opens its
 * cavity to the filler, whose own timer fades the cavity out. m_shooting and m_filling keep
 * repeated drag steps from restarting a running treatment.
 */
#include "src/game/dental/DecayedTooth.h"

#include <string>
#include <vector>

#include "engine/action/Actions.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/utils/ZQUtils.h"

DecayedTooth* DecayedTooth::create() { return eng::createAutoreleased<DecayedTooth>(); }

// Mixed mode must be set first, because the base class reads it to pick the germ slots. With no
// tooth taken the timer never starts.
void DecayedTooth::initDecayedTooth(const char* file, bool* flags, ZQLayerPList* toothLayer, int most, int least) {
    setMixedDental(true);
    initWithPList(file, toothLayer);
    initToothDental(flags, most, least, true, false);
    if (m_total > 0) schedule(&DecayedTooth::onAphidAniTimer, kGermInterval);
}

void DecayedTooth::onInitToothDentalCallBack(ZQSprite*, int toothIndex) {
    // The germ stays hidden for now, but the cavity 16 slots below it shows at once.
    if (ZQSprite* cavity = m_dentalLayer ? m_dentalLayer->getSubSpriteByIndex(toothIndex) : nullptr)
        cavity->setVisible(true);
    ++m_germs;
}

void DecayedTooth::onAphidAniTimer(float) {
    if (!m_dentalLayer) return;
    // Drawn among the germs still alive, so the draw always ends; the last one shown is left out unless
    // it is the only one left.
    const bool oneLeft = m_germsShot == m_germs - 1;
    std::vector<ZQSprite*> alive;
    for (int i = kToothCount; i < 2 * kToothCount; ++i) {
        ZQSprite* germ = m_dentalLayer->getSubSpriteByIndex(i);
        if (!germ || germ->getUserTag() != kToothAfflicted) continue;
        if (!oneLeft && germ == m_lastGerm) continue;
        alive.push_back(germ);
    }
    if (alive.empty()) return;
    ZQSprite* germ = alive[static_cast<size_t>(ZQUtils::randomInt(static_cast<int>(alive.size())))];
    m_lastGerm = germ;
    germ->moveAble = false;
    // The appearance lasts 0.1 + 0.15 + 0.3 + 0.15 + 0.1 = 0.8 s, so it ends before the next 2 s
    // tick.
    germ->runAction(eng::Sequence::create(eng::Show::create(), eng::FadeIn::create(0.1f),
                                          eng::ScaleTo::create(0.15f, 1.3f), eng::DelayTime::create(0.3f),
                                          eng::ScaleTo::create(0.15f, 0.9f), eng::FadeOut::create(0.1f),
                                          eng::Hide::create()));
}

void DecayedTooth::onIntoShooting() {
    m_flag = true;
    m_usedTool = true;
    m_usedTool2 = false;
    m_shooting = false;
}

void DecayedTooth::onQuitShooting() {
    m_flag = false;
    m_usedTool = false;
    m_usedTool2 = false;
    m_shooting = false;
}

void DecayedTooth::onIntoFillTooth() {
    m_usedTool2 = true;
    m_usedTool = false;
}

void DecayedTooth::onQuitFillTooth() {
    m_usedTool = false;
    m_usedTool2 = false;
}

bool DecayedTooth::onLayerWillMoveTo(eng::Node* node, void* data) {
    if (m_usedTool) {
        setTouchOffset(eng::Point(38.5f, 131));
        onHealDental(node, data, false);
    } else if (m_usedTool2) {
        setTouchOffset(eng::Point(-18, 132));
        onHealDental(node, data, true);
    }
    return false;
}

void DecayedTooth::onHealDentalCallBack(eng::Node*, void*) {
    ZQSprite* sprite = m_currentSprite;
    if (!sprite || !sprite->isVisible()) return;
    if (m_usedTool) {
        if (m_shooting) return;
        m_shooting = true;
        ZQUtils::playEffect("laser");
        // Ends the pop-up first, or its closing Hide would take the germ away mid-shake. The eight
        // moves add up to 0, so after 0.4 s the germ is back at its old x.
        sprite->stopAllActions();
        std::vector<eng::FiniteTimeAction*> steps{eng::FadeIn::create(0)};
        for (float dx : {-4.f, 4.f, 4.f, -4.f, -4.f, 4.f, 4.f, -4.f})
            steps.push_back(eng::MoveBy::create(0.05f, eng::Point(dx, 0)));
        steps.push_back(eng::CallFuncN::create(this, &DecayedTooth::onDecayedDead));
        sprite->runAction(eng::Sequence::create(steps));
        ++m_germsShot;
        if (m_germsShot == m_germs) {
            m_cleanDentalFlag = true;
            setDentalFinished(nullptr);
            onQuitShooting();
            unschedule(&DecayedTooth::onAphidAniTimer);
        }
    } else if (m_usedTool2 && !m_filling) {
        m_filling = true;
        schedule(&DecayedTooth::onCleanCavitiesTimer, kFillInterval);
    }
}

// Runs when the shake ends. The treated tag set here is what lets onHealDental reach the cavity
// below.
void DecayedTooth::onDecayedDead(eng::Node* germ) {
    ZQSprite* sprite = dynamic_cast<ZQSprite*>(germ);
    if (!sprite) return;
    sprite->runAction(eng::MoveTo::create(1.0f, eng::Point(sprite->getPositionX(), sprite->getPositionY() - 700)));
    ZQUtils::playEffect(("germ_" + std::to_string(1 + ZQUtils::randomInt(5))).c_str());
    // The germ that was shot, even if the gun has since passed over another one.
    sprite->setUserTag(kToothTreated);
    m_shooting = false;
}

void DecayedTooth::onCleanCavitiesTimer(float dt) {
    // From opacity 255, steps of 40 give 215, 175, 135, 95, 55 and 15; the sixth is under 30 and
    // finishes the cavity after about 0.3 s of holding.
    onCleanDentalTimer(dt, kFillStep, eng::Selector(this, &DecayedTooth::onCleanCavitiesTimer), m_filling,
                       m_cleanDental2Flag, kFillThreshold);
}

void DecayedTooth::onHealDentalMoveOut(eng::Node*, void*) {
    if (!m_filling) return;
    // The opacity reached is kept, so a later hold goes on from there.
    unschedule(&DecayedTooth::onCleanCavitiesTimer);
    m_filling = false;
}
