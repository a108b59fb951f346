/*
 * Wraps one toolkit node in a layer that lays a black mask behind it, animates it in and out and
 * takes the touches around it. Three clocks run side by side: actions on the content's node scale
 * it, a scheduled timer fades the mask, and actions on the dialog itself hide and remove it. The
 * content's enabled flag means open, while the dialog's visibility lasts until closing is over, so
 * the two differ while it closes.
 */
#include "src/ui/YRModalDialog.h"

#include <algorithm>
#include <cmath>

#include "engine/action/EaseActions.h"
#include "engine/action/InstantActions.h"
#include "engine/action/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "src/toolkit/action/ZQActionRemove.h"

namespace {
constexpr const char* kTag = "ZQUtils";
}  // namespace

// Failures in init come before the content is stored, so a null result leaves the content as it
// was. The dialog is autoreleased: add it to a parent or retain it.
YRModalDialog* YRModalDialog::create(ZQBase* content) {
    if (!content) {
        eng::log(kTag, "%s: %s", "YRModalDialog::create", "no content");
        return nullptr;
    }
    auto* dialog = new YRModalDialog();
    if (!dialog->init(content)) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool YRModalDialog::init(ZQBase* content) {
    if (!content || !content->nodeInstance()) return false;
    if (!ZQLayer::init()) return false;
    setVisible(false);
    clickAble = true;
    noClickMoveEffect();
    swallowTouches = true;
    touchPriority = kDialogTouchPriority;

    m_mask = eng::LayerColor::create(eng::Color4B(0, 0, 0, 0));
    if (!m_mask) return false;
    m_mask->setOpacity(0);
    addChild(m_mask, -1);

    m_content = content;
    // The scale the content has now becomes its resting scale, on which the opening animations
    // end, so set it before create.
    m_content->saveCurrentScale();
    m_content->clickAble = true;
    m_content->noClickMoveEffect();
    m_content->swallowTouches = true;
    m_content->setNewTouchPriority(kContentTouchPriority);
    m_content->setEnabled(false, true);
    addChild(m_content->nodeInstance());
    return true;
}

bool YRModalDialog::isShowing() const { return m_content && m_content->isEnabled(); }

// ----- showing ----------------------------------------------------------------------------------------------

void YRModalDialog::show(YRModalDialogAnimationType type) { show(static_cast<int>(type)); }

// Ignored while visible, which includes the 0.6 s of closing: such a show is dropped, not queued.
// A removal adds 0.1 s in which the dialog is hidden but still has its parent, and m_removing
// covers that gap.
void YRModalDialog::show(int type) {
    if (isVisible()) return;
    if (m_removing) {
        // It would vanish a moment later with its content enabled.
        eng::log(kTag, "%s: %s", "YRModalDialog::show", "the dialog is being removed");
        return;
    }
    m_animationType = type;
    // Stays hidden until the Show step of the animation, so it is not drawn at its old scale
    // first.
    m_content->nodeInstance()->setVisible(false);
    m_content->setEnabled(true, true);
    setVisible(true);
    layMaskOverWindow();
    stopFadeTimer();
    schedule(&YRModalDialog::fadeInMaskLayerTimer, kMaskFadeInterval);
    doShowAnimation(type);
}

void YRModalDialog::layMaskOverWindow() {
    // The window in world space, brought into the mask's parent: the mask covers it wherever the
    // dialog sits.
    const eng::Size window = eng::Director::getInstance()->getWinSize();
    // The smaller corner and the absolute differences keep the size positive when an axis is
    // mirrored. For a dialog shifted by (100, 50) in a 960 × 640 window, a is (−100, −50) and b is
    // (860, 590), so the mask starts at a and measures 960 × 640.
    const eng::Point a = convertToNodeSpace(eng::Point(0, 0));
    const eng::Point b = convertToNodeSpace(eng::Point(window.width, window.height));
    m_mask->setPosition(eng::Point(std::min(a.x, b.x), std::min(a.y, b.y)));
    m_mask->setContentSize(eng::Size(std::fabs(b.x - a.x), std::fabs(b.y - a.y)));
}

void YRModalDialog::doShowAnimation(int type) {
    eng::Node* node = m_content->nodeInstance();
    node->stopAllActions();
    // A grow close leaves the content at opacity 0. The old value is put back whichever type opens
    // next, since neither opening animation fades in.
    if (m_contentFaded) {
        node->setOpacity(m_contentOpacity);
        m_contentFaded = false;
    }
    const float sx = m_content->getSavedScaleX(), sy = m_content->getSavedScaleY();
    node->setScaleX(0.5f * sx);
    node->setScaleY(0.5f * sy);
    switch (type) {
        case YRModalDialogAnimationPop:
            node->runAction(eng::Sequence::create(eng::Show::create(), eng::ScaleTo::create(0.2f, 1.2f * sx, 1.2f * sy),
                                                  eng::ScaleTo::create(0.1f, 0.8f * sx, 0.8f * sy),
                                                  eng::ScaleTo::create(0.1f, sx, sy)));
            break;
        case YRModalDialogAnimationGrow:
            node->runAction(eng::Sequence::create(eng::Show::create(),
                                                  eng::EaseBackOut::create(eng::ScaleTo::create(0.5f, sx, sy))));
            break;
        default:
            eng::log(kTag, "%s: %s %d", "doShowAnimation", "unknown animation type", type);
            node->setScaleX(sx);
            node->setScaleY(sy);
            node->setVisible(true);
            break;
    }
}

// ----- closing ----------------------------------------------------------------------------------------------

void YRModalDialog::close(bool remove) {
    // A second close stops here, so the first call decides about removal: close(true) after
    // close(false) does not remove the dialog.
    if (!m_content->isEnabled()) return;
    m_content->setEnabled(false, true);
    stopAllActions();
    // 0.6 s outlasts what it has to cover: the content takes at most 0.5 s and the mask needs 150
    // / 300 = 0.5 s. The removal is a separate action, so its 0.7 s also count from now, not from
    // the hide.
    runAction(eng::Sequence::create(eng::DelayTime::create(kHideDelay), eng::Hide::create()));
    if (remove) {
        m_removing = true;
        runAction(eng::Sequence::create(eng::DelayTime::create(kRemoveDelay), ZQActionRemove::create()));
    }
    stopFadeTimer();
    schedule(&YRModalDialog::fadeOutMaskLayerTimer, kMaskFadeInterval);
    doCloseAnimation(m_animationType);
}

void YRModalDialog::doCloseAnimation(int type) {
    eng::Node* node = m_content->nodeInstance();
    node->stopAllActions();
    const float sx = m_content->getSavedScaleX(), sy = m_content->getSavedScaleY();
    switch (type) {
        case YRModalDialogAnimationPop:
            node->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, 1.3f * sx, 1.3f * sy),
                                                  eng::ScaleTo::create(0.2f, 0.1f * sx, 0.1f * sy),
                                                  eng::Hide::create()));
            break;
        case YRModalDialogAnimationGrow:
            // Recorded only when no fade is outstanding; otherwise an already faded value would
            // replace the real one.
            if (!m_contentFaded) m_contentOpacity = node->getOpacity();
            m_contentFaded = true;
            node->runAction(eng::Sequence::create(
                eng::Spawn::create(eng::FadeOut::create(0.5f), eng::EaseBackIn::create(eng::ScaleTo::create(0.5f, 0.5f))),
                eng::Hide::create()));
            break;
        default:
            node->setVisible(false);
            break;
    }
}

