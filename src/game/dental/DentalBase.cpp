/*
 * Carries a treatment from choosing teeth to telling the clinic that all is done. initWithPList
 * loads the pictures and binds the touch hooks, then initToothDental marks teeth; a subclass
 * passes drag steps to onHealDental, whose hit callback does the treating, and the counters and
 * onCheckAllDentalClean close it. User tags on a picture say whether it is treated, while user
 * data on the patient's tooth holds the state shared by disorders that use the same tooth layer.
 */
#include "src/game/dental/DentalBase.h"

#include <algorithm>
#include <cstdint>

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kTag = "ZQUtils";
}

// The state is stored in the user data pointer itself, so that pointer must not be dereferenced or
// freed; null reads as 0, healthy.
int DentalBase::toothState(eng::Node* node) {
    return node ? static_cast<int>(reinterpret_cast<intptr_t>(node->getUserData())) : kToothHealthy;
}

void DentalBase::setToothState(eng::Node* node, int state) {
    if (node) node->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(state)));
}

bool DentalBase::init() { return ZQLayer::init(); }

void DentalBase::setUpListening() {
    setCustomizeTouchRect(eng::Rect(0, -500, 3000, 3000), true);
    clickAble = true;
    moveAble = true;
    touchPriority = -8;
    noClickMoveEffect();
}

bool DentalBase::initWithPList(const char* file, ZQLayerPList* toothLayer) {
    m_toothLayer = toothLayer;
    m_dentalLayer = ZQLayerPList::create(file ? file : "", false);
    if (m_dentalLayer) {
        m_dentalLayer->setPosition(eng::Point(0, -50));
        setContentSize(m_dentalLayer->getContentSize());
    } else {
        eng::log(kTag, "%s: %s", "initWithPList: no disorder document, nothing afflicted", file ? file : "(null)");
    }
    setUpListening();
    // These name virtual methods, so a subclass's override runs without being bound again.
    setOnTouchAble(this, &DentalBase::onLayerTouchBegan);
    setOnWillMoveTo(this, &DentalBase::onLayerWillMoveTo);
    setOnMoving(this, &DentalBase::onLayerTouchMoving);
    setOnTouchEnded(this, &DentalBase::onLayerTouchEnded);
    setOnMoveEnded(this, &DentalBase::onLayerMoveEnded);
    if (m_dentalLayer) addChild(m_dentalLayer);
    if (m_dentalLayer && m_mixedDental && m_dentalLayer->getSubNodeCount() != 2 * kToothCount) {
        eng::log(kTag, "%s: %s %d", "initWithPList: a two-stage document needs 32 pictures, it has", file,
                 m_dentalLayer->getSubNodeCount());
    }
    return true;
}

void DentalBase::initPatientShow(ZQLayerPList* tipBoard, ZQLayer* tray, ZQLayerPList* toolbar) {
    m_tipBoard = tipBoard;
    m_tray = tray;
    m_toolbar = toolbar;
}

// Flags are both read and written, so calls given the same array pick different teeth. With 14 of
// 16 flagged and count 3, two teeth are written, then used reaches 16 and the loop ends.
void DentalBase::randomTooth(int* out, int count, bool* flags, int length) {
    if (!out || !flags || count <= 0) return;
    if (length <= 0) length = kToothCount;
    int used = static_cast<int>(std::count(flags, flags + length, true));
    int j = 0;
    // Only accepted draws are written: a rejected one left in the buffer would give a taken tooth a
    // second disorder once every tooth is used.
    while (used < length && j < count) {
        const int a = ZQUtils::randomInt(length);
        if (flags[a] || std::find(out, out + j, a) != out + j) continue;
        flags[a] = true;
        ++used;
        out[j++] = a;
    }
}

ZQSprite* DentalBase::toothAt(int index) const {
    return m_toothLayer ? m_toothLayer->getSubSpriteByIndex(index) : nullptr;
}

