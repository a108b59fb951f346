#pragma once
// Easing curves on time: each maps t in [0, 1] to an eased t with f(0) = 0 and f(1) = 1 (back and
// elastic overshoot in between). The ease actions and the JSON tween table use them.
#include <vector>

namespace eng::easing {

enum class Curve {
    Linear,
    SineIn,
    SineOut,
    SineInOut,
    QuadIn,
    QuadOut,
    QuadInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
    QuartIn,
    QuartOut,
    QuartInOut,
    QuintIn,
    QuintOut,
    QuintInOut,
    ExpoIn,
    ExpoOut,
    ExpoInOut,
    CircIn,
    CircOut,
    CircInOut,
    BackIn,
    BackOut,
    BackInOut,
    BounceIn,
    BounceOut,
    BounceInOut,
};

// The overshoot of the back curves.
inline constexpr float kBackOvershoot = 1.70158f;
// The period of the elastic curves when none is given.
inline constexpr float kElasticPeriod = 0.3f;

float apply(Curve curve, float t);
// The curve that plays this one backwards in time (in ↔ out; in-out and linear stay).
constexpr Curve reversed(Curve curve) {
    switch (curve) {
        case Curve::SineIn:
            return Curve::SineOut;
        case Curve::SineOut:
            return Curve::SineIn;
        case Curve::QuadIn:
            return Curve::QuadOut;
        case Curve::QuadOut:
            return Curve::QuadIn;
        case Curve::CubicIn:
            return Curve::CubicOut;
        case Curve::CubicOut:
            return Curve::CubicIn;
        case Curve::QuartIn:
            return Curve::QuartOut;
        case Curve::QuartOut:
            return Curve::QuartIn;
        case Curve::QuintIn:
            return Curve::QuintOut;
        case Curve::QuintOut:
            return Curve::QuintIn;
        case Curve::ExpoIn:
            return Curve::ExpoOut;
        case Curve::ExpoOut:
            return Curve::ExpoIn;
        case Curve::CircIn:
            return Curve::CircOut;
        case Curve::CircOut:
            return Curve::CircIn;
        case Curve::BackIn:
            return Curve::BackOut;
        case Curve::BackOut:
            return Curve::BackIn;
        case Curve::BounceIn:
            return Curve::BounceOut;
        case Curve::BounceOut:
            return Curve::BounceIn;
        default:
            return curve;
    }
}

// t^rate, t^(1/rate), and the symmetric in-out of t^rate.
float rateIn(float t, float rate);
float rateOut(float t, float rate);
float rateInOut(float t, float rate);

float elasticIn(float t, float period = kElasticPeriod);
float elasticOut(float t, float period = kElasticPeriod);
float elasticInOut(float t, float period = kElasticPeriod);

// A cubic Bézier on time: (1−t)³·p0 + 3t(1−t)²·p1 + 3t²(1−t)·p2 + t³·p3.
float timeBezier(float t, float p0, float p1, float p2, float p3);

// The JSON tween table: 0 none; 1–3 sine in/out/in-out; 4–6 quadratic; 7–9 cubic; 10–12 quartic;
// 13–15 quintic; 16–18 exponential; 19–21 circle; 22 elastic in (default period); 23 back out;
// 24 back in-out; 25–27 bounce in/out/in-out; −1 the Bézier on time with params[2..5] when exactly
// 8 parameters are given. Anything else is none (t unchanged).
float tween(int tweenType, float t, const std::vector<float>& params = {});
// False for the types the table treats as none.
bool isTweenEased(int tweenType, const std::vector<float>& params = {});

}  // namespace eng::easing
