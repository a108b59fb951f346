#pragma once
// Action base classes.
//
// An action runs on one node at a time through the action manager: startWithTarget(node) when it is
// run, step(dt) once per update, update(t) with t in [0, 1] for the progress, stop() when it ends or
// is stopped. A stopped or finished action may be run again: startWithTarget resets it.
//
// copy() gives a fresh, autoreleased action with the same parameters (not running). reverse() gives
// the backwards action, or null where there is none.
#include <cstdint>

#include "engine/base/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    ~Action() override;

    virtual Action* copy() const = 0;
    virtual Action* reverse() const { return nullptr; }

    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    // Sets the target to null; composite actions stop their running parts.
    virtual void stop();
    // One update of dt seconds.
    virtual void step(float dt);
    // Progress t from 0 to 1.
    virtual void update(float t);

    // The node the action acts on (null when not running).
    Node* getTarget() const { return m_target; }
    // The node the action was run on (kept after stop, for reporting).
    Node* getOriginalTarget() const { return m_originalTarget; }

    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Changes at every start and stop: a composite compares it around a part's callback to see
    // whether the callback stopped or restarted it.
    uint32_t getRunId() const { return m_runId; }

protected:
    Action() = default;
    // Copies the tag (and what a subclass needs) into a fresh copy.
    void copyBaseInto(Action& other) const { other.m_tag = m_tag; }

    Node* m_target = nullptr;
    Node* m_originalTarget = nullptr;
    int m_tag = kInvalidTag;
    uint32_t m_runId = 0;
};

// An action with a known duration in seconds (0 for instant actions).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }
    // Takes effect from the next start; a start hook may set it before the interval begins.
    void setDuration(float duration) { m_duration = duration < 0 ? 0 : duration; }

    FiniteTimeAction* copy() const override = 0;
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    float m_duration = 0;
};

// The base of every action that takes time: step() accumulates elapsed time and calls update() with
// elapsed ÷ duration (clamped to 1; a zero duration completes on its first step with update(1)).
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float duration);

    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    ActionInterval* copy() const override = 0;
    ActionInterval* reverse() const override { return nullptr; }

    // Seconds since the start.
    double getElapsed() const { return m_elapsed; }

protected:
    double m_elapsed = 0;
};

// Instant actions act once, in update(1), on their first step (or at their boundary inside a
// sequence). Game code derives its own: override startWithTarget and/or update, and copy.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return m_done; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) override;

    ActionInstant* copy() const override = 0;
    ActionInstant* reverse() const override { return nullptr; }

protected:
    bool m_done = false;
};

}  // namespace eng
