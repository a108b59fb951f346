/*
 * Gives each easing curve an action type that supplies ease(), while the shared base does the
 * timing and owns a reference to the inner action. Linear progress enters update(), passes through
 * ease() and goes on to the inner action, which can see values outside 0 to 1 with the back and
 * elastic curves. Fixed curves and the rate and elastic kinds are chosen at compile time, and
 * EaseFunction takes its curve at run time. Copies and reversals build a new wrapper around a
 * copied or reversed inner action, so the two wrappers share no running state.
 */
#pragma once
// Ease actions: wrap an interval action and bend its time with a curve of Easing.h.
//
// EaseBounce is the plain wrapper: it passes time through unchanged (the scroll layer's glide and
// page snap use it). The bouncing curves are EaseBounceIn, EaseBounceOut and EaseBounceInOut.
#include <functional>
#include <vector>

#include "engine/action/Action.h"
#include "engine/action/Easing.h"

namespace eng {

class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    // Retains the action and takes over its duration. It fails only on null, and the create()
    // functions then delete the half-built object.
    bool initWithAction(ActionInterval* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return m_inner; }

    // The eased time.
    virtual float ease(float t) const = 0;

protected:
    // Null only until initWithAction() succeeds; the destructor allows for that, while start, stop
    // and update rely on it being set.
    ActionInterval* m_inner = nullptr;  // retained
};

// One fixed curve.
template <easing::Curve C>
class EaseCurve : public ActionEase {
public:
    static EaseCurve* create(ActionInterval* action) {
        auto* e = new EaseCurve();
        if (!e->initWithAction(action)) {
            // A plain delete is right here because the object has not been handed to the
            // autorelease pool yet.
            delete e;
            return nullptr;
        }
        e->autorelease();
        return e;
    }
    float ease(float t) const override { return easing::apply(C, t); }
    EaseCurve* copy() const override {
        // The inner copy arrives autoreleased and the new wrapper retains it. If the inner action
        // gives no copy, create() fails and the result is null.
        EaseCurve* e = create(m_inner->copy());
        if (e) copyBaseInto(*e);
        return e;
    }
    ActionInterval* reverse() const override;
};

using EaseSineIn = EaseCurve<easing::Curve::SineIn>;
using EaseSineOut = EaseCurve<easing::Curve::SineOut>;
using EaseSineInOut = EaseCurve<easing::Curve::SineInOut>;
using EaseQuadraticActionIn = EaseCurve<easing::Curve::QuadIn>;
using EaseQuadraticActionOut = EaseCurve<easing::Curve::QuadOut>;
using EaseQuadraticActionInOut = EaseCurve<easing::Curve::QuadInOut>;
using EaseCubicActionIn = EaseCurve<easing::Curve::CubicIn>;
using EaseCubicActionOut = EaseCurve<easing::Curve::CubicOut>;
using EaseCubicActionInOut = EaseCurve<easing::Curve::CubicInOut>;
using EaseQuarticActionIn = EaseCurve<easing::Curve::QuartIn>;
using EaseQuarticActionOut = EaseCurve<easing::Curve::QuartOut>;
using EaseQuarticActionInOut = EaseCurve<easing::Curve::QuartInOut>;
using EaseQuinticActionIn = EaseCurve<easing::Curve::QuintIn>;
using EaseQuinticActionOut = EaseCurve<easing::Curve::QuintOut>;
using EaseQuinticActionInOut = EaseCurve<easing::Curve::QuintInOut>;
using EaseExponentialIn = EaseCurve<easing::Curve::ExpoIn>;
using EaseExponentialOut = EaseCurve<easing::Curve::ExpoOut>;
using EaseExponentialInOut = EaseCurve<easing::Curve::ExpoInOut>;
using EaseCircleActionIn = EaseCurve<easing::Curve::CircIn>;
using EaseCircleActionOut = EaseCurve<easing::Curve::CircOut>;
using EaseCircleActionInOut = EaseCurve<easing::Curve::CircInOut>;
using EaseBackIn = EaseCurve<easing::Curve::BackIn>;
using EaseBackOut = EaseCurve<easing::Curve::BackOut>;
using EaseBackInOut = EaseCurve<easing::Curve::BackInOut>;
using EaseBounceIn = EaseCurve<easing::Curve::BounceIn>;
using EaseBounceOut = EaseCurve<easing::Curve::BounceOut>;
using EaseBounceInOut = EaseCurve<easing::Curve::BounceInOut>;
// The plain wrapper (time unchanged).
using EaseBounce = EaseCurve<easing::Curve::Linear>;