// ----- the mask ---------------------------------------------------------------------------------------------

void YRModalDialog::stopFadeTimer() {
    unschedule(&YRModalDialog::fadeInMaskLayerTimer);
    unschedule(&YRModalDialog::fadeOutMaskLayerTimer);
}

void YRModalDialog::setMaskOpacity(float opacity) {
    // The exact float is kept because a byte loses small steps: at dt 0.001 a step is 0.3, which
    // would round away each time and the fade would never move.
    m_maskOpacity = opacity;
    m_mask->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(opacity, 0.f, 255.f))));
}

void YRModalDialog::fadeInMaskLayerTimer(float dt) {
    const float opacity = m_maskOpacity + kMaskFadeSpeed * dt;
    if (opacity >= kMaskOpacity) {
        stopFadeTimer();
        setMaskOpacity(kMaskOpacity);
        return;
    }
    setMaskOpacity(opacity);
}

void YRModalDialog::fadeOutMaskLayerTimer(float dt) {
    const float opacity = m_maskOpacity - kMaskFadeSpeed * dt;
    if (opacity <= 0) {
        stopFadeTimer();
        setMaskOpacity(0);
        return;
    }
    setMaskOpacity(opacity);
}

// ----- touches ----------------------------------------------------------------------------------------------

bool YRModalDialog::containsTouchLocation(eng::Touch*) { return true; }

bool YRModalDialog::touchBegan(eng::Touch* touch, eng::Event* event) {
    if (!touch || !isVisible() || !isEnabled()) return false;
    // The content and its buttons take their own touches while shown. While closing the content no
    // longer answers, and what lies below must not hear a tap meant for the vanishing dialog.
    if (isShowing() && m_content->containsTouchLocation(touch)) return false;
    return ZQBase::touchBegan(touch, event);
}

void YRModalDialog::doEventClick(eng::Node* node, void* data) {
    // A touch can begin while the dialog is open and end after close, and touchBegan still claims
    // touches during closing; neither may count as a click outside.
    if (!isShowing()) return;
    ZQBase::doEventClick(node, data);
}

void YRModalDialog::cleanup() {
    m_removing = false;
    ZQLayer::cleanup();
}