// Both limits are clamped before the draw: most 7 and least 2 become 5 and 2, so count is 2 plus a
// draw from 0 to 3. The mixed setting and initWithPList must come first, since they decide which
// pictures are used.
void DentalBase::initToothDental(bool* flags, int most, int least, bool keepTooth, bool showDisorder) {
    most = std::clamp(most, 0, kMostTeeth);
    least = std::clamp(least, 0, most);
    const int count = least + ZQUtils::randomInt(most - least + 1);
    int buffer[kMostTeeth] = {-1, -1, -1, -1, -1};
    m_total = 0;
    if (!m_dentalLayer) return;  // nothing can treat a tooth without pictures: take none
    randomTooth(buffer, count, flags, 0);
    for (int f : buffer) {
        if (f < 0) break;
        // In a two-stage document tooth 4 starts with its upper picture, 20; its lower one is 4.
        const int slot = m_mixedDental ? f + kToothCount : f;
        ZQSprite* sprite = m_dentalLayer->getSubSpriteByIndex(slot);
        if (!sprite) {
            // No picture for the tooth: it stays healthy rather than waiting for a treatment that cannot come.
            eng::log(kTag, "%s: %s %d", "initToothDental", "no disorder picture, tooth stays healthy", f + 1);
            continue;
        }
        sprite->setVisible(showDisorder);
        sprite->setUserTag(kToothAfflicted);
        onInitToothDentalCallBack(sprite, f);
        ZQSprite* tooth = toothAt(f);
        setToothState(tooth, kToothAfflicted);
        if (tooth && !keepTooth) tooth->setVisible(false);
        // Reached only by teeth with a picture: counting a skipped one would keep the treated
        // count from ever reaching m_total.
        ++m_total;
    }
}

// The offset is added in the space of the tool's parent, so it follows that parent's scale; with
// no tool or parent it is added in world units.
eng::Point DentalBase::tipInWorld(eng::Touch* touch) const {
    eng::Node* parent = m_toolLayer ? m_toolLayer->getParent() : nullptr;
    if (!parent) return touch->getLocation() + m_touchOffset;
    const eng::Point local = parent->convertToNodeSpace(touch->getLocation()) + m_touchOffset;
    return parent->convertToWorldSpace(local);
}

// Runs on each drag step, so a tip staying on a picture calls onHealDentalCallBack repeatedly, and
// overrides need their own guard against restarting. Hidden and treated pictures are passed over
// before the rectangle test and give neither a hit nor a move-out.
void DentalBase::onHealDental(eng::Node* node, void* data, bool lowerStage) {
    if (!m_flag || !m_dentalLayer || !data) return;
    eng::Touch* touch = static_cast<ZQTouchEvent*>(data)->touch;
    if (!touch) return;
    const int count = m_dentalLayer->getSubNodeCount();
    int from = 0, to = count;
    if (m_mixedDental) {
        from = lowerStage ? 0 : kToothCount;
        to = std::min(count, lowerStage ? kToothCount : 2 * kToothCount);
    }
    const eng::Point tip = tipInWorld(touch);
    for (int n = from; n < to; ++n) {
        ZQSprite* sprite = m_dentalLayer->getSubSpriteByIndex(n);
        if (!sprite || !sprite->isVisible() || sprite->getUserTag() == kToothTreated) continue;
        ZQSprite* tooth = toothAt(n % kToothCount);
        if (!tooth) continue;
        const eng::Point local = sprite->convertToNodeSpace(tip);
        const eng::Size size = sprite->getContentSize();
        if (eng::Rect(0, 0, size.width, size.height).containsPoint(local)) {
            if (lowerStage && m_mixedDental) {
                ZQSprite* upper = m_dentalLayer->getSubSpriteByIndex(n + kToothCount);
                if (upper && upper->getUserTag() != kToothTreated) return;  // the upper stage comes first
            }
            // Set before the callback, which reads them. The remainder by 16 maps upper picture 20
            // and lower picture 4 to the same tooth.
            m_currentSprite = sprite;
            m_currentTooth = tooth;
            tooth->setUserTag(kToothTipOn);
            if (m_mixedDental) m_currentLowerSprite = m_dentalLayer->getSubSpriteByIndex(n % kToothCount);
            onHealDentalCallBack(node, data);
        } else {
            // Fires once per leaving, since the tag changes straight after; m_currentSprite still
            // names the last picture hit.
            if (tooth->getUserTag() == kToothTipOn) onHealDentalMoveOut(node, data);
            tooth->setUserTag(kToothTipLeft);
        }
    }
}

void DentalBase::addCurrentCleanDentalNum(const char* promptKey) {
    ++m_cleanDentalNum;
    if (m_cleanDentalNum == m_total) {
        m_cleanDentalFlag = true;
        setDentalFinished(promptKey);
    }
}

void DentalBase::addCurrentCleanDental2Num() {
    ++m_cleanDental2Num;
    if (m_cleanDental2Num == m_total) {
        m_cleanDental2Flag = true;
        setDentalFinished(nullptr);
    }
}

