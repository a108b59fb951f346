/*
 * Runs actions that take time: some change a node's position, rotation, scale, opacity or colour,
 * and others drive further actions in order, together or repeatedly. The property actions read the
 * node's state in startWithTarget and compute every later value from it, so a start must come
 * before update. Sequence, Spawn and Repeat turn their own fraction into a time, give each part
 * its local fraction, and finish a part with update(1) and then stop. RepeatForever steps its
 * inner action directly instead. Containers retain their parts and compare m_runId after running
 * them, because a callback inside a part may stop or restart the container.
 */
#include "engine/action/IntervalActions.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace eng {

namespace {

// Called before anything is retained, so a refused list leaves the container holding no parts. An
// empty list passes and gives a container of zero duration.
bool checkParts(const std::vector<FiniteTimeAction*>& actions, const char* who) {
    for (const FiniteTimeAction* a : actions) {
        if (!a) {
            log("Action", "%s: %s", who, "null part");
            return false;
        }
    }
    return true;
}

// Makes a deep copy, since parts carry running state and two containers must not drive the same
// ones. The returned list owns nothing; the init that receives it retains the parts. A part whose
// copy is null is caught there by checkParts.
std::vector<FiniteTimeAction*> copies(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> out;
    out.reserve(actions.size());
    for (const FiniteTimeAction* a : actions) out.push_back(a->copy());
    return out;
}

// Degrees reduced into (−180, 180].
float foldAngle(float degrees) {
    // fmod keeps the sign of its argument, so both ends need correcting: 270 becomes −90, −270
    // becomes 90, and −180 becomes 180.
    float d = std::fmod(degrees, 360.f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

// Rounds first and then clamps, because an overshooting ease can push a channel out of range.
// Without the clamp 280 would wrap to 24 in the cast; with it the result is 255.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

// --- Sequence --------------------------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Sequence>(actions);
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : m_actions) a->release();
}

// m_starts[i] is the sum of the durations before part i: parts of 1, 0.5 and 2 seconds start at 0,
// 1 and 1.5, with a total of 3.5. The sum is kept in double so that long lists do not gather float
// error.
bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    if (!checkParts(actions, "Sequence")) return false;
    double total = 0;
    for (FiniteTimeAction* a : actions) {
        a->retain();
        m_actions.push_back(a);
        m_starts.push_back(total);
        total += static_cast<double>(a->getDuration());
    }
    return initWithDuration(static_cast<float>(total));
}

Sequence* Sequence::copy() const {
    Sequence* s = create(copies(m_actions));
    if (s) copyBaseInto(*s);
    return s;
}

// Reverses each part and also their order, so the last move is undone first. One part without a
// reverse makes the whole result null.
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> parts;
    for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        if (!r) return nullptr;
        parts.push_back(r);
    }
    return create(parts);
}

void Sequence::startWithTarget(Node* target) {
    // Durations may change in start hooks (a random delay), so the part start times are re-added.
    ActionInterval::startWithTarget(target);
    // No part is started here. update starts each one when its turn comes, so that a MoveTo, for
    // example, reads the position the part before it has left.
    m_current = 0;
    m_currentStarted = false;
}

// Only the current part can be running: earlier ones were stopped in update when they finished,
// and later ones have not been started. Clearing the flag also tells an update still on the stack
// that its part is already stopped.
void Sequence::stop() {
    if (m_current < m_actions.size() && m_currentStarted) m_actions[m_current]->stop();
    m_currentStarted = false;
    ActionInterval::stop();
}

