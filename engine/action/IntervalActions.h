#pragma once
// Actions that take time. Every create() returns an autoreleased action or null (with a log line)
// for bad input; copy() gives a fresh action with the same parameters.
//
// Moves, rotations, scales, fades and tints read their start value from the target when they start,
// so a retained action may be run again from wherever the node is then.
#include <initializer_list>
#include <vector>

#include "engine/action/Action.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace eng {

// --- composition -----------------------------------------------------------------------------

// One after another; an instant action fires at its boundary, in order, even when one update jumps
// over several parts. A stopped sequence runs none of its later parts.
class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... More>
    static Sequence* create(FiniteTimeAction* first, More*... more) {
        return create(std::vector<FiniteTimeAction*>{first, more...});
    }
    ~Sequence() override;
    bool init(const std::vector<FiniteTimeAction*>& actions);

    Sequence* copy() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<FiniteTimeAction*> m_actions;  // retained
    std::vector<double> m_starts;              // start time of each part
    size_t m_current = 0;
    bool m_currentStarted = false;
};

// Side by side; the duration is the longest part's. Instant parts fire on the first step.
class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... More>
    static Spawn* create(FiniteTimeAction* first, More*... more) {
        return create(std::vector<FiniteTimeAction*>{first, more...});
    }
    ~Spawn() override;
    bool init(const std::vector<FiniteTimeAction*>& actions);

    Spawn* copy() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<FiniteTimeAction*> m_actions;  // retained
    std::vector<bool> m_finished;
};

// The inner action `times` times over; it restarts (start hook included) for each run.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    bool init(FiniteTimeAction* action, unsigned times);

    Repeat* copy() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    FiniteTimeAction* getInnerAction() const { return m_inner; }

private:
    FiniteTimeAction* m_inner = nullptr;  // retained
    unsigned m_times = 1;
    unsigned m_completed = 0;
    bool m_innerRunning = false;
};

// Never done. Each time the inner action ends it starts again (start hook included, so a duration
// drawn in the hook is drawn anew), carrying the leftover time into the next run.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    bool init(ActionInterval* action);

    RepeatForever* copy() const override;
    RepeatForever* reverse() const override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    ActionInterval* getInnerAction() const { return m_inner; }

private:
    ActionInterval* m_inner = nullptr;  // retained
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    DelayTime* copy() const override;
    DelayTime* reverse() const override;
    void update(float) override {}
};

// --- movement --------------------------------------------------------------------------------

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Point& position);
    bool init(float duration, const Point& position);
    MoveTo* copy() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Point m_end, m_start, m_delta;
};

// Relative to the position at start.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Point& delta);
    bool init(float duration, const Point& delta);
    MoveBy* copy() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Point m_delta, m_start;
};

// A cubic Bézier from the position at start through controls c1, c2 to end (all absolute).
class BezierTo : public ActionInterval {
public:
    static BezierTo* create(float duration, const Point& control1, const Point& control2, const Point& end);
    bool init(float duration, const Point& control1, const Point& control2, const Point& end);
    BezierTo* copy() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Point m_c1, m_c2, m_end, m_start;
};

// --- rotation --------------------------------------------------------------------------------

// To an absolute angle the short way: the start is reduced mod 360 (keeping its sign), the difference
// folded into (−180, 180]; the end value may differ from the target by a multiple of 360. The
// two-angle form folds each angle on its own.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float angle);
    static RotateTo* create(float duration, float angleX, float angleY);
    bool init(float duration, float angleX, float angleY);
    RotateTo* copy() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_toX = 0, m_toY = 0;
    float m_startX = 0, m_startY = 0, m_diffX = 0, m_diffY = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float delta);
    static RotateBy* create(float duration, float deltaX, float deltaY);
    bool init(float duration, float deltaX, float deltaY);
    RotateBy* copy() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_deltaX = 0, m_deltaY = 0, m_startX = 0, m_startY = 0;
};

// --- scale -----------------------------------------------------------------------------------

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);
    ScaleTo* copy() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_endX = 1, m_endY = 1, m_startX = 1, m_startY = 1;
};

// Multiplies the scale at start.
class ScaleBy : public ActionInterval {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    bool init(float duration, float factorX, float factorY);
    ScaleBy* copy() const override;
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_factorX = 1, m_factorY = 1, m_startX = 1, m_startY = 1;
};

// --- opacity and colour (through the node's virtual setters; no-ops on nodes that do not draw) --

// From the current opacity to the given one.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    FadeTo* copy() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_from = 255, m_to = 255;
};

// 0 → 255 whatever the current opacity.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    bool init(float duration) { return FadeTo::init(duration, 255); }
    FadeIn* copy() const override;
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;
};

// 255 → 0 whatever the current opacity.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    bool init(float duration) { return FadeTo::init(duration, 0); }
    FadeOut* copy() const override;
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    bool init(float duration, const Color3B& color);
    TintTo* copy() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B m_to, m_from;
};

class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    bool init(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    TintBy* copy() const override;
    TintBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    int16_t m_dr = 0, m_dg = 0, m_db = 0;
    Color3B m_from;
};

}  // namespace eng
