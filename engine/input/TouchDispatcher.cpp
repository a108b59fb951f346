#include "engine/input/TouchDispatcher.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/base/Log.h"

namespace eng {

namespace {
constexpr const char* kTag = "TouchDispatcher";

const char* phaseName(TouchPhase phase) {
    switch (phase) {
    case TouchPhase::Began: return "began";
    case TouchPhase::Moved: return "moved";
    case TouchPhase::Ended: return "ended";
    case TouchPhase::Cancelled: return "cancelled";
    }
    return "?";
}

template <class T>
void eraseValue(std::vector<T>& values, const T& value) {
    values.erase(std::remove(values.begin(), values.end(), value), values.end());
}

bool contains(const TouchSet& touches, const Touch* touch) {
    return std::find(touches.begin(), touches.end(), touch) != touches.end();
}

// Handlers are released outside the containers: a destructor run here may register or remove
// delegates again.
template <class Handlers>
void releaseHandlers(Handlers handlers) {
    for (auto& handler : handlers)
        if (handler->ref) std::exchange(handler->ref, nullptr)->release();
}
}  // namespace

TouchDispatcher::TouchDispatcher() = default;

TouchDispatcher::~TouchDispatcher() { releaseHandlers(std::exchange(m_handlers, {})); }

// ---- registration ---------------------------------------------------------------------------------

TouchDispatcher::Handler* TouchDispatcher::findHandler(const void* delegate, bool targeted,
                                                       bool includeRemoved) const {
    for (const HandlerPtr& handler : m_handlers) {
        const void* key = targeted ? static_cast<const void*>(handler->targeted)
                                   : static_cast<const void*>(handler->standard);
        if (key && key == delegate && (includeRemoved || !handler->removed)) return handler.get();
    }
    return nullptr;
}

void TouchDispatcher::addTargetedDelegate(TargetedTouchDelegate* delegate, int priority, bool swallowsTouches) {
    if (!delegate) {
        log(kTag, "%s: %s", "addTargetedDelegate", "null delegate");
        return;
    }
    addHandler(delegate, nullptr, priority, swallowsTouches);
}

void TouchDispatcher::addStandardDelegate(StandardTouchDelegate* delegate, int priority) {
    if (!delegate) {
        log(kTag, "%s: %s", "addStandardDelegate", "null delegate");
        return;
    }
    addHandler(nullptr, delegate, priority, false);
}

void TouchDispatcher::addHandler(TargetedTouchDelegate* targeted, StandardTouchDelegate* standard, int priority,
                                 bool swallows) {
    const bool isTargeted = targeted != nullptr;
    const void* key = isTargeted ? static_cast<const void*>(targeted) : static_cast<const void*>(standard);
    if (Handler* existing = findHandler(key, isTargeted, true)) {
        if (!existing->removed) {
            log(kTag, "%s: %s", isTargeted ? "addTargetedDelegate" : "addStandardDelegate",
                "delegate already registered");
            return;
        }
        // Removed and added again within one pass: the pair cancels out, but the new registration's
        // priority, swallow flag and place among equals win.
        existing->removed = false;
        existing->priority = priority;
        existing->swallows = swallows;
        existing->sequence = m_nextSequence++;
        return;
    }
    auto handler = std::make_shared<Handler>();
    handler->targeted = targeted;
    handler->standard = standard;
    handler->ref = isTargeted ? dynamic_cast<Ref*>(targeted) : dynamic_cast<Ref*>(standard);
    if (handler->ref) handler->ref->retain();
    handler->priority = priority;
    handler->swallows = swallows;
    handler->sequence = m_nextSequence++;
    m_handlers.push_back(std::move(handler));
}

void TouchDispatcher::removeDelegate(TargetedTouchDelegate* delegate) { removeHandler(delegate, true); }

void TouchDispatcher::removeDelegate(StandardTouchDelegate* delegate) { removeHandler(delegate, false); }

void TouchDispatcher::removeHandler(const void* delegate, bool targeted) {
    Handler* handler = findHandler(delegate, targeted, false);
    if (!handler) return;
    if (m_passDepth > 0) {
        handler->removed = true;
        return;
    }
    auto it = std::find_if(m_handlers.begin(), m_handlers.end(),
                           [handler](const HandlerPtr& h) { return h.get() == handler; });
    std::vector<HandlerPtr> gone{std::move(*it)};
    m_handlers.erase(it);
    releaseHandlers(std::move(gone));
}

void TouchDispatcher::removeAllDelegates() {
    if (m_passDepth > 0) {
        for (const HandlerPtr& handler : m_handlers) handler->removed = true;
        return;
    }
    releaseHandlers(std::exchange(m_handlers, {}));
}

bool TouchDispatcher::setPriority(TargetedTouchDelegate* delegate, int priority) {
    return setHandlerPriority(delegate, true, priority);
}

bool TouchDispatcher::setPriority(StandardTouchDelegate* delegate, int priority) {
    return setHandlerPriority(delegate, false, priority);
}

bool TouchDispatcher::setHandlerPriority(const void* delegate, bool targeted, int priority) {
    Handler* handler = findHandler(delegate, targeted, false);
    if (!handler) {
        log(kTag, "%s: %s %d", "setPriority", "delegate not registered", priority);
        return false;
    }
    // A running pass keeps the order it started with, so the change shows from the next phase.
    handler->priority = priority;
    return true;
}

std::optional<int> TouchDispatcher::getPriority(const TargetedTouchDelegate* delegate) const {
    if (const Handler* handler = findHandler(delegate, true, false)) return handler->priority;
    return std::nullopt;
}

std::optional<int> TouchDispatcher::getPriority(const StandardTouchDelegate* delegate) const {
    if (const Handler* handler = findHandler(delegate, false, false)) return handler->priority;
    return std::nullopt;
}

// ---- injection ------------------------------------------------------------------------------------

Touch* TouchDispatcher::findTouch(int id) const {
    for (const RefPtr<Touch>& touch : m_touches)
        if (touch->getId() == id) return touch.get();
    return nullptr;
}

bool TouchDispatcher::isDown(const Touch* touch) const {
    return std::any_of(m_touches.begin(), m_touches.end(),
                       [touch](const RefPtr<Touch>& t) { return t.get() == touch; });
}

void TouchDispatcher::handleTouches(TouchPhase phase, const std::vector<RawTouch>& touches) {
    std::vector<int> seen;
    std::vector<RawTouch> reports;
    for (const RawTouch& raw : touches) {
        if (std::find(seen.begin(), seen.end(), raw.id) != seen.end()) {
            log(kTag, "%s: %s %d", phaseName(phase), "repeated touch id dropped", raw.id);
            continue;
        }
        seen.push_back(raw.id);
        reports.push_back(raw);
    }

    if (phase == TouchPhase::Began) {
        // A finger that goes down again without having been lifted: its claimants learn that the
        // old touch is over before the new one starts.
        std::vector<RawTouch> stale;
        for (const RawTouch& raw : reports) {
            if (const Touch* old = findTouch(raw.id)) {
                log(kTag, "%s: %s %d", "began", "touch id still down, cancelling it", raw.id);
                stale.push_back({raw.id, old->getLocationInView().x, old->getLocationInView().y});
            }
        }
        if (!stale.empty()) handleTouches(TouchPhase::Cancelled, stale);
    }

    // A touch that ends or is cancelled during a pass is kept (m_finishedTouches) until the
    // outermost pass is over, so the set below stays valid whatever the callbacks do.
    TouchSet set;
    for (const RawTouch& raw : reports) {
        const Point inView{raw.x, raw.y};
        const Point location = m_viewConverter ? m_viewConverter(inView) : inView;
        Touch* touch = nullptr;
        if (phase == TouchPhase::Began) {
            // Owned here rather than autoreleased: a touch must not depend on when the pool drains.
            auto created = RefPtr<Touch>::adopt(new Touch());
            created->init(raw.id, inView, location);
            touch = created.get();
            m_touches.push_back(std::move(created));
        } else {
            touch = findTouch(raw.id);
            if (!touch) {
                log(kTag, "%s: %s %d", phaseName(phase), "unknown touch id dropped", raw.id);
                continue;
            }
            touch->moveTo(inView, location);
        }
        set.push_back(touch);
    }
    if (set.empty()) return;

    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        auto over = std::stable_partition(m_touches.begin(), m_touches.end(),
                                          [&set](const RefPtr<Touch>& t) { return !contains(set, t.get()); });
        std::move(over, m_touches.end(), std::back_inserter(m_finishedTouches));
        m_touches.erase(over, m_touches.end());
    }

