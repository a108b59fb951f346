#pragma once
// Timers and per-frame updates.
//
// Rules the game's figures depend on:
// - repeat counts extra runs: repeat 0 fires once, kRepeatForever never stops;
// - a timer fires at most once per update, with dt = the time since its previous firing (since it
//   was scheduled, for the first); leftover time carries over to the next interval, and is dropped
//   when the timer is more than a whole interval behind (no catch-up bursts);
// - interval 0 fires every update; anything scheduled during an update waits for the next one;
// - scheduling an existing (target, selector) only renews its interval (elapsed time is kept);
// - unscheduling (anything, also the running timer) and scheduling from inside a callback are safe;
// - the scheduler never owns its targets: targets unschedule themselves when they go (Node does it
//   in cleanup and in its destructor). A target is kept alive only while one of its callbacks runs.
// Order within an update: per-frame updates by priority (lower first; the action manager runs at the
// lowest priority, so actions come first), then interval timers in the order they were scheduled.
// Game thread only.
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/action/Selector.h"
#include "engine/base/Ref.h"

namespace eng {

class Scheduler : public Ref {
public:
    static constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max();
    // The action manager's update priority: before every other update.
    static constexpr int kPrioritySystem = std::numeric_limits<int>::min();

    static Scheduler* create();
    Scheduler();
    ~Scheduler() override;
    bool init() { return true; }

    // Advances every timer and update by dt seconds (scaled by the time scale).
    void update(float dt);

    // Interval timers. paused applies only when the target has no timers yet; otherwise the target's
    // current pause state holds.
    void scheduleSelector(const Selector& selector, Ref* target, float interval,
                          unsigned repeat = kRepeatForever, float delay = 0.f, bool paused = false);
    template <class T>
    void scheduleSelector(T* target, void (T::*member)(float), float interval,
                          unsigned repeat = kRepeatForever, float delay = 0.f, bool paused = false) {
        scheduleSelector(Selector(target, member), target, interval, repeat, delay, paused);
    }
    void unscheduleSelector(const Selector& selector, Ref* target);
    template <class T>
    void unscheduleSelector(T* target, void (T::*member)(float)) {
        unscheduleSelector(Selector(target, member), target);
    }
    bool isScheduled(const Selector& selector, const Ref* target) const;

    // A per-frame update of the target (one per target; a second call changes nothing).
    void scheduleUpdate(const Selector& update, Ref* target, int priority, bool paused);
    template <class T>
    void scheduleUpdateForTarget(T* target, int priority, bool paused) {
        scheduleUpdate(Selector(target, &T::update), target, priority, paused);
    }
    void unscheduleUpdate(const Ref* target);
    bool isUpdateScheduled(const Ref* target) const;

    // Timers and update of one target, or of everyone.
    void unscheduleAllForTarget(const Ref* target);
    void unscheduleAll();

    void pauseTarget(const Ref* target);
    void resumeTarget(const Ref* target);
    bool isTargetPaused(const Ref* target) const;

    void setTimeScale(float scale) { m_timeScale = scale; }
    float getTimeScale() const { return m_timeScale; }

private:
    struct Timer;
    struct TimerTarget;
    struct UpdateEntry;

    void fire(Timer& timer, double dt);
    TimerTarget* findTimerTarget(const Ref* target) const;
    void sweep();

    std::vector<std::unique_ptr<TimerTarget>> m_timerTargets;  // scheduling order
    std::unordered_map<const Ref*, TimerTarget*> m_timerIndex;
    std::vector<std::unique_ptr<UpdateEntry>> m_updates;  // by priority, then arrival
    std::unordered_map<const Ref*, UpdateEntry*> m_updateIndex;
    // Pause state of targets that have nothing scheduled yet is not kept: callers pass it.
    uint64_t m_serial = 0;  // number of the running (or last) update
    uint64_t m_arrivals = 0;
    bool m_updating = false;
    bool m_needsSweep = false;
    float m_timeScale = 1.f;
};

}  // namespace eng