// Walks forward from the current part, finishing every part the time has passed, so one long step
// can run several. With parts of 1 and 2 seconds and t = 0.5, now is 1.5: the first part gets 1
// and is stopped, the second is started and gets (1.5 − 1) / 2 = 0.25. m_current never moves back,
// so an ease that returns to an earlier time does not replay finished parts.
void Sequence::update(float t) {
    Node* target = m_target;
    // Remembered so that a stop or restart made by a callback shows up as a changed m_runId.
    const uint32_t run = m_runId;
    const double now = static_cast<double>(t) * static_cast<double>(m_duration);
    while (m_current < m_actions.size()) {
        FiniteTimeAction* part = m_actions[m_current];
        if (!m_currentStarted) {
            part->startWithTarget(target);
            m_currentStarted = true;
            // A start hook may have changed the part's duration: later parts shift with it.
            double start = m_starts[m_current] + static_cast<double>(part->getDuration());
            // At this point start holds the end of the current part, which is where the next one
            // begins. The loop adds the remaining durations again from there, and the total
            // becomes the new length of the sequence.
            double total = start;
            for (size_t i = m_current + 1; i < m_actions.size(); ++i) {
                m_starts[i] = total;
                total += static_cast<double>(m_actions[i]->getDuration());
            }
            if (std::fabs(total - static_cast<double>(m_duration)) > 1e-9)
                m_duration = static_cast<float>(total);
        }
        const double start = m_starts[m_current];
        const double d = static_cast<double>(part->getDuration());
        const bool last = m_current + 1 == m_actions.size();
        // The small tolerance absorbs rounding in t times duration, which could otherwise leave a
        // part just short of its end. The last part also finishes on t >= 1 alone, so the sequence
        // cannot end with it still open.
        const bool finished = (last && t >= 1) || now + 1e-6 >= start + d;
        if (!finished) {
            // The clamp keeps the part within 0 to 1 even when an ease takes the time before its
            // start, and the test on d avoids a division by zero.
            part->update(d > 0 ? static_cast<float>(std::clamp((now - start) / d, 0.0, 1.0)) : 1.f);
            return;
        }
        // Held until the release below, so that a callback dropping other references to the part
        // does not free it during its own update.
        part->retain();
        part->update(1);
        // A part's callback may have stopped this sequence (or removed its target).
        const bool stopped = m_runId != run;
        // If the callback stopped or restarted the sequence, m_currentStarted is already false.
        // Stopping the part again or advancing m_current would then damage the new state, so both
        // are skipped.
        if (m_currentStarted && m_current < m_actions.size() && m_actions[m_current] == part) {
            part->stop();
            m_currentStarted = false;
            ++m_current;
        }
        part->release();
        if (stopped) return;
    }
}

// --- Spawn -----------------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Spawn>(actions);
}

Spawn::~Spawn() {
    for (FiniteTimeAction* a : m_actions) a->release();
}

// The length is that of the longest part, and m_finished gets one flag for each part.
bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    if (!checkParts(actions, "Spawn")) return false;
    float longest = 0;
    for (FiniteTimeAction* a : actions) {
        a->retain();
        m_actions.push_back(a);
        longest = std::max(longest, a->getDuration());
    }
    m_finished.assign(m_actions.size(), false);
    return initWithDuration(longest);
}

Spawn* Spawn::copy() const {
    Spawn* s = create(copies(m_actions));
    if (s) copyBaseInto(*s);
    return s;
}

// The parts keep their order, since they all begin together anyway. A shorter part therefore also
// runs at the beginning of the reverse, not at its end.
Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> parts;
    for (const FiniteTimeAction* a : m_actions) {
        FiniteTimeAction* r = a->reverse();
        if (!r) return nullptr;
        parts.push_back(r);
    }
    return create(parts);
}

// Starts all parts at once. The longest duration is measured again after each start, because a
// start hook may change it.
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_finished.assign(m_actions.size(), false);
    float longest = 0;
    for (FiniteTimeAction* a : m_actions) {
        a->startWithTarget(target);
        longest = std::max(longest, a->getDuration());
    }
    m_duration = longest;
}

// Stops the parts still open and marks them, so a second call does not stop them again.
void Spawn::stop() {
    for (size_t i = 0; i < m_actions.size(); ++i) {
        if (!m_finished[i]) m_actions[i]->stop();
        m_finished[i] = true;
    }
    ActionInterval::stop();
}