    if (m_dispatchEvents) {
        dispatch(phase, set);
    } else if (m_passDepth == 0) {
        // Nothing delivered, but claims on touches that are over must still go.
        ++m_passDepth;
        endPass();
    }
}

void TouchDispatcher::cancelAllTouches() {
    std::vector<RawTouch> all;
    for (const RefPtr<Touch>& touch : m_touches)
        all.push_back({touch->getId(), touch->getLocationInView().x, touch->getLocationInView().y});
    std::sort(all.begin(), all.end(), [](const RawTouch& a, const RawTouch& b) { return a.id < b.id; });
    if (!all.empty()) handleTouches(TouchPhase::Cancelled, all);
}

// ---- delivery -------------------------------------------------------------------------------------

std::vector<TouchDispatcher::HandlerPtr> TouchDispatcher::snapshot(bool targeted) const {
    std::vector<HandlerPtr> handlers;
    for (const HandlerPtr& handler : m_handlers)
        if (!handler->removed && (targeted ? handler->targeted != nullptr : handler->standard != nullptr))
            handlers.push_back(handler);
    std::sort(handlers.begin(), handlers.end(), [](const HandlerPtr& a, const HandlerPtr& b) {
        return a->priority != b->priority ? a->priority < b->priority : a->sequence < b->sequence;
    });
    return handlers;
}

