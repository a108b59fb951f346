/*
 * Builds buttons on top of ZQSprite, adding a title label made on demand, a click sound and scale
 * animations. Each button copies the shared defaults when constructed and uses its own copies from
 * then on. A click passes through doEventClick, which may drop it, or play the sound and bounce,
 * before the base class handles it. Click bounce and idle animation run under separate tags, so
 * each can be stopped or looked up without touching the other.
 */
#include "src/toolkit/sprite/ZQButton.h"

#include "engine/action/IntervalActions.h"
#include "engine/scene/LabelTTF.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
clickEffectType& effectDefault() {
    static clickEffectType effect = kClickEffectNone;
    return effect;
}
std::string& soundDefault() {
    static std::string sound = "button";
    return sound;
}

// 1.2, 1, 1.15, 1, 1.1, 1, each in 0.1 s.
eng::Sequence* bounce() {
    return eng::Sequence::create(eng::ScaleTo::create(0.1f, 1.2f), eng::ScaleTo::create(0.1f, 1.0f),
                                 eng::ScaleTo::create(0.1f, 1.15f), eng::ScaleTo::create(0.1f, 1.0f),
                                 eng::ScaleTo::create(0.1f, 1.1f), eng::ScaleTo::create(0.1f, 1.0f));
}

// Runs the given initialiser on a new button. On failure the button is deleted at once and null
// returned; on success it is autoreleased, so a caller that keeps it must retain it or add it to a
// parent.
template <class Init>
ZQButton* makeButton(Init&& initialise) {
    auto* button = new ZQButton();
    if (!initialise(button)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}
}  // namespace

void ZQButton::setClickEffectDefault(clickEffectType effect) { effectDefault() = effect; }
clickEffectType ZQButton::getClickEffectDefault() { return effectDefault(); }
void ZQButton::setClickButtonSoundName(const std::string& name) { soundDefault() = name; }
const std::string& ZQButton::getClickButtonSoundName() { return soundDefault(); }

ZQButton::ZQButton() : m_clickEffect(effectDefault()), m_clickSound(soundDefault()) {}

ZQButton* ZQButton::create() {
    return makeButton([](ZQButton* b) { return b->init(); });
}

ZQButton* ZQButton::create(const std::string& file) {
    return makeButton([&](ZQButton* b) { return b->initWithFileOrPlaceholder(file); });
}

// ----- title ----------------------------------------------------------------------------------------------

eng::LabelTTF* ZQButton::getTitleControl() {
    if (!m_title) {
        m_title = eng::LabelTTF::create("", kTitleFont, kTitleFontSize);
        if (!m_title) return nullptr;
        m_title->setAnchorPoint(eng::Point(0.5f, 0.5f));
        // The centre is worked out once, from the content size at first use: a 200 by 80 button
        // puts the label at (100, 40).
        const eng::Size size = getContentSize();
        m_title->setPosition(size.width / 2, size.height / 2);
        m_title->setVisible(false);
        addChild(m_title);
    }
    return m_title;
}

void ZQButton::setTitle(const char* text) {
    eng::LabelTTF* title = getTitleControl();
    if (!title) return;
    // Null hides the label but keeps its old text, while an empty string counts as text and leaves
    // the label visible.
    if (!text) {
        title->setVisible(false);
        return;
    }
    title->setString(text);
    title->setVisible(true);
}

void ZQButton::setTitleFont(const std::string& name) {
    if (eng::LabelTTF* title = getTitleControl()) title->setFontName(name);
}

void ZQButton::setTitleColor(const eng::Color3B& color) {
    if (eng::LabelTTF* title = getTitleControl()) title->setColor(color);
}

void ZQButton::setTitleFontSize(float size) {
    if (eng::LabelTTF* title = getTitleControl()) title->setFontSize(size);
}

ZQBase* ZQButton::clone(bool withCallbacks, bool deep) {
    // The cast relies on allocateSame, which creates a ZQButton here; a subclass override must
    // also return a ZQButton.
    auto* copy = static_cast<ZQButton*>(ZQSprite::clone(withCallbacks, deep));
    if (!copy) return nullptr;
    copy->m_clickEffect = m_clickEffect;
    copy->m_clickSound = m_clickSound;
    copy->m_idleAnimation = m_idleAnimation;
    // A hidden title is not carried over; a visible one gets a new label through setTitle.
    if (m_title && m_title->isVisible()) copy->setTitle(m_title->getString());
    return copy;
}

// ----- click ------------------------------------------------------------------------------------------------

void ZQButton::playEffectScale() {
    // Ends a bounce still running, so two never drive the scale together.
    stopActionByTag(kEffectScaleTag);
    eng::Action* action = bounce();
    action->setTag(kEffectScaleTag);
    runAction(action);
}

void ZQButton::doEventClick(eng::Node* node, void* data) {
    // The idle bounce has its own tag and so does not block clicks.
    if (m_clickEffect != kClickEffectNone) {
        // A tap during the bounce is no click at all.
        if (getActionByTag(kEffectScaleTag)) return;
        if (!m_clickSound.empty()) ZQUtils::playEffect(m_clickSound.c_str());
        if (m_clickEffect == kClickEffectSoundAndScale) playEffectScale();
    }
    ZQSprite::doEventClick(node, data);
}

void ZQButton::onEnter() {
    ZQSprite::onEnter();
    if (m_idleAnimation != 1 && m_idleAnimation != 2) return;
    stopActionByTag(kIdleAnimationTag);
    eng::ActionInterval* round = nullptr;
    // One round lasts 5.6 s: the 5 s wait plus six steps of 0.1 s.
    if (m_idleAnimation == 1)
        round = eng::Sequence::create(eng::DelayTime::create(5.0f), bounce());
    else
        round = eng::Sequence::create(eng::ScaleTo::create(1.0f, 0.8f), eng::ScaleTo::create(1.0f, 1.0f));
    eng::Action* idle = eng::RepeatForever::create(round);
    idle->setTag(kIdleAnimationTag);
    runAction(idle);
}
