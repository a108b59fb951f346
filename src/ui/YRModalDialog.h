#pragma once
// YRModalDialog: any toolkit node (usually a layer built from a layout document) shown as a modal
// dialog.
//
// While shown, a black mask fades in over the whole window (to opacity 150), the content pops in with
// a scale animation, touches on the content reach the content's own buttons, and every other touch is
// swallowed; a tap there is reported as a click outside. Closing reverses it: the content is disabled
// at once, the mask fades out, the content animates away, the dialog hides 0.6 s later and, when asked,
// leaves its parent 0.7 s later.
//
// Touch priorities: the dialog −99999 (before everything), the content −127 (after its own buttons at
// −128). A caller may change the dialog's priority before it enters the scene.
//
// Game thread only.
#include <cstdint>
#include <type_traits>

#include "src/toolkit/layer/ZQLayer.h"

namespace eng {
class LayerColor;
}

enum YRModalDialogAnimationType : int {
    // Pop: 1.2, 0.8, 1 × the saved scale; closes through 1.3 and 0.1.
    YRModalDialogAnimationPop = 1,
    // Grow with a back-out ease; closes fading out and shrinking with a back-in ease.
    YRModalDialogAnimationGrow = 2,
};

class YRModalDialog : public ZQLayer {
public:
    static constexpr int kDialogTouchPriority = -99999;
    static constexpr int kContentTouchPriority = -127;
    static constexpr uint8_t kMaskOpacity = 150;
    // Opacity per second of the mask's fades, and their step.
    static constexpr float kMaskFadeSpeed = 300.f;
    static constexpr float kMaskFadeInterval = 0.01f;
    static constexpr float kHideDelay = 0.6f;
    static constexpr float kRemoveDelay = 0.7f;

    // Null (with a log line) for a null content.
    static YRModalDialog* create(ZQBase* content);

    // Virtual operations, in slot order.
    virtual void doShowAnimation(int type);
    virtual void doCloseAnimation(int type);
    virtual bool init(ZQBase* content);
    // Not claimed while hidden or disabled, nor inside the content; claimed and swallowed elsewhere.
    bool touchBegan(eng::Touch* touch, eng::Event* event) override;
    virtual void show(YRModalDialogAnimationType type);
    virtual void show(int type);
    // Nothing while closed or closing. remove: also leave the parent 0.7 s later.
    virtual void close(bool remove);

    bool init() override { return init(nullptr); }

    // The content's enabled flag.
    bool isShowing() const;
    // The dialog's click slot: (node, data), called with the dialog.
    template <class C>
    void setOnClickOutside(std::type_identity_t<C>* target, EventMember<C> member) {
        setOnClick<C>(target, member);
    }

    void stopFadeTimer();
    void fadeInMaskLayerTimer(float dt);
    void fadeOutMaskLayerTimer(float dt);

    ZQBase* getContent() const { return m_content; }
    eng::LayerColor* getMaskLayer() const { return m_mask; }
    int getAnimationType() const { return m_animationType; }

    // The dialog covers the whole window: everything outside the content is its own.
    bool containsTouchLocation(eng::Touch* touch) override;
    // A click outside is reported only while the dialog is shown, not while it closes.
    void doEventClick(eng::Node* node, void* data) override;
    // Gone from its parent: a dialog added again may be shown again.
    void cleanup() override;

private:
    void layMaskOverWindow();
    void setMaskOpacity(float opacity);

    ZQBase* m_content = nullptr;       // its node is a child
    eng::LayerColor* m_mask = nullptr;  // a child
    int m_animationType = YRModalDialogAnimationPop;
    float m_maskOpacity = 0;
    // The content's opacity when shown: the grow close fades it out and the next show brings it back.
    uint8_t m_contentOpacity = 255;
    bool m_contentFaded = false;
    // Closed with removal: between its hide and its removal the dialog refuses to show again.
    bool m_removing = false;
};
