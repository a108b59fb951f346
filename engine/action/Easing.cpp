/*
 * Turns linear progress from 0 to 1 into eased progress with functions that keep no state. apply()
 * covers the curves without parameters, the rate, elastic and Bézier functions take theirs as
 * arguments, and tween() picks one of them by number. isTweenEased() answers beforehand whether a
 * number selects a curve, so its ranges have to stay in step with tween(). Back and elastic curves
 * leave the 0 to 1 range on the way.
 */
#include "engine/action/Easing.h"

#include <cmath>
#include <numbers>

namespace eng::easing {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float bounceOut(float t) {
    // Four parabolic hops of decreasing height, the last ending at 1.
    constexpr float k = 7.5625f, d = 2.75f;
    // k is d², so the first hop reaches exactly 1 at t = 1/d. Later hops shift t to the middle of
    // the hop and add its lowest height: t = 0.5 becomes about -0.045, giving 0.0156 + 0.75 =
    // 0.766.
    if (t < 1 / d) return k * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return k * t * t + 0.984375f;
}

float powIn(float t, float n) { return std::pow(t, n); }
float powOut(float t, float n) { return 1 - std::pow(1 - t, n); }
float powInOut(float t, float n) {
    return t < 0.5f ? std::pow(2 * t, n) / 2 : 1 - std::pow(2 - 2 * t, n) / 2;
}

}  // namespace

float apply(Curve curve, float t) {
    switch (curve) {
        case Curve::Linear:
            return t;
        case Curve::SineIn:
            return 1 - std::cos(t * kPi / 2);
        case Curve::SineOut:
            return std::sin(t * kPi / 2);
        case Curve::SineInOut:
            return -(std::cos(kPi * t) - 1) / 2;
        case Curve::QuadIn:
            return powIn(t, 2);
        case Curve::QuadOut:
            return powOut(t, 2);
        case Curve::QuadInOut:
            return powInOut(t, 2);
        case Curve::CubicIn:
            return powIn(t, 3);
        case Curve::CubicOut:
            return powOut(t, 3);
        case Curve::CubicInOut:
            return powInOut(t, 3);
        case Curve::QuartIn:
            return powIn(t, 4);
        case Curve::QuartOut:
            return powOut(t, 4);
        case Curve::QuartInOut:
            return powInOut(t, 4);
        case Curve::QuintIn:
            return powIn(t, 5);
        case Curve::QuintOut:
            return powOut(t, 5);
        case Curve::QuintInOut:
            return powInOut(t, 5);
        case Curve::ExpoIn:
            // The formula alone would start at 2^-10, about 0.001, so the start is pinned to 0;
            // ExpoOut pins its end for the same reason.
            return t <= 0 ? 0 : std::pow(2.f, 10 * (t - 1));
        case Curve::ExpoOut:
            return t >= 1 ? 1 : 1 - std::pow(2.f, -10 * t);
        case Curve::ExpoInOut:
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            return t < 0.5f ? std::pow(2.f, 20 * t - 10) / 2 : (2 - std::pow(2.f, -20 * t + 10)) / 2;
        case Curve::CircIn:
            // fmax keeps the root's argument from going negative, and the result from becoming
            // NaN, if t lies slightly above 1.
            return 1 - std::sqrt(std::fmax(0.f, 1 - t * t));
        case Curve::CircOut:
            return std::sqrt(std::fmax(0.f, 1 - (t - 1) * (t - 1)));
        case Curve::CircInOut:
            return t < 0.5f ? (1 - std::sqrt(std::fmax(0.f, 1 - 4 * t * t))) / 2
                            : (std::sqrt(std::fmax(0.f, 1 - (2 - 2 * t) * (2 - 2 * t))) + 1) / 2;
        case Curve::BackIn: {
            const float s = kBackOvershoot;
            // Negative until t = s / (s + 1), which is the pull back before the move, and exactly
            // 1 at t = 1.
            return t * t * ((s + 1) * t - s);
        }
        case Curve::BackOut: {
            const float s = kBackOvershoot, u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case Curve::BackInOut: {
            const float s = kBackOvershoot * 1.525f;
            if (t < 0.5f) {
                const float u = 2 * t;
                return u * u * ((s + 1) * u - s) / 2;
            }
            const float u = 2 * t - 2;
            return (u * u * ((s + 1) * u + s) + 2) / 2;
        }
        case Curve::BounceIn:
            // BounceOut turned round in both time and value, so the small hops come first.
            return 1 - bounceOut(1 - t);
        case Curve::BounceOut:
            return bounceOut(t);
        case Curve::BounceInOut:
            return t < 0.5f ? (1 - bounceOut(1 - 2 * t)) / 2 : (1 + bounceOut(2 * t - 1)) / 2;
    }
    return t;
}

float rateIn(float t, float rate) { return std::pow(t, rate); }

// A zero rate would divide by zero; returning 1 puts the action at its end state at once.
float rateOut(float t, float rate) { return rate == 0 ? 1.f : std::pow(t, 1 / rate); }

float rateInOut(float t, float rate) {
    const float u = t * 2;
    return u < 1 ? 0.5f * std::pow(u, rate) : 1 - 0.5f * std::pow(2 - u, rate);
}

float elasticIn(float t, float period) {
    // The decaying wave does not quite reach 0 at the far end, so both ends are returned exactly.
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    // Shifting by a quarter period puts the sine at -1 when t = 1, so the curve arrives at 1
    // without a jump. The fallback period prevents a division by zero.
    const float p = period > 0 ? period : kElasticPeriod, s = p / 4, u = t - 1;
    return -std::pow(2.f, 10 * u) * std::sin((u - s) * 2 * kPi / p);
}

float elasticOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    const float p = period > 0 ? period : kElasticPeriod, s = p / 4;
    // With a period of 0.3, t = 0.15 gives 2^-1.5 × 1 + 1, about 1.35, so it overshoots by a
    // third.
    return std::pow(2.f, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
}

float elasticInOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    const float p = period > 0 ? period : kElasticPeriod, s = p / 4, u = 2 * t - 1;
    // At u = 0 the wave is -1, and both branches below give 0.5, so the halves join smoothly in
    // value.
    const float wave = std::sin((u - s) * 2 * kPi / p);
    return u < 0 ? -0.5f * std::pow(2.f, 10 * u) * wave : 0.5f * std::pow(2.f, -10 * u) * wave + 1;
}

