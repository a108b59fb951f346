/*
 * Turns drag steps of the pliers into the extraction of a bad tooth and its replacement by a false
 * one. Until a tooth is clamped, drag steps go to the base class's healing; onHealDentalCallBack()
 * then locks the pliers onto the tooth, and later steps count as wiggling in onExtraction(). After
 * enough wiggling extract() drops the tooth and opens a picker, and onTeethDialogClick() fits the
 * choice in the gap. m_currentSprite and m_currentTooth must keep naming the same tooth from the
 * clamp until that choice.
 */
#include "src/game/dental/BadTeeth.h"

#include <cmath>
#include <string>

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/utils/ZQUtils.h"
#include "src/ui/YRModalDialog.h"

namespace {
constexpr const char* kTag = "ZQUtils";
constexpr float kPliersLeft = 301.f, kPliersRight = 302.f;  // user tags: which way the pliers lean
}  // namespace

const char* const BadTeeth::kBigPicker = "patient/badteeth/popBig.plist";
const char* const BadTeeth::kSmallPicker = "patient/badteeth/popSmall.plist";

BadTeeth* BadTeeth::create() { return eng::createAutoreleased<BadTeeth>(); }

void BadTeeth::initBadTeeth(const char* file, bool* flags, ZQLayerPList* toothLayer, int most, int least) {
    initWithPList(file, toothLayer);
    initToothDental(flags, most, least, false, true);
    m_extracting = false;
}

void BadTeeth::setFlag(bool flag) {
    DentalBase::setFlag(flag);
    if (!flag) m_clamped = false;
}

void BadTeeth::initVariable() {
    m_clamped = false;
    m_extracting = false;
    m_wiggleStart = 0;
    m_lastWiggle = 0;
}

// A clamped tooth with the flag cleared gets neither treatment: the step is ignored.
bool BadTeeth::onLayerWillMoveTo(eng::Node* node, void* data) {
    if (!m_clamped) onHealDental(node, data, false);
    else if (m_flag) onExtraction(node, data);
    return false;
}

ZQSprite* BadTeeth::jaw(int tag) const {
    return m_toolLayer ? dynamic_cast<ZQSprite*>(m_toolLayer->getChildByTag(tag)) : nullptr;
}

void BadTeeth::onHealDentalCallBack(eng::Node*, void*) {
    if (m_clamped || m_extracting || !m_currentSprite || !m_toolLayer) return;
    // The pliers must stay on the tooth while the finger moves, because onExtraction() measures
    // the finger's distance from them.
    m_toolLayer->moveAble = false;
    const eng::Rect box = m_currentSprite->getBoundingBox();
    eng::Point grip(box.getMidX(), box.getMidY() + 30);
    // The bounding box is in the coordinates of the tooth's parent, while the pliers are placed in
    // those of their own parent, so the point goes through world space.
    if (eng::Node* from = m_currentSprite->getParent())
        if (eng::Node* to = m_toolLayer->getParent()) grip = to->convertToNodeSpace(from->convertToWorldSpace(grip));
    m_toolLayer->stopAllActions();
    m_toolLayer->setPosition(grip);
    m_clamped = true;
    clampingPliers();
    m_extracting = true;
}

void BadTeeth::clampingPliers() {
    if (ZQSprite* j = jaw(22)) j->runAction(eng::RotateTo::create(0.3f, 10));
    if (ZQSprite* j = jaw(21)) j->runAction(eng::RotateTo::create(0.3f, -10));
}

void BadTeeth::releasePliers() {
    restoreLayer(m_toolLayer, false);
    for (int tag : {21, 22})
        if (ZQSprite* j = jaw(tag)) j->restoreSavedScale(0);
}

// Counts a step when the finger is more than kWiggleMinStep to the side of the pliers and more
// than kWiggleGapMs has passed since the last counted one. The first counted step starts the
// clock; a later one beyond kPullAfterMs pulls the tooth. Time alone does not pull it, since the
// clock is read during a step.
void BadTeeth::onExtraction(eng::Node*, void* data) {
    if (!data || !m_toolLayer) return;
    eng::Touch* touch = static_cast<ZQTouchEvent*>(data)->touch;
    eng::Node* parent = m_toolLayer->getParent();
    if (!touch || !parent) return;
    const int64_t now = ZQUtils::millisecond();
    const eng::Point p = parent->convertToNodeSpace(touch->getLocation());
    // Reached on every step, but the tried flags make the building happen once.
    initPopTooth();
    if (std::fabs(p.x - m_toolLayer->getPositionX()) <= kWiggleMinStep) return;
    if (now - m_lastWiggle <= kWiggleGapMs) return;
    if (m_wiggleStart == 0) m_wiggleStart = now;
    if (now - m_wiggleStart > kPullAfterMs) {
        extract();
        return;
    }
    if (p.x < m_toolLayer->getBoundingBox().getMidX()) {
        // The user tag remembers the side, so a new rotation starts when the finger changes sides
        // and not on each step.
        if (m_toolLayer->getUserTag() != kPliersLeft) {
            m_toolLayer->runAction(eng::RotateTo::create(0.1f, 10));
            m_toolLayer->setUserTag(kPliersLeft);
        }
    } else if (m_toolLayer->getUserTag() != kPliersRight) {
        m_toolLayer->runAction(eng::RotateTo::create(0.1f, -10));
        m_toolLayer->setUserTag(kPliersRight);
    }
    m_lastWiggle = now;
}