// Each part gets the elapsed time relative to its own length. With parts of 1 and 4 seconds and t
// = 0.5, now is 2: the first part is finished with 1 and the second gets 0.5. Finished parts are
// skipped from then on, even if an ease brings t back down.
void Spawn::update(float t) {
    const uint32_t run = m_runId;
    const double now = static_cast<double>(t) * static_cast<double>(m_duration);
    for (size_t i = 0; i < m_actions.size(); ++i) {
        if (m_finished[i]) continue;
        FiniteTimeAction* part = m_actions[i];
        const double d = static_cast<double>(part->getDuration());
        // The test for zero length also protects the division in the next statement, and t >= 1
        // closes every part whatever the rounding.
        const bool finished = t >= 1 || d <= 0 || now + 1e-6 >= d;
        part->update(finished ? 1.f : static_cast<float>(now / d));
        // Must come before m_finished is written: after a restart the flags belong to the new run,
        // and after a stop the part has already been stopped.
        if (m_runId != run) return;  // stopped or restarted by a callback
        if (finished) {
            // Marked before the part is stopped, so that a stop() of the spawn made from inside
            // that call does not stop the part twice.
            m_finished[i] = true;
            part->stop();
        }
    }
}

// --- Repeat ----------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return createAutoreleased<Repeat>(action, times);
}

Repeat::~Repeat() {
    if (m_inner) m_inner->release();
}

// Zero times is accepted and gives a zero duration; the inner action is then neither started nor
// updated.
bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        log("Action", "Repeat: %s", "null action");
        return false;
    }
    action->retain();
    m_inner = action;
    m_times = times;
    return initWithDuration(action->getDuration() * static_cast<float>(times));
}

Repeat* Repeat::copy() const {
    Repeat* r = create(m_inner->copy(), m_times);
    if (r) copyBaseInto(*r);
    return r;
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = m_inner->reverse();
    return r ? create(r, m_times) : nullptr;
}

// The duration is worked out after the inner start, because that start may change the inner
// length.
void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_completed = 0;
    m_innerRunning = false;
    if (m_times > 0) {
        m_inner->startWithTarget(target);
        m_innerRunning = true;
        m_duration = m_inner->getDuration() * static_cast<float>(m_times);
    }
}

// The inner action is stopped only while a run is open. After the last run update has already
// stopped it, and with zero times it was never started.
void Repeat::stop() {
    if (m_innerRunning) m_inner->stop();
    m_innerRunning = false;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (m_times == 0) return;
    Node* target = m_target;
    const uint32_t run = m_runId;
    const double d = static_cast<double>(m_inner->getDuration());
    const double now = static_cast<double>(t) * static_cast<double>(m_duration);
    // Finish every run the time has passed, then place the current one.
    while (m_completed < m_times) {
        const double runEnd = d * static_cast<double>(m_completed + 1);
        // At t >= 1 all remaining runs are finished regardless of rounding. An inner action of
        // zero length completes all its runs in a single call, and this test keeps d = 0 away from
        // the division below.
        const bool runDone = t >= 1 ? true : (d <= 0 || now + 1e-6 >= runEnd);
        if (!runDone) {
            const double local = (now - d * static_cast<double>(m_completed)) / d;
            m_inner->update(static_cast<float>(std::clamp(local, 0.0, 1.0)));
            return;
        }
        m_inner->update(1);
        // A callback that stopped or restarted the repeat has changed the counters and the inner
        // state, so nothing more may be touched here.
        if (m_runId != run) return;
        m_inner->stop();
        m_innerRunning = false;
        ++m_completed;
        // After the last run the inner action is not started again, which leaves m_innerRunning
        // false for stop().
        if (m_completed < m_times) {
            m_inner->startWithTarget(target);
            m_innerRunning = true;
        }
    }
}

// --- RepeatForever ---------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return createAutoreleased<RepeatForever>(action);
}

RepeatForever::~RepeatForever() {
    if (m_inner) m_inner->release();
}

bool RepeatForever::init(ActionInterval* action) {
    if (!action) {
        log("Action", "RepeatForever: %s", "null action");
        return false;
    }
    action->retain();
    m_inner = action;
    // The zero is only a placeholder, because step is overridden here and goes by the inner
    // action's duration.
    return initWithDuration(0);
}

RepeatForever* RepeatForever::copy() const {
    RepeatForever* r = create(m_inner->copy());
    if (r) copyBaseInto(*r);
    return r;
}

// Null when the inner action has no reverse.
RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = m_inner->reverse();
    return r ? create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void RepeatForever::stop() {
    m_inner->stop();
    ActionInterval::stop();
}

