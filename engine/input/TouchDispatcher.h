#pragma once
// Delivers the shell's touches to the registered delegates.
//
// Order: every targeted delegate before every standard one; within each kind by ascending priority,
// equal priorities in registration order (a delegate removed and added again counts as registered
// anew). A targeted delegate claims a touch by answering true to began; moved, ended and cancelled
// then reach only its claimants. A claimant that swallows hides the touch from every delegate after
// it, targeted and standard; without swallowing several delegates may claim the same touch. Standard
// delegates get the touches of the phase that nobody swallowed, and no call when none are left.
//
// Delegates may be added, removed and re-prioritised from inside their own callbacks. A pass runs
// over the order taken when it started: a delegate added during it waits for the next phase, a
// priority change applies from the next phase, and a removed delegate hears nothing more. A delegate
// removed and added again within one pass keeps the touches it claimed and takes the new priority and
// swallow flag, so a node that moves to another parent inside its own began keeps its touch.
//
// Registered delegates that are engine objects (Ref) are retained until they are removed and the
// pass that removed them is over. Other delegates must be removed before they are destroyed.
//
// Game thread only.
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDelegate.h"

namespace eng {

// A touch as the shell reports it: its id and its location in view pixels (y down).
struct RawTouch {
    int id = 0;
    float x = 0, y = 0;
};

template <class T>
concept BothTouchDelegateKinds =
    std::derived_from<T, TargetedTouchDelegate> && std::derived_from<T, StandardTouchDelegate>;

class TouchDispatcher {
public:
    // Pixels (y down) to design points (y up).
    using ViewConverter = std::function<Point(Point pixel)>;

    TouchDispatcher();
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // Registering a delegate that is already registered is refused with a log line.
    void addTargetedDelegate(TargetedTouchDelegate* delegate, int priority, bool swallowsTouches);
    void addStandardDelegate(StandardTouchDelegate* delegate, int priority);

    // Removing drops the delegate's claims (unless it is added again within the same pass).
    // Unknown delegates are ignored.
    void removeDelegate(TargetedTouchDelegate* delegate);
    void removeDelegate(StandardTouchDelegate* delegate);
    // An object of both kinds loses both registrations.
    template <BothTouchDelegateKinds T>
    void removeDelegate(T* delegate) {
        removeDelegate(static_cast<TargetedTouchDelegate*>(delegate));
        removeDelegate(static_cast<StandardTouchDelegate*>(delegate));
    }
    void removeAllDelegates();

    // False (and a log line) for a delegate that is not registered.
    bool setPriority(TargetedTouchDelegate* delegate, int priority);
    bool setPriority(StandardTouchDelegate* delegate, int priority);
    template <BothTouchDelegateKinds T>
    bool setPriority(T* delegate, int priority) {
        const bool targeted = setPriority(static_cast<TargetedTouchDelegate*>(delegate), priority);
        const bool standard = setPriority(static_cast<StandardTouchDelegate*>(delegate), priority);
        return targeted || standard;
    }

    // The priority of a registered delegate.
    std::optional<int> getPriority(const TargetedTouchDelegate* delegate) const;
    std::optional<int> getPriority(const StandardTouchDelegate* delegate) const;
    bool isRegistered(const TargetedTouchDelegate* delegate) const { return getPriority(delegate).has_value(); }
    bool isRegistered(const StandardTouchDelegate* delegate) const { return getPriority(delegate).has_value(); }

    // Off while a scene transition runs: touches are still tracked (ids, locations, claims made
    // earlier) but nothing is delivered.
    void setDispatchEvents(bool dispatch) { m_dispatchEvents = dispatch; }
    bool isDispatchEvents() const { return m_dispatchEvents; }

    // Set by whoever owns the view. Without one, pixels are taken as design points unchanged.
    void setViewConverter(ViewConverter converter) { m_viewConverter = std::move(converter); }

    // Injection, shared by every shell. A began for an id that is still down cancels the old touch
    // first; moved, ended and cancelled for an id that is not down are dropped with a log line, and
    // so is a repeated id within one report.
    void handleTouches(TouchPhase phase, const std::vector<RawTouch>& touches);
    void touchBegan(int id, float x, float y) { handleTouches(TouchPhase::Began, {{id, x, y}}); }
    void touchMoved(int id, float x, float y) { handleTouches(TouchPhase::Moved, {{id, x, y}}); }
    void touchEnded(int id, float x, float y) { handleTouches(TouchPhase::Ended, {{id, x, y}}); }
    void touchCancelled(int id, float x, float y) { handleTouches(TouchPhase::Cancelled, {{id, x, y}}); }
    // Cancels every touch that is down, at its last location, in ascending id order.
    void cancelAllTouches();

    // The touch with this id while it is down, else null.
    Touch* findTouch(int id) const;
    std::size_t getActiveTouchCount() const { return m_touches.size(); }

private:
    struct Handler {
        TargetedTouchDelegate* targeted = nullptr;  // exactly one of the two is set
        StandardTouchDelegate* standard = nullptr;
        Ref* ref = nullptr;  // retained while the handler is kept
        int priority = 0;
        bool swallows = false;
        bool removed = false;  // removed during a pass; erased when the pass is over
        uint64_t sequence = 0;  // registration order among equal priorities
        std::vector<Touch*> claimed;
    };
    using HandlerPtr = std::shared_ptr<Handler>;

    Handler* findHandler(const void* delegate, bool targeted, bool includeRemoved) const;
    void addHandler(TargetedTouchDelegate* targeted, StandardTouchDelegate* standard, int priority,
                    bool swallows);
    void removeHandler(const void* delegate, bool targeted);
    bool setHandlerPriority(const void* delegate, bool targeted, int priority);
    std::vector<HandlerPtr> snapshot(bool targeted) const;
    bool isDown(const Touch* touch) const;
    void dispatch(TouchPhase phase, const TouchSet& touches);
    void dispatchTargeted(const std::vector<HandlerPtr>& handlers, TouchPhase phase, const TouchSet& touches,
                          TouchSet& unswallowed, Event* event);
    void dispatchStandard(const std::vector<HandlerPtr>& handlers, TouchPhase phase, TouchSet touches,
                          Event* event);
    void endPass();

    std::vector<HandlerPtr> m_handlers;  // both kinds, in registration order
    std::vector<RefPtr<Touch>> m_touches;  // the touches that are down, in the order they went down
    std::vector<RefPtr<Touch>> m_finishedTouches;  // ended or cancelled during the running pass
    ViewConverter m_viewConverter;
    uint64_t m_nextSequence = 0;
    int m_passDepth = 0;
    bool m_dispatchEvents = true;
};

}  // namespace eng