void DentalBase::setDentalFinished(const char* promptKey) {
    ZQUtils::playEffect("one_case_ok");
    if (!m_tipBoard) return;
    if (promptKey) {
        if (ZQSprite* prompt = m_tipBoard->getSubSpriteByKey(promptKey)) prompt->runActionFadeIn(0.4f, 0.3f, true, 0, false);
    }
    ZQSprite* finished = m_tipBoard->getSubSpriteByKey("finished");
    if (!finished) return;
    // Stops a stamp still running and goes back to the saved position, because the moves are
    // relative: (40, -25) and (-40, 25) cancel out only when both run to their end.
    finished->stopAllActions();
    finished->setPosition(finished->getSavedPosition());
    finished->runAction(eng::Sequence::create(
        eng::Show::create(),
        eng::Spawn::create(eng::FadeIn::create(0.1f), eng::MoveBy::create(0.2f, eng::Point(40, -25)),
                           eng::ScaleTo::create(0.2f, 1.2f)),
        eng::Spawn::create(eng::MoveBy::create(0.15f, eng::Point(-40, 25)), eng::ScaleTo::create(0.15f, 1.0f))));
}

// Looks at the teeth of the shared layer, not at m_total, so a tooth afflicted by another disorder
// also holds the end back. Callers must set the treated state first, or their last tooth would
// still block it.
void DentalBase::onCheckAllDentalClean() {
    if (m_toothLayer) {
        for (int i = 0; i < m_toothLayer->getSubNodeCount(); ++i)
            if (toothState(m_toothLayer->getSubNodeByIndex(i)) == kToothAfflicted) return;
    }
    if (m_toolLayer) m_toolLayer->setVisible(false);
    if (m_toolLayer2) m_toolLayer2->setVisible(false);
    if (m_onCleanAll) m_onCleanAll();
}

// The elapsed time is ignored, so the fade depends on the number of ticks. running and done refer
// to the caller's flags. With step 40 and threshold 30, opacity 55 gives 15, which finishes the
// picture and stops the timer.
void DentalBase::onCleanDentalTimer(float, int step, const eng::Selector& timer, bool& running, bool& done,
                                    int threshold) {
    if (!m_currentSprite) {
        unschedule(timer);
        running = false;
        return;
    }
    int next = static_cast<int>(m_currentSprite->getOpacity()) - step;
    if (next <= threshold && m_currentSprite->getUserTag() != kToothTreated) {
        unschedule(timer);
        m_currentSprite->setUserTag(kToothTreated);
        m_currentSprite->setVisible(false);
        running = false;
        setToothState(m_currentTooth, kToothTreated);
        ++m_cleanDentalNum;
        if (m_cleanDentalNum == m_total) {
            done = true;
            setDentalFinished(nullptr);
        }
        onCheckAllDentalClean();
        next = 0;
    }
    // For a picture already treated, next can be 0 - 40 = -40; without the clamp the cast would
    // wrap that to 216.
    m_currentSprite->setOpacity2(static_cast<uint8_t>(std::clamp(next, 0, 255)));
}

// Move and turn run together for 0.5 s, once older actions are stopped so they can't pull against
// them; depth, scale and draggable change at once.
void DentalBase::restoreLayer(ZQLayer* tool, bool draggable) {
    if (!tool) return;
    tool->stopAllActions();
    tool->runAction(eng::MoveTo::create(0.5f, tool->getSavedPosition()));
    tool->runAction(eng::RotateTo::create(0.5f, tool->getSavedRotate()));
    tool->restoreSavedZOrder();
    tool->setScaleX(tool->getSavedScaleX());
    tool->setScaleY(tool->getSavedScaleY());
    tool->moveAble = draggable;
}

void DentalBase::setFlag(bool flag) {
    m_flag = flag;
    if (flag || !m_toothLayer) return;
    for (int i = 0; i < m_toothLayer->getSubNodeCount(); ++i)
        if (ZQSprite* tooth = m_toothLayer->getSubSpriteByIndex(i); tooth && tooth->getUserTag() == kToothTipOn)
            tooth->setUserTag(kToothTipLeft);
}

void DentalBase::onLayerTouchBegan(eng::Node*, void*) {}
// The hit test isn't run here; a subclass that wants it calls onHealDental from its override.
bool DentalBase::onLayerWillMoveTo(eng::Node*, void*) { return false; }
void DentalBase::onLayerTouchMoving(eng::Node*, void*) {}
void DentalBase::onLayerTouchEnded(eng::Node*, void*) {}
void DentalBase::onLayerMoveEnded(eng::Node*, void*) {}
void DentalBase::onHealDentalCallBack(eng::Node*, void*) {}
void DentalBase::onHealDentalMoveOut(eng::Node*, void*) {}
void DentalBase::onInitToothDentalCallBack(ZQSprite*, int) {}