// Steps the inner action and restarts it whenever it is done, passing on the time that was left
// over so that the rhythm does not drift. If an inner action of 0.4 seconds stands at 1.0, it is
// restarted and stepped by 0.6. The loop ends when a callback stops this action, and after 1000
// restarts at the latest.
void RepeatForever::step(float dt) {
    Node* target = m_target;
    const uint32_t run = m_runId;
    m_inner->step(dt);
    // A long step may cover several runs; a run of zero length counts once per step.
    for (int runs = 0; runs < 1000 && m_runId == run && m_inner->isDone(); ++runs) {
        // Taken before the stop and restart, while the elapsed time still belongs to the finished
        // run.
        const double leftover = m_inner->getElapsed() - static_cast<double>(m_inner->getDuration());
        m_inner->stop();
        m_inner->startWithTarget(target);
        // An action of zero length would be done again at once, and carrying the leftover on would
        // spin until the loop limit. One fresh run is enough for this step.
        if (m_inner->getDuration() <= 0) {
            m_inner->step(0);
            break;
        }
        m_inner->step(static_cast<float>(std::max(leftover, 0.0)));
    }
}

// --- DelayTime -------------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) { return createAutoreleased<DelayTime>(duration); }

DelayTime* DelayTime::copy() const {
    DelayTime* d = create(m_duration);
    if (d) copyBaseInto(*d);
    return d;
}

// A wait is the same in both directions, so the reverse has the same length.
DelayTime* DelayTime::reverse() const { return create(m_duration); }

// --- MoveTo / MoveBy -------------------------------------------------------------------------

MoveTo* MoveTo::create(float duration, const Point& position) {
    return createAutoreleased<MoveTo>(duration, position);
}

bool MoveTo::init(float duration, const Point& position) {
    m_end = position;
    return initWithDuration(duration);
}

MoveTo* MoveTo::copy() const {
    MoveTo* m = create(m_duration, m_end);
    copyBaseInto(*m);
    return m;
}

// The distance is measured at the start and not in init, so the same action can run again from
// wherever the node then stands.
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
    m_delta = m_end - m_start;
}

void MoveTo::update(float t) {
    // At exactly 1 the stored end is used, because start plus delta can miss it by a rounding
    // error.
    if (m_target)
        m_target->setPosition(t == 1 ? m_end : m_start + m_delta * t);  // eases may overshoot past 1
}

MoveBy* MoveBy::create(float duration, const Point& delta) {
    return createAutoreleased<MoveBy>(duration, delta);
}

bool MoveBy::init(float duration, const Point& delta) {
    m_delta = delta;
    return initWithDuration(duration);
}

MoveBy* MoveBy::copy() const {
    MoveBy* m = create(m_duration, m_delta);
    copyBaseInto(*m);
    return m;
}

MoveBy* MoveBy::reverse() const { return create(m_duration, -m_delta); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

// The position is always computed from the start position, not added to the current one. Moves
// made by others during the run are therefore overwritten, and two of these running together on
// one node do not add up.
void MoveBy::update(float t) {
    if (m_target) m_target->setPosition(m_start + m_delta * t);
}

// --- BezierTo --------------------------------------------------------------------------------

BezierTo* BezierTo::create(float duration, const Point& control1, const Point& control2, const Point& end) {
    return createAutoreleased<BezierTo>(duration, control1, control2, end);
}

// Both control points and the end are positions in the same space as the node's position, not
// offsets from the start.
bool BezierTo::init(float duration, const Point& control1, const Point& control2, const Point& end) {
    m_c1 = control1;
    m_c2 = control2;
    m_end = end;
    return initWithDuration(duration);
}

BezierTo* BezierTo::copy() const {
    BezierTo* b = create(m_duration, m_c1, m_c2, m_end);
    copyBaseInto(*b);
    return b;
}

void BezierTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

void BezierTo::update(float t) {
    if (!m_target) return;
    if (t == 1) {
        m_target->setPosition(m_end);
        return;
    }
    const float u = 1 - t;
    // The cubic Bézier weights, which add up to 1. At t = 0.5 they are 0.125, 0.375, 0.375 and
    // 0.125.
    const float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    m_target->setPosition(m_start * w0 + m_c1 * w1 + m_c2 * w2 + m_end * w3);
}

// --- RotateTo / RotateBy ---------------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float angle) {
    return createAutoreleased<RotateTo>(duration, angle, angle);
}

