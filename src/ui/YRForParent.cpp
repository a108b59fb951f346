/*
 * Builds the gate and decides how it ends. showWith guards the one-gate flag, init puts layout,
 * bird and dialog together, and onButtonClick counts taps, leaving one delayed action pending: a
 * pass or a timeout. That action ends in passedAndCloseMe or closeMe, where m_closed lets only the
 * first one act. The flag, the open gate and the forced count are static and carry over from one
 * gate to the next.
 */
#include "src/ui/YRForParent.h"

#include "engine/action/InstantActions.h"
#include "engine/action/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "src/toolkit/action/ZQActionRemove.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSpriteAni.h"
#include "src/toolkit/utils/ZQUtils.h"
#include "src/ui/YRModalDialog.h"

namespace {
constexpr const char* kTag = "ZQUtils";
// Must equal the initial value of m_birdSound, which marks that no tap has sounded yet.
constexpr uint32_t kNoSound = 0xFFFFFFFFu;
constexpr const char* kBirdFramePrefix = "forParent/bird";
}  // namespace

YRForParent* YRForParent::showWith(eng::Node* parent, int zOrder, PassCallback callback, int tag,
                                   const std::string& text, int touchPriority) {
    if (s_isShowing == 1) return nullptr;
    if (!parent) {
        eng::log(kTag, "%s: %s", "YRForParent::show", "no parent, no gate");
        return nullptr;
    }
    // A forced count leaves the random numbers alone, so a play that opens the gate draws as one that
    // does not.
    if (s_isShowing == -1 && !s_forcedTaps) ZQUtils::randomize();
    auto* gate = new YRForParent();
    // The flag is still untouched here, so a failed init needs only the delete; the destructor's
    // releaseFlag finds another owner, or none, and does nothing.
    if (!gate->init(parent, std::move(callback), tag, text, touchPriority)) {
        delete gate;
        return nullptr;
    }
    gate->autorelease();
    parent->addChild(gate, zOrder);
    gate->show();
    // Set together with s_openGate, because releaseFlag clears the flag only for the gate recorded
    // there.
    s_isShowing = 1;
    s_openGate = gate;
    return gate;
}

void YRForParent::forceNextTapCount(int n) {
    if (n == 0) {
        s_forcedTaps = 0;
        return;
    }
    // A refused number leaves an earlier forced count in place.
    if (n < 2 || n > 4) {
        eng::log(kTag, "%s: %s %d", "YRForParent::forceNextTapCount", "not 2, 3 or 4, ignored:", n);
        return;
    }
    s_forcedTaps = n;
}

// Does not close an open gate; that gate no longer owns the flag, so its later end cannot disturb
// a new one.
void YRForParent::resetForTests() {
    s_isShowing = -1;
    s_openGate = nullptr;
    s_forcedTaps = 0;
}

YRForParent::~YRForParent() { releaseFlag(); }

bool YRForParent::init(eng::Node* parent, PassCallback callback, int tag, const std::string& text,
                       int touchPriority) {
    if (!eng::Layer::init()) return false;
    m_taps = 0;
    m_target = parent;
    m_callback = std::move(callback);
    m_tag = tag;
    m_text = text;
    m_touchPriority = touchPriority == 0 ? kDefaultTouchPriority : touchPriority;
    // With the default the panel gets -200000 and the buttons -200001.
    const int buttonPriority = m_touchPriority - 1;

    m_layout = ZQSpritePList::create(kLayoutFile, false);
    if (!m_layout) {
        eng::log(kTag, "%s: %s", "YRForParent::init", "the layout does not load, no gate");
        return false;
    }
    // Checked up front because the code below uses these pictures without testing for null.
    for (const char* name : {"btnClose", "bird", "num"}) {
        if (!m_layout->getSubSpriteByKey(name)) {
            eng::log(kTag, "%s: %s %s", "YRForParent::init", "the layout has no picture, no gate:", name);
            return false;
        }
    }
    m_layout->setSubSpriteOnClick("btnClose", this, &YRForParent::onButtonClick, buttonPriority, nullptr, "");
    eng::Director* director = eng::Director::getInstance();
    const eng::Point origin = director->getVisibleOrigin();
    const eng::Size size = director->getVisibleSize();
    m_layout->setPosition(origin.x + size.width / 2, origin.y + size.height / 2);

    if (s_forcedTaps) {
        m_requiredTaps = s_forcedTaps;
        // A forced count serves one gate; the next one draws again.
        s_forcedTaps = 0;
    } else {
        // randomInt(3) gives 0 to 2, so 2 to 4 taps are asked for.
        m_requiredTaps = ZQUtils::randomInt(3) + 2;
    }
    m_layout->getSubSpriteByKey("num")->loadSpriteTexture(ZQUtils::createFileName("forParent/", m_requiredTaps, 3),
                                                           false);

    // The layout's own bird picture lends its file name and position to the animated one. Both are
    // read before setSubNode puts the new bird in its slot.
    ZQSprite* picture = m_layout->getSubSpriteByKey("bird");
    m_bird = ZQSpriteAni::create(picture->getSpriteFileName());
    m_bird->initAni(kBirdFramePrefix, 4, 0.2f, 1, true, 1, 1);
    m_bird->setPosition(picture->getPosition());
    m_bird->swallowTouches = true;
    m_bird->touchPriority = buttonPriority;
    m_bird->noClickMoveEffect();
    m_bird->setOnClick<YRForParent>(this, &YRForParent::onButtonClick);
    m_layout->setSubNode("bird", m_bird);

    m_dialog = YRModalDialog::create(m_layout);
    if (!m_dialog) return false;
    m_dialog->touchPriority = m_touchPriority;
    // The panel itself swallows at the dialog's priority: a tap on it reaches nothing below.
    m_layout->setNewTouchPriority(m_touchPriority);
    addChild(m_dialog);
    ZQUtils::addEffectOnce(kBirdSoundFile);
    return true;
}

