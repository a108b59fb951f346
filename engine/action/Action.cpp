#include "engine/action/Action.h"

#include <algorithm>

namespace eng {

namespace {
// Sums of float frame times fall a hair short of round durations; finishing within a microsecond
// keeps a 1 s action at 60 frames instead of 61.
constexpr double kSlack = 1e-6;
}  // namespace

Action::~Action() = default;

void Action::startWithTarget(Node* target) {
    m_target = target;
    m_originalTarget = target;
    ++m_runId;
}

void Action::stop() {
    m_target = nullptr;
    ++m_runId;
}

void Action::step(float) {}

void Action::update(float) {}

bool ActionInterval::initWithDuration(float duration) {
    setDuration(duration);
    m_elapsed = 0;
    return true;
}

bool ActionInterval::isDone() const { return m_elapsed + kSlack >= static_cast<double>(m_duration); }

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_elapsed = 0;
}

void ActionInterval::step(float dt) {
    m_elapsed += static_cast<double>(std::max(dt, 0.f));
    const double d = static_cast<double>(m_duration);
    const float t = (d <= 0 || m_elapsed + kSlack >= d) ? 1.f : static_cast<float>(m_elapsed / d);
    update(t);
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_done = false;
}

void ActionInstant::step(float) {
    m_done = true;
    update(1);
}

void ActionInstant::update(float) { m_done = true; }

}  // namespace eng