RotateTo* RotateTo::create(float duration, float angleX, float angleY) {
    return createAutoreleased<RotateTo>(duration, angleX, angleY);
}

bool RotateTo::init(float duration, float angleX, float angleY) {
    m_toX = angleX;
    m_toY = angleY;
    return initWithDuration(duration);
}

RotateTo* RotateTo::copy() const {
    RotateTo* r = create(m_duration, m_toX, m_toY);
    copyBaseInto(*r);
    return r;
}

// Folding the difference makes each axis turn the shorter way. From 350 to 10 the raw difference
// is −340, which folds to 20, so the node turns forward and ends at 370, the same direction as 10.
// The final value may thus differ from the given angle by full turns.
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = std::fmod(target->getRotationX(), 360.f);
    m_startY = std::fmod(target->getRotationY(), 360.f);
    m_diffX = foldAngle(m_toX - m_startX);
    m_diffY = foldAngle(m_toY - m_startY);
}

void RotateTo::update(float t) {
    if (!m_target) return;
    m_target->setRotationX(m_startX + m_diffX * t);
    m_target->setRotationY(m_startY + m_diffY * t);
}

RotateBy* RotateBy::create(float duration, float delta) {
    return createAutoreleased<RotateBy>(duration, delta, delta);
}

RotateBy* RotateBy::create(float duration, float deltaX, float deltaY) {
    return createAutoreleased<RotateBy>(duration, deltaX, deltaY);
}

bool RotateBy::init(float duration, float deltaX, float deltaY) {
    m_deltaX = deltaX;
    m_deltaY = deltaY;
    return initWithDuration(duration);
}

RotateBy* RotateBy::copy() const {
    RotateBy* r = create(m_duration, m_deltaX, m_deltaY);
    copyBaseInto(*r);
    return r;
}

RotateBy* RotateBy::reverse() const { return create(m_duration, -m_deltaX, -m_deltaY); }

// Unlike RotateTo, nothing is folded here, so a delta of 720 really makes two full turns.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getRotationX();
    m_startY = target->getRotationY();
}

void RotateBy::update(float t) {
    if (!m_target) return;
    m_target->setRotationX(m_startX + m_deltaX * t);
    m_target->setRotationY(m_startY + m_deltaY * t);
}

// --- ScaleTo / ScaleBy -----------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) {
    return createAutoreleased<ScaleTo>(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    m_endX = scaleX;
    m_endY = scaleY;
    return initWithDuration(duration);
}

ScaleTo* ScaleTo::copy() const {
    ScaleTo* s = create(m_duration, m_endX, m_endY);
    copyBaseInto(*s);
    return s;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

// Interpolates linearly between the scale read at the start and the target scale, each axis on its
// own.
void ScaleTo::update(float t) {
    if (!m_target) return;
    m_target->setScaleX(m_startX + (m_endX - m_startX) * t);
    m_target->setScaleY(m_startY + (m_endY - m_startY) * t);
}

ScaleBy* ScaleBy::create(float duration, float factor) {
    return createAutoreleased<ScaleBy>(duration, factor, factor);
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    return createAutoreleased<ScaleBy>(duration, factorX, factorY);
}

bool ScaleBy::init(float duration, float factorX, float factorY) {
    m_factorX = factorX;
    m_factorY = factorY;
    return initWithDuration(duration);
}

ScaleBy* ScaleBy::copy() const {
    ScaleBy* s = create(m_duration, m_factorX, m_factorY);
    copyBaseInto(*s);
    return s;
}

// A factor of zero has no inverse, so the result is null, and a container reversing this action
// then returns null too.
ScaleBy* ScaleBy::reverse() const {
    if (m_factorX == 0 || m_factorY == 0) return nullptr;
    return create(m_duration, 1 / m_factorX, 1 / m_factorY);
}

void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

// The factor itself grows from 1 to its full value and multiplies the start scale. With a start of
// 1.5 and a factor of 2, t = 0.5 gives 1.5 × 1.5 = 2.25 and t = 1 gives 3.
void ScaleBy::update(float t) {
    if (!m_target) return;
    m_target->setScaleX(m_startX * (1 + (m_factorX - 1) * t));
    m_target->setScaleY(m_startY * (1 + (m_factorY - 1) * t));
}

// --- fades -----------------------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return createAutoreleased<FadeTo>(duration, opacity);
}