// Running backwards needs both the reversed inner action and the partner curve. reversed(C) is a
// template argument, so it must be computable at compile time. An inner action without a reverse
// gives null before create() is reached, which avoids its log line.
template <easing::Curve C>
ActionInterval* EaseCurve<C>::reverse() const {
    ActionInterval* inner = m_inner->reverse();
    return inner ? EaseCurve<easing::reversed(C)>::create(inner) : nullptr;
}

// t^rate (in), t^(1/rate) (out), and the symmetric in-out.
enum class RateKind { In, Out, InOut };
template <RateKind K>
class EaseRate : public ActionEase {
public:
    static EaseRate* create(ActionInterval* action, float rate) {
        auto* e = new EaseRate();
        if (!e->initWithAction(action)) {
            delete e;
            return nullptr;
        }
        e->m_rate = rate;
        e->autorelease();
        return e;
    }
    float getRate() const { return m_rate; }
    // With rate 2 at t = 0.25, In gives 0.0625, Out gives 0.5 and InOut gives 0.5 × 0.5² = 0.125.
    float ease(float t) const override {
        if constexpr (K == RateKind::In) return easing::rateIn(t, m_rate);
        if constexpr (K == RateKind::Out) return easing::rateOut(t, m_rate);
        return easing::rateInOut(t, m_rate);
    }
    EaseRate* copy() const override {
        EaseRate* e = create(m_inner->copy(), m_rate);
        if (e) copyBaseInto(*e);
        return e;
    }
    ActionInterval* reverse() const override {
        ActionInterval* inner = m_inner->reverse();
        if (!inner) return nullptr;
        // In and Out with the same rate are inverse functions of each other, so reversing swaps
        // the kind and keeps the rate. InOut is symmetric about its midpoint and keeps its kind.
        if constexpr (K == RateKind::In) return EaseRate<RateKind::Out>::create(inner, m_rate);
        if constexpr (K == RateKind::Out) return EaseRate<RateKind::In>::create(inner, m_rate);
        return create(inner, m_rate);
    }

private:
    // A rate of 1 leaves time unchanged in all three kinds.
    float m_rate = 1;
};

using EaseIn = EaseRate<RateKind::In>;
using EaseOut = EaseRate<RateKind::Out>;
using EaseInOut = EaseRate<RateKind::InOut>;

// Elastic curves with a period (0.3 by default).
template <RateKind K>
class EaseElastic : public ActionEase {
public:
    // A period of zero or less is stored as given and returned by getPeriod(), but the curve
    // functions replace it with kElasticPeriod.
    static EaseElastic* create(ActionInterval* action, float period = easing::kElasticPeriod) {
        auto* e = new EaseElastic();
        if (!e->initWithAction(action)) {
            delete e;
            return nullptr;
        }
        e->m_period = period;
        e->autorelease();
        return e;
    }
    float getPeriod() const { return m_period; }
    // The result swings past the end values, so the inner action must cope with progress below 0
    // or above 1.
    float ease(float t) const override {
        if constexpr (K == RateKind::In) return easing::elasticIn(t, m_period);
        if constexpr (K == RateKind::Out) return easing::elasticOut(t, m_period);
        return easing::elasticInOut(t, m_period);
    }
    EaseElastic* copy() const override {
        EaseElastic* e = create(m_inner->copy(), m_period);
        if (e) copyBaseInto(*e);
        return e;
    }

private:
    float m_period = easing::kElasticPeriod;
};

using EaseElasticIn = EaseElastic<RateKind::In>;
using EaseElasticOut = EaseElastic<RateKind::Out>;
using EaseElasticInOut = EaseElastic<RateKind::InOut>;

// Any curve: a function of t (it should give 0 at 0 and 1 at 1).
class EaseFunction : public ActionEase {
public:
    using Curve = std::function<float(float)>;
    // Null for an empty curve as well as for a null action. reverse() is not overridden, so it
    // gives null: an arbitrary function has no known partner.
    static EaseFunction* create(ActionInterval* action, Curve curve);
    float ease(float t) const override { return m_curve(t); }
    EaseFunction* copy() const override;

private:
    // Never empty once create() has returned, so ease() calls it without a check. Copies of the
    // action get their own copy of the callable.
    Curve m_curve;
};

// The JSON tween table (Easing.h): the inner action itself for the types that mean none, else an
// ease action with that curve. Null only when action is null.
ActionInterval* easeByTweenType(ActionInterval* action, int tweenType, const std::vector<float>& params = {});

}  // namespace eng
