#pragma once
// The two ways of receiving touches. One object may be both kinds (a layer that is dragged with one
// finger and pinched with two).
#include "engine/input/Event.h"
#include "engine/input/Touch.h"

namespace eng {

// One touch at a time. Only a delegate that answered true to onTouchBegan hears the rest of that
// touch; every handler has an empty default.
class TargetedTouchDelegate {
public:
    virtual ~TargetedTouchDelegate() = default;

    // True claims the touch.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
};

// All touches of a phase that no swallowing targeted delegate took. Never called with an empty set.
class StandardTouchDelegate {
public:
    virtual ~StandardTouchDelegate() = default;

    virtual void onTouchesBegan(const TouchSet& touches, Event* event);
    virtual void onTouchesMoved(const TouchSet& touches, Event* event);
    virtual void onTouchesEnded(const TouchSet& touches, Event* event);
    virtual void onTouchesCancelled(const TouchSet& touches, Event* event);
};

}  // namespace eng