void TouchDispatcher::dispatch(TouchPhase phase, const TouchSet& touches) {
    // Both orders are taken before anyone is called, so changes made by targeted delegates do not
    // reach the standard ones in this phase either.
    const std::vector<HandlerPtr> targeted = snapshot(true);
    const std::vector<HandlerPtr> standard = snapshot(false);
    Event event;
    TouchSet unswallowed = touches;
    ++m_passDepth;
    dispatchTargeted(targeted, phase, touches, unswallowed, &event);
    dispatchStandard(standard, phase, std::move(unswallowed), &event);
    endPass();
}

void TouchDispatcher::dispatchTargeted(const std::vector<HandlerPtr>& handlers, TouchPhase phase,
                                       const TouchSet& touches, TouchSet& unswallowed, Event* event) {
    const bool ending = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
    for (Touch* touch : touches) {
        for (const HandlerPtr& handler : handlers) {
            if (handler->removed) continue;
            // A callback may have cancelled this touch (by a nested report); it is over for everyone.
            if (!ending && !isDown(touch)) break;
            TargetedTouchDelegate* delegate = handler->targeted;
            if (phase == TouchPhase::Began) {
                if (!delegate->onTouchBegan(touch, event)) continue;
                if (!isDown(touch)) {
                    // Cancelled from inside this very call, before the claim was known: the
                    // claimant still hears that its touch is over, or it would wait for it forever.
                    if (!handler->removed) delegate->onTouchCancelled(touch, event);
                    break;
                }
                if (!contains(handler->claimed, touch)) handler->claimed.push_back(touch);
            } else {
                if (!contains(handler->claimed, touch)) continue;
                switch (phase) {
                case TouchPhase::Moved: delegate->onTouchMoved(touch, event); break;
                case TouchPhase::Ended: delegate->onTouchEnded(touch, event); break;
                case TouchPhase::Cancelled: delegate->onTouchCancelled(touch, event); break;
                case TouchPhase::Began: break;
                }
            }
            // The flag is read after the call: a delegate registered again inside it swallows by its
            // new registration.
            if (handler->swallows) {
                eraseValue(unswallowed, touch);
                break;
            }
        }
    }
}

void TouchDispatcher::dispatchStandard(const std::vector<HandlerPtr>& handlers, TouchPhase phase, TouchSet touches,
                                       Event* event) {
    const bool ending = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
    for (const HandlerPtr& handler : handlers) {
        if (handler->removed) continue;
        if (!ending)
            touches.erase(std::remove_if(touches.begin(), touches.end(),
                                         [this](const Touch* t) { return !isDown(t); }),
                          touches.end());
        if (touches.empty()) return;
        StandardTouchDelegate* delegate = handler->standard;
        switch (phase) {
        case TouchPhase::Began: delegate->onTouchesBegan(touches, event); break;
        case TouchPhase::Moved: delegate->onTouchesMoved(touches, event); break;
        case TouchPhase::Ended: delegate->onTouchesEnded(touches, event); break;
        case TouchPhase::Cancelled: delegate->onTouchesCancelled(touches, event); break;
        }
    }
}

void TouchDispatcher::endPass() {
    if (--m_passDepth > 0) return;
    // Claims on touches that are over go when the outermost pass ends: an outer pass may still be
    // delivering the end of such a touch. Until then the finished touches are kept, so no new touch
    // can take the address of one that is still claimed.
    for (const HandlerPtr& handler : m_handlers)
        handler->claimed.erase(std::remove_if(handler->claimed.begin(), handler->claimed.end(),
                                              [this](const Touch* t) { return !isDown(t); }),
                               handler->claimed.end());
    m_finishedTouches.clear();
    std::vector<HandlerPtr> gone;
    auto keep = std::stable_partition(m_handlers.begin(), m_handlers.end(),
                                      [](const HandlerPtr& h) { return !h->removed; });
    std::move(keep, m_handlers.end(), std::back_inserter(gone));
    m_handlers.erase(keep, m_handlers.end());
    releaseHandlers(std::move(gone));
}

}  // namespace eng