void BadTeeth::extract() {
    ZQSprite* tooth = m_currentSprite;
    if (!tooth) return;
    ZQUtils::playEffect("plier");
    // Saved before the drop of 800 starts: onTeethDialogClick() returns the tooth to this
    // position.
    tooth->saveCurrentPosition();
    tooth->setUserTag(kToothTreated);
    tooth->runActionMoveTo(0.8f, tooth->getPositionX(), tooth->getPositionY() - 800, 0);
    m_toolLayer->moveAble = false;
    // Stays off until a false tooth is chosen, or until the branch without a picker below switches
    // it on again.
    moveAble = false;
    releasePliers();
    initVariable();
    YRModalDialog* dialog = isFrontTooth(getToothNum()) ? m_bigDialog.get() : m_smallDialog.get();
    if (dialog) {
        dialog->show(1);
        return;
    }
    // No picker to choose from: the gap counts as treated so the treatment can still end.
    eng::log(kTag, "%s: %s %d", "onExtraction", "no false-tooth picker, the tooth counts as treated", getToothNum());
    setToothState(m_currentTooth, kToothTreated);
    moveAble = true;
    addCurrentCleanDentalNum("badtooth");
    onCheckAllDentalClean();
}

// Leaves the dialog null on failure, which extract() takes as the sign to go on without a choice.
// The tried flag is set before the attempt, so a failed load is not repeated on each drag step.
void BadTeeth::buildPicker(const char* file, eng::RefPtr<ZQSpritePList>& picker, eng::RefPtr<YRModalDialog>& dialog,
                           bool& tried) {
    if (tried) return;
    tried = true;
    eng::Node* clinic = getParent() ? getParent()->getParent() : nullptr;
    picker = ZQSpritePList::create(file, false);
    if (!picker || !clinic) {
        eng::log(kTag, "%s: %s", "initPopTooth: no false-tooth picker", file);
        picker = nullptr;
        return;
    }
    for (int i = 1; i <= 8; ++i)
        picker->setSubSpriteOnClick("tooth_" + std::to_string(i), this, &BadTeeth::onTeethDialogClick, -128, nullptr, "");
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    const eng::Point origin = eng::Director::getInstance()->getVisibleOrigin();
    picker->setPosition(origin + eng::Point(visible.width / 2, visible.height / 2));
    dialog = YRModalDialog::create(picker.get());
    if (!dialog) {
        picker = nullptr;
        return;
    }
    // Added to the parent of this layer's parent, so the dialog is not a child of the tooth
    // layers.
    clinic->addChild(dialog.get(), kDialogZOrder);
}

void BadTeeth::initPopTooth() {
    buildPicker(kBigPicker, m_bigPicker, m_bigDialog, m_bigTried);
    buildPicker(kSmallPicker, m_smallPicker, m_smallDialog, m_smallTried);
}

// Reads the number from the layout key: "tooth_12" gives 12. A key without that prefix, or no
// current tooth, gives 0.
int BadTeeth::getToothNum() const {
    if (!m_toothLayer || !m_currentTooth) return 0;
    const std::string key = m_toothLayer->getSubKeyByNode(m_currentTooth);
    if (key.rfind("tooth_", 0) != 0) return 0;
    return std::atoi(key.c_str() + 6);
}

YRModalDialog* BadTeeth::getShownDialog() const {
    return isFrontTooth(getToothNum()) ? m_bigDialog.get() : m_smallDialog.get();
}

void BadTeeth::onTeethDialogClick(eng::Node* node, void*) {
    ZQSprite* chosen = dynamic_cast<ZQSprite*>(node);
    ZQSprite* tooth = m_currentSprite;
    if (!chosen || !tooth) return;
    // The drop may still be running and would carry the new tooth away.
    tooth->stopAllActions();
    tooth->setPosition(tooth->getSavedPosition());
    const int n = getToothNum();
    ZQUtils::playEffect("FalseTeeth");
    std::string name = chosen->getSpriteFileName();
    // Teeth from 9 on use the "inversion" pictures in place of the "canine" ones. The search
    // resumes 9 characters on, the length of the inserted word.
    if (n >= 9) {
        for (size_t at = name.find("canine"); at != std::string::npos; at = name.find("canine", at + 9))
            name.replace(at, 6, "inversion");
    }
    const eng::Point pos = tooth->getPosition();
    const float scaleY = std::fabs(tooth->getScaleY());
    // The old height has to be taken before the texture changes.
    const float h = tooth->getContentSize().height * scaleY;
    tooth->loadSpriteTexture(name, false);
    const float h2 = tooth->getContentSize().height * scaleY;
    // Keeps one edge in place when the heights differ: the top for teeth up to 8, the bottom for
    // the others. With h 100 and h2 60 the centre moves 20 up or 20 down.
    const eng::Point placed = n <= 8 ? pos + eng::Point(0, h / 2 - h2 / 2) : pos + eng::Point(0, -h / 2 + h2 / 2);
    // These teeth show the picture mirrored. Taking the absolute value first keeps the result
    // negative even if the scale already was.
    if ((n >= 1 && n <= 4) || (n >= 9 && n <= 12)) tooth->setScaleX(-std::fabs(tooth->getScaleX()));
    tooth->setPosition(placed);
    // The tooth node follows the visible sprite, so both stay at the same place.
    if (m_currentTooth) m_currentTooth->setPosition(placed);
    setToothState(m_currentTooth, kToothTreated);
    moveAble = true;
    if (YRModalDialog* dialog = getShownDialog()) dialog->close(false);
    addCurrentCleanDentalNum("badtooth");
    onCheckAllDentalClean();
}
