/*
 * Treats decay hidden under a disguise in two stages. Scanning an upper picture turns the
 * scanner's head once, then removes the disguise, brings back the tooth and fades in the decay;
 * repairing fades out that lower picture and marks the tooth treated. Each stage has its own
 * counter. A running scan is cancelled when the tip leaves, while a running repair carries on.
 */
#include "src/game/dental/HideDental.h"

#include "engine/action/Actions.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr int kScanActionTag = 6201;  // the turn of the head, or the wait in its place
}

HideDental* HideDental::create() { return eng::createAutoreleased<HideDental>(); }

// The chosen teeth are hidden here and come back in onHideCurrentDentalCallBack.
void HideDental::initHideDental(const char* file, bool* flags, ZQLayerPList* toothLayer, int most, int least) {
    setMixedDental(true);
    initWithPList(file, toothLayer);
    initToothDental(flags, most, least, false, true);
}

ZQSprite* HideDental::scannerHead() const {
    return m_toolLayer ? dynamic_cast<ZQSprite*>(m_toolLayer->getChildByTag(kScannerHeadTag)) : nullptr;
}

void HideDental::onIntoScan() {
    m_usedTool = true;
    m_usedTool2 = false;
    m_scanning = false;
}

// Stopping the turn also drops the callback at its end, so the disguise stays and a new scan takes
// its full time. The wait on this layer is stopped too, as either may be in use.
void HideDental::onQuitScan(bool restore) {
    if (ZQSprite* head = scannerHead()) {
        head->stopAllActions();
        if (restore) head->setRotation(head->getSavedRotate());
    }
    stopActionByTag(kScanActionTag);
    m_scanning = false;
}

bool HideDental::onLayerWillMoveTo(eng::Node* node, void* data) {
    if (m_usedTool) {
        setTouchOffset(eng::Point(-5, 100));
        onHealDental(node, data, false);
    } else if (m_usedTool2) {
        setTouchOffset(eng::Point(-83, 55));
        onHealDental(node, data, true);
    }
    return false;
}

void HideDental::onHealDentalCallBack(eng::Node*, void*) {
    if (m_usedTool) {
        if (m_scanning) return;
        ZQUtils::playEffect("x_ray");
        m_scanning = true;
        eng::CallFunc* done = eng::CallFunc::create(this, &HideDental::onTurnScannerCallBack);
        if (ZQSprite* head = scannerHead()) {
            head->runAction(eng::Sequence::create(eng::RotateBy::create(kScanSeconds, 360), done));
        } else {
            // With no head to turn, the same time passes on this layer, and the tag lets
            // onQuitScan stop that action alone.
            eng::Action* wait = eng::Sequence::create(eng::DelayTime::create(kScanSeconds), done);
            wait->setTag(kScanActionTag);
            runAction(wait);
        }
    } else if (m_usedTool2) {
        ZQSprite* decay = m_currentSprite;
        if (m_repairing || !decay) return;
        ZQUtils::playEffect("SlotFill_Tool");
        m_repairing = true;
        // The tooth is handed over now, since m_currentTooth may name another one by the time the
        // fade ends.
        eng::Action* fade = eng::Sequence::create(
            eng::FadeOut::create(kRepairSeconds), eng::Hide::create(),
            eng::CallFuncND::create(this, &HideDental::onRepairFinishedCalllBack, m_currentTooth));
        fade->setTag(kRepairActionTag);
        decay->runAction(fade);
    }
}

void HideDental::onTurnScannerCallBack() {
    m_scanning = false;
    ZQSprite* disguise = m_currentSprite;
    if (!disguise || disguise->getUserTag() == kToothTreated) return;
    disguise->setVisible(false);
    disguise->setUserTag(kToothTreated);
    onHideCurrentDentalCallBack();
}

void HideDental::onHideCurrentDentalCallBack() {
    // The tooth stays afflicted until its repair, so the final check isn't run yet.
    addCurrentCleanDentalNum(nullptr);
    if (m_currentTooth) m_currentTooth->setVisible(true);
    if (m_currentLowerSprite) m_currentLowerSprite->runActionFadeIn(0.3f, 0, true, 0, false);
}

void HideDental::onRepairFinishedCalllBack(eng::Node* decay, void* tooth) {
    if (ZQSprite* sprite = dynamic_cast<ZQSprite*>(decay)) sprite->setUserTag(kToothTreated);
    setToothState(static_cast<eng::Node*>(tooth), kToothTreated);
    addCurrentCleanDental2Num();
    onCheckAllDentalClean();
    m_repairing = false;
}

void HideDental::onHealDentalMoveOut(eng::Node*, void*) {
    if (m_usedTool) {
        if (m_scanning) onQuitScan(false);
    } else if (m_usedTool2) {
        // m_repairing stays set while the current picture's fade still runs, so leaving it and
        // coming back can't start a second one.
        if (!m_currentSprite || !m_currentSprite->getActionByTag(kRepairActionTag)) m_repairing = false;
    }
}