void YRForParent::show() {
    if (m_dialog) m_dialog->show(YRModalDialogAnimationPop);
    ZQUtils::callaction_void(kAnalyticsAction, "parentControl,show");
}

void YRForParent::onButtonClick(eng::Node* node, void*) {
    if (m_closed || !node) return;
    if (node->getTag() == kCloseTag) {
        closeMe();
        return;
    }
    if (node->getTag() != kBirdTag) return;
    // Ends the sound of the tap before, so quick taps do not overlap.
    if (m_birdSound != kNoSound) ZQUtils::stopEffect(m_birdSound);
    m_birdSound = ZQUtils::playEffect(kBirdSoundKey);
    // Each tap cancels the pending pass or timeout of the tap before.
    stopAllActions();
    ++m_taps;
    // With 3 required, taps 1 and 2 each start the 2.0 s timeout and tap 3 starts the 1.5 s wait.
    // A fourth tap within that wait lands in the branch below and closes the gate, so the delay is
    // what makes "exactly" testable.
    if (m_taps == m_requiredTaps) {
        runAction(eng::Sequence::create(eng::DelayTime::create(kPassDelay),
                                        eng::CallFunc::create(this, &YRForParent::passedAndCloseMe)));
    } else if (m_taps > m_requiredTaps) {
        closeMe();
        return;
    } else {
        runAction(eng::Sequence::create(eng::DelayTime::create(kTimeout),
                                        eng::CallFunc::create(this, &YRForParent::closeMe)));
    }
    if (m_bird) {
        m_bird->stopAni(true);
        m_bird->playAni(false, false, false);
    }
}

void YRForParent::closeMe() {
    if (m_closed) return;
    // Set first, so that taps and later calls during the fade do nothing.
    m_closed = true;
    // A pass pending after the last tap must not fire once the gate is closed.
    stopAllActions();
    ZQUtils::playEffect("close");
    // Freed before the fade, so a new gate can open while this one is still on screen.
    releaseFlag();
    if (m_dialog) m_dialog->close(false);
    // Must come after stopAllActions, which would cancel the removal too. The delay leaves the
    // dialog time to close.
    runAction(eng::Sequence::create(eng::DelayTime::create(kRemoveDelay), ZQActionRemove::create()));
}

void YRForParent::passedAndCloseMe() {
    if (m_closed) return;
    m_closed = true;
    // Keeps the gate alive to the end of this method, even if the callback or the removal drops
    // the last other reference.
    eng::RefPtr<YRForParent> self(this);
    // Comes before the callback, so the callback may open the next gate.
    releaseFlag();
    if (m_callback) m_callback(m_tag, m_text);
    stopAllActions();
    removeFromParentAndCleanup(true);
    ZQUtils::callaction_void(kAnalyticsAction, "parentControl,passed");
}

// Covers a scene replaced while the gate is open. After a close or a pass the flag is already free
// and this changes nothing.
void YRForParent::onExit() {
    releaseFlag();
    eng::Layer::onExit();
}

void YRForParent::releaseFlag() {
    if (s_openGate != this) return;
    s_openGate = nullptr;
    s_isShowing = 0;
}