bool FadeTo::init(float duration, uint8_t opacity) {
    m_to = opacity;
    return initWithDuration(duration);
}

FadeTo* FadeTo::copy() const {
    FadeTo* f = create(m_duration, static_cast<uint8_t>(m_to));
    copyBaseInto(*f);
    return f;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getOpacity();
}

// From 255 to 55, t = 0.25 gives 205. toByte holds the result in range when an ease overshoots.
void FadeTo::update(float t) {
    if (m_target) m_target->setOpacity(toByte(m_from + (m_to - m_from) * t));
}

FadeIn* FadeIn::create(float duration) { return createAutoreleased<FadeIn>(duration); }

FadeIn* FadeIn::copy() const {
    FadeIn* f = create(m_duration);
    copyBaseInto(*f);
    return f;
}

ActionInterval* FadeIn::reverse() const { return FadeOut::create(m_duration); }

// The base start stores the current opacity in m_from, so zero must be written after it. The fade
// therefore begins fully transparent, whatever the node showed before.
void FadeIn::startWithTarget(Node* target) {
    FadeTo::startWithTarget(target);
    m_from = 0;
}

FadeOut* FadeOut::create(float duration) { return createAutoreleased<FadeOut>(duration); }

FadeOut* FadeOut::copy() const {
    FadeOut* f = create(m_duration);
    copyBaseInto(*f);
    return f;
}

ActionInterval* FadeOut::reverse() const { return FadeIn::create(m_duration); }

// As in FadeIn, the base value is replaced after the start, here by full opacity, so a
// half-transparent node jumps to 255 first.
void FadeOut::startWithTarget(Node* target) {
    FadeTo::startWithTarget(target);
    m_from = 255;
}

// --- tints -----------------------------------------------------------------------------------

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    return createAutoreleased<TintTo>(duration, Color3B{red, green, blue});
}

bool TintTo::init(float duration, const Color3B& color) {
    m_to = color;
    return initWithDuration(duration);
}

TintTo* TintTo::copy() const {
    TintTo* c = create(m_duration, m_to.r, m_to.g, m_to.b);
    copyBaseInto(*c);
    return c;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getColor();
}

void TintTo::update(float t) {
    if (!m_target) return;
    // Works in float because the difference of two channels may be negative; from 200 to 100, t =
    // 0.5 gives 150.
    auto mix = [t](uint8_t a, uint8_t b) {
        return toByte(static_cast<float>(a) + (static_cast<float>(b) - a) * t);
    };
    m_target->setColor(Color3B{mix(m_from.r, m_to.r), mix(m_from.g, m_to.g), mix(m_from.b, m_to.b)});
}

TintBy* TintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    return createAutoreleased<TintBy>(duration, deltaRed, deltaGreen, deltaBlue);
}

bool TintBy::init(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    m_dr = deltaRed;
    m_dg = deltaGreen;
    m_db = deltaBlue;
    return initWithDuration(duration);
}

TintBy* TintBy::copy() const {
    TintBy* c = create(m_duration, m_dr, m_dg, m_db);
    copyBaseInto(*c);
    return c;
}

// The casts are needed because negating an int16_t yields an int. The reverse does not undo
// clamping: 200 plus 100 stops at 255, and taking 100 away again gives 155.
TintBy* TintBy::reverse() const {
    return create(m_duration, static_cast<int16_t>(-m_dr), static_cast<int16_t>(-m_dg),
                  static_cast<int16_t>(-m_db));
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getColor();
}

// Each channel is computed from the start colour and clamped only on output, so clamping in one
// frame does not affect the next.
void TintBy::update(float t) {
    if (!m_target) return;
    auto add = [t](uint8_t a, int16_t d) {
        return toByte(static_cast<float>(a) + static_cast<float>(d) * t);
    };
    m_target->setColor(Color3B{add(m_from.r, m_dr), add(m_from.g, m_dg), add(m_from.b, m_db)});
}

}  // namespace eng