// One-dimensional cubic Bézier with t used directly as the curve parameter. It starts at p0 and
// ends at p3; points 0, 0, 1, 1 give 0.156 at t = 0.25.
float timeBezier(float t, float p0, float p1, float p2, float p3) {
    const float u = 1 - t;
    return u * u * u * p0 + 3 * t * u * u * p1 + 3 * t * t * u * p2 + t * t * t * p3;
}

// Type 0, unknown numbers, and type -1 without exactly eight values count as not eased, and
// easeByTweenType() then adds no wrapper.
bool isTweenEased(int tweenType, const std::vector<float>& params) {
    if (tweenType == -1) return params.size() == 8;
    return tweenType >= 1 && tweenType <= 27;
}

float tween(int tweenType, float t, const std::vector<float>& params) {
    // Indexed by tween type 0–21.
    // clang-format off
    static constexpr Curve kTable[] = {
        Curve::Linear,
        Curve::SineIn,  Curve::SineOut,  Curve::SineInOut,   // 1–3
        Curve::QuadIn,  Curve::QuadOut,  Curve::QuadInOut,   // 4–6
        Curve::CubicIn, Curve::CubicOut, Curve::CubicInOut,  // 7–9
        Curve::QuartIn, Curve::QuartOut, Curve::QuartInOut,  // 10–12
        Curve::QuintIn, Curve::QuintOut, Curve::QuintInOut,  // 13–15
        Curve::ExpoIn,  Curve::ExpoOut,  Curve::ExpoInOut,   // 16–18
        Curve::CircIn,  Curve::CircOut,  Curve::CircInOut,   // 19–21
    };
    // clang-format on
    if (tweenType == -1) {
        // tween() can be called without asking isTweenEased() first, so the size is checked again
        // before indexing.
        if (params.size() != 8) return t;
        return timeBezier(t, params[2], params[3], params[4], params[5]);
    }
    if (tweenType >= 0 && tweenType <= 21) return apply(kTable[tweenType], t);
    switch (tweenType) {
        case 22:
            return elasticIn(t);
        case 23:
            return apply(Curve::BackOut, t);
        case 24:
            return apply(Curve::BackInOut, t);
        case 25:
            return apply(Curve::BounceIn, t);
        case 26:
            return apply(Curve::BounceOut, t);
        case 27:
            return apply(Curve::BounceInOut, t);
        // Numbers below -1 or above 27 end here and leave time linear, in agreement with
        // isTweenEased().
        default:
            return t;
    }
}

}  // namespace eng::easing
