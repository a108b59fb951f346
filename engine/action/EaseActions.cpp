/*
 * Runs an inner interval action with its time bent by ease(), and builds such wrappers from a
 * callable or a tween number. Only the wrapper is stepped and keeps time; the inner action just
 * receives update() calls. Its start and stop therefore have to be passed on here.
 */
#include "engine/action/EaseActions.h"

#include "engine/base/Log.h"

namespace eng {

ActionEase::~ActionEase() {
    if (m_inner) m_inner->release();
}

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) {
        log("Action", "ActionEase: %s", "null action");
        return false;
    }
    action->retain();
    m_inner = action;
    return initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
    // The inner start may set a new duration, so it is read again before the first step.
    m_duration = m_inner->getDuration();
}

void ActionEase::stop() {
    m_inner->stop();
    ActionInterval::stop();
}

// At the end the curve is bypassed, so the inner action receives exactly 1 whatever the curve's
// rounding.
void ActionEase::update(float t) { m_inner->update(t >= 1 ? 1.f : ease(t)); }

EaseFunction* EaseFunction::create(ActionInterval* action, Curve curve) {
    if (!curve) {
        log("Action", "EaseFunction: %s", "empty curve");
        return nullptr;
    }
    auto* e = new EaseFunction();
    if (!e->initWithAction(action)) {
        delete e;
        return nullptr;
    }
    e->m_curve = std::move(curve);
    e->autorelease();
    return e;
}

EaseFunction* EaseFunction::copy() const {
    EaseFunction* e = create(m_inner->copy(), m_curve);
    if (e) copyBaseInto(*e);
    return e;
}

ActionInterval* easeByTweenType(ActionInterval* action, int tweenType, const std::vector<float>& params) {
    if (!action) {
        log("Action", "easeByTweenType: %s", "null action");
        return nullptr;
    }
    // The action comes back unwrapped here, so callers cannot count on getting an ActionEase.
    if (!easing::isTweenEased(tweenType, params)) return action;
    return EaseFunction::create(action,
                                [tweenType, params](float t) { return easing::tween(tweenType, t, params); });
}

}  // namespace eng
