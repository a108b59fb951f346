#pragma once
// A layer of menu items that takes single touches.
//
// The menu registers as a targeted, swallowing delegate (priority −128 by default) when it enters
// the running scene and unregisters when it leaves. It claims a touch only when it and all its
// ancestors are visible, it is enabled, and the touch lies over a visible, enabled item (the topmost
// one where items overlap). The pressed item shows its selected state while the touch is over it;
// moving off unselects it and moving back selects it again; releasing over it activates it with the
// item as sender. Releasing elsewhere, or a cancel, only unselects. One touch at a time.
//
// Like every layer: anchor (0.5, 0.5) ignored for position, so at the default position (0, 0) item
// positions are in the parent's space; content size is the window size.
#include <initializer_list>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/input/TouchDelegate.h"
#include "engine/scene/Layer.h"
#include "engine/scene/MenuItem.h"

namespace eng {

class Menu : public Layer, public TargetedTouchDelegate {
public:
    static constexpr int kDefaultTouchPriority = -128;

    static Menu* create();
    // Null items are skipped.
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);

    bool init() override;
    virtual bool initWithArray(const std::vector<MenuItem*>& items);

    // Only menu items are accepted (others are refused with a log line).
    using Node::addChild;
    void addChild(Node* child, int z, int tag) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren(bool cleanup = true) override;

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // Applies at once when registered (from the next touch phase during a dispatch).
    void setTouchPriority(int priority);
    int getTouchPriority() const { return m_touchPriority; }
    // Takes effect at the next registration.
    void setSwallowsTouches(bool swallows) { m_swallowsTouches = swallows; }
    bool isSwallowsTouches() const { return m_swallowsTouches; }

    // The item being pressed, or null.
    MenuItem* getSelectedItem() const { return m_pressed.get(); }

    // Stacks the items top to bottom (or left to right) around the menu's origin, padding apart.
    void alignItemsVertically(float padding = 5);
    void alignItemsHorizontally(float padding = 5);

    void onEnter() override;
    void onExit() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

private:
    MenuItem* itemForTouch(const Touch* touch) const;
    bool isShownWithAncestors() const;
    void resetPress();

    RefPtr<MenuItem> m_pressed;
    int m_touchId = -1;
    int m_touchPriority = kDefaultTouchPriority;
    bool m_swallowsTouches = true;
    bool m_enabled = true;
    bool m_registered = false;
};

}  // namespace eng
