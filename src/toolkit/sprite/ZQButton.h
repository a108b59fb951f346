#pragma once
// ZQButton: a toolkit sprite with an optional text title, a click sound and a bounce on click.
//
// Click effect 0 does nothing extra; 1 plays the click sound and bounces (playEffectScale, tag 6387),
// and a click that comes while the bounce runs is ignored altogether; any other value plays the click
// sound only. Idle animation 1 bounces every 5 s, 2 breathes (0.8 and back, 1 s each); both start when
// the button enters the scene. The class defaults (effect 0, sound "button") apply to buttons created
// after they are changed.
#include <string>

#include "engine/base/Color.h"
#include "src/toolkit/sprite/ZQSprite.h"

namespace eng {
class LabelTTF;
}

enum clickEffectType : int {
    kClickEffectNone = 0,
    kClickEffectSoundAndScale = 1,
    kClickEffectSound = 2,
};

class ZQButton : public ZQSprite {
public:
    static constexpr int kEffectScaleTag = 6387;
    // The idle animation's action (so a button that re-enters the scene runs one, not two).
    static constexpr int kIdleAnimationTag = 6388;
    static constexpr const char* kTitleFont = "Arial";
    static constexpr float kTitleFontSize = 20.f;

    static ZQButton* create();
    // A missing picture gives a button showing the placeholder (see ZQSprite::create).
    static ZQButton* create(const std::string& file);

    static void setClickEffectDefault(clickEffectType effect);
    static clickEffectType getClickEffectDefault();
    static void setClickButtonSoundName(const std::string& name);
    static const std::string& getClickButtonSoundName();

    ZQButton();

    void setClickEffect(clickEffectType effect) { m_clickEffect = effect; }
    clickEffectType getClickEffect() const { return m_clickEffect; }
    // An effect key; "" plays nothing.
    void setClickSoundName(const std::string& name) { m_clickSound = name; }
    const std::string& getClickSoundName() const { return m_clickSound; }
    // 0 none, 1 a bounce every 5 s, 2 breathing; takes effect when the button enters the scene.
    void setIdleAnimation(int animation) { m_idleAnimation = animation; }
    int getIdleAnimation() const { return m_idleAnimation; }

    // The title label, made on first use: "Arial" 20, centred on the content, hidden.
    eng::LabelTTF* getTitleControl();
    // Sets the text and shows the title; null hides it.
    void setTitle(const char* text);
    void setTitle(const std::string& text) { setTitle(text.c_str()); }
    void setTitleFont(const std::string& name);
    void setTitleColor(const eng::Color3B& color);
    void setTitleFontSize(float size);

    // The bounce: scale 1.2, 1, 1.15, 1, 1.1, 1, 0.1 s each, tag 6387.
    void playEffectScale();

    // Also copies the click effect, the click sound, the idle animation and the title.
    ZQBase* clone(bool withCallbacks, bool deep) override;

    void doEventClick(eng::Node* node, void* data) override;
    void onEnter() override;

protected:
    ZQSprite* allocateSame() const override { return new ZQButton(); }

private:
    clickEffectType m_clickEffect;
    int m_idleAnimation = 0;
    std::string m_clickSound;
    eng::LabelTTF* m_title = nullptr;  // a child
};
