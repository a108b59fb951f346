/*
 * Runs callbacks against game time: per-frame updates first, then interval timers, both driven by
 * one call to update(). Schedule calls add heap-allocated records to two vectors, and a hash map
 * beside each finds the live record of a target. Removal is in two stages: records are marked and,
 * if update() is running, stay in place until sweep() erases them at its end; otherwise the sweep
 * follows at once. This lets a callback add or remove records while the loops still hold indices
 * and references into the vectors.
 */
#include "engine/action/Scheduler.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace eng {

namespace {
// Float sums of frame times (1/60 as a float) land a hair short of round intervals; a microsecond
// of slack keeps "0.1 s" at six frames instead of seven.
constexpr double kSlack = 1e-6;
}  // namespace

struct Scheduler::Timer {
    Selector selector;
    double interval = 0;
    double delay = 0;
    double elapsed = 0;        // toward the next firing (carries the leftover)
    // Differs from elapsed because it keeps no leftover. With interval 1 and updates of 0.75, the
    // timer fires at 1.5 with dt 1.5 and carries 0.5; the next update brings elapsed to 1.25 and
    // fires with dt 0.75.
    double sinceLastFire = 0;  // what the callback gets as dt
    unsigned repeat = 0;       // extra runs after the first
    unsigned fired = 0;
    bool forever = false;
    bool inDelay = false;
    bool removed = false;
    uint64_t skipSerial = 0;  // scheduled during this update: wait for the next
};

// The timers of one target, sharing one pause flag. Held by pointer, so the index and a running
// loop can keep its address while the outer vector grows.
struct Scheduler::TimerTarget {
    Ref* target = nullptr;
    std::vector<std::unique_ptr<Timer>> timers;
    bool paused = false;
    bool removed = false;
};

struct Scheduler::UpdateEntry {
    Ref* target = nullptr;
    Selector function;
    int priority = 0;
    uint64_t arrival = 0;
    bool paused = false;
    bool removed = false;
    uint64_t skipSerial = 0;
};

Scheduler* Scheduler::create() { return createAutoreleased<Scheduler>(); }

// Constructor and destructor are defined here, not in the header, because the unique_ptr members
// need the complete record types to destroy them.
Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

// The returned record stays owned by m_timerTargets and is valid only until the next sweep that
// removes it.
Scheduler::TimerTarget* Scheduler::findTimerTarget(const Ref* target) const {
    auto it = m_timerIndex.find(target);
    return it == m_timerIndex.end() ? nullptr : it->second;
}

void Scheduler::scheduleSelector(const Selector& selector, Ref* target, float interval, unsigned repeat,
                                 float delay, bool paused) {
    if (!selector || !target) {
        log("Scheduler", "scheduleSelector: %s", "missing callback or target");
        return;
    }
    TimerTarget* owner = findTimerTarget(target);
    if (!owner) {
        auto fresh = std::make_unique<TimerTarget>();
        fresh->target = target;
        fresh->paused = paused;
        owner = fresh.get();
        m_timerTargets.push_back(std::move(fresh));
        m_timerIndex[target] = owner;
    }
    const double newInterval = interval > 0 ? static_cast<double>(interval) : 0.0;
    for (auto& timer : owner->timers) {
        // Marked timers must not match: a callback that unschedules itself and schedules again, or
        // reschedules on its last run, gets a new timer instead of renewing one about to be swept.
        if (!timer->removed && timer->selector == selector) {
            // Already scheduled: only the interval changes; the elapsed time is kept.
            timer->interval = newInterval;
            return;
        }
    }
    auto timer = std::make_unique<Timer>();
    timer->selector = selector;
    timer->interval = newInterval;
    timer->delay = delay > 0 ? static_cast<double>(delay) : 0.0;
    // With a delay, the first firing comes when the delay ends, not an interval later: delay 0.5
    // and interval 1 fire at 0.5, 1.5, 2.5.
    timer->inDelay = delay > 0;
    timer->repeat = repeat;
    timer->forever = repeat == kRepeatForever;
    // Serials are at least 1 while an update runs, so 0 means the timer is not held back.
    timer->skipSerial = m_updating ? m_serial : 0;
    owner->timers.push_back(std::move(timer));
}

void Scheduler::unscheduleSelector(const Selector& selector, Ref* target) {
    TimerTarget* owner = findTimerTarget(target);
    if (!owner) return;
    for (auto& timer : owner->timers) {
        if (!timer->removed && timer->selector == selector) {
            timer->removed = true;
            m_needsSweep = true;
        }
    }
    if (!m_updating) sweep();
}

bool Scheduler::isScheduled(const Selector& selector, const Ref* target) const {
    const TimerTarget* owner = findTimerTarget(target);
    if (!owner) return false;
    return std::any_of(owner->timers.begin(), owner->timers.end(),
                       [&](const auto& t) { return !t->removed && t->selector == selector; });
}

void Scheduler::scheduleUpdate(const Selector& update, Ref* target, int priority, bool paused) {
    if (!update || !target) {
        log("Scheduler", "scheduleUpdate: %s", "missing callback or target");
        return;
    }
    if (m_updateIndex.count(target)) return;
    auto entry = std::make_unique<UpdateEntry>();
    entry->target = target;
    entry->function = update;
    entry->priority = priority;
    entry->arrival = ++m_arrivals;
    entry->paused = paused;
    entry->skipSerial = m_updating ? m_serial : 0;
    m_updateIndex[target] = entry.get();
    if (m_updating) {
        // Keep indices of the running pass stable: append; the sweep restores the order.
        m_updates.push_back(std::move(entry));
        m_needsSweep = true;
    } else {
        // upper_bound places the entry after those of equal priority, keeping arrival order: a new
        // 0 among 0, 0, 5 goes in at index 2.
        auto at = std::upper_bound(m_updates.begin(), m_updates.end(), priority,
                                   [](int p, const auto& e) { return p < e->priority; });
        m_updates.insert(at, std::move(entry));
    }
}

void Scheduler::unscheduleUpdate(const Ref* target) {
    auto it = m_updateIndex.find(target);
    if (it == m_updateIndex.end()) return;
    it->second->removed = true;
    // Leaving the index at once lets the same target be scheduled again before the sweep; the
    // marked entry and the new one then coexist.
    m_updateIndex.erase(it);
    m_needsSweep = true;
    if (!m_updating) sweep();
}

bool Scheduler::isUpdateScheduled(const Ref* target) const { return m_updateIndex.count(target) != 0; }

void Scheduler::unscheduleAllForTarget(const Ref* target) {
    if (TimerTarget* owner = findTimerTarget(target)) {
        for (auto& timer : owner->timers) timer->removed = true;
        owner->removed = true;
        m_timerIndex.erase(target);
        m_needsSweep = true;
    }
    unscheduleUpdate(target);
    if (!m_updating) sweep();
}

void Scheduler::unscheduleAll() {
    for (auto& owner : m_timerTargets) {
        owner->removed = true;
        for (auto& timer : owner->timers) timer->removed = true;
    }
    for (auto& entry : m_updates) entry->removed = true;
    m_timerIndex.clear();
    m_updateIndex.clear();
    m_needsSweep = true;
    if (!m_updating) sweep();
}

void Scheduler::pauseTarget(const Ref* target) {
    if (TimerTarget* owner = findTimerTarget(target)) owner->paused = true;
    if (auto it = m_updateIndex.find(target); it != m_updateIndex.end()) it->second->paused = true;
}

void Scheduler::resumeTarget(const Ref* target) {
    if (TimerTarget* owner = findTimerTarget(target)) owner->paused = false;
    if (auto it = m_updateIndex.find(target); it != m_updateIndex.end()) it->second->paused = false;
}

// The timer record answers first; the update entry's flag counts only when the target has no
// timers.
bool Scheduler::isTargetPaused(const Ref* target) const {
    if (const TimerTarget* owner = findTimerTarget(target)) return owner->paused;
    if (auto it = m_updateIndex.find(target); it != m_updateIndex.end()) return it->second->paused;
    return false;
}

void Scheduler::update(float frameDt) {
    // A time scale of 0 gives dt 0, which stops timers with a real interval from advancing, yet
    // per-frame updates and interval 0 timers still run.
    const double dt = static_cast<double>(frameDt) * static_cast<double>(m_timeScale);
    ++m_serial;
    m_updating = true;

    // Per-frame updates (the action manager first, by its priority). Entries added meanwhile are
    // appended and skipped this time by their serial.
    for (size_t i = 0; i < m_updates.size(); ++i) {
        UpdateEntry& entry = *m_updates[i];
        if (entry.removed || entry.paused || entry.skipSerial == m_serial) continue;
        // Entries are only marked during an update and swept after it, so the entry outlives the call.
        Ref* target = entry.target;
        target->retain();
        entry.function(static_cast<float>(dt));
        target->release();
    }

    // Interval timers, in scheduling order.
    for (size_t i = 0; i < m_timerTargets.size(); ++i) {
        TimerTarget* owner = m_timerTargets[i].get();
        if (owner->removed || owner->paused) continue;
        Ref* target = owner->target;
        // Holds the target across all its timers, as a callback may drop the last other reference.
        // The matching release may destroy it, so it comes while m_updating is still set:
        // unscheduling from a destructor then only marks records.
        target->retain();
        for (size_t j = 0; j < owner->timers.size(); ++j) {
            Timer& timer = *owner->timers[j];
            if (timer.removed || timer.skipSerial == m_serial) continue;
            timer.elapsed += dt;
            timer.sinceLastFire += dt;
            const double due = timer.inDelay ? timer.delay : timer.interval;
            if (timer.elapsed + kSlack < due) continue;
            // At most one firing per update: carry the leftover, drop it when a whole interval behind.
            timer.elapsed -= due;
            if (timer.inDelay) {
                timer.inDelay = false;
                if (timer.elapsed + kSlack >= timer.interval) timer.elapsed = 0;
            } else if (timer.elapsed + kSlack >= timer.interval) {
                timer.elapsed = 0;
            }
            fire(timer, timer.sinceLastFire);
            // A callback that pauses or unschedules its own target also stops that target's later
            // timers in this pass.
            if (owner->removed || owner->paused) break;
        }
        target->release();
    }

    m_updating = false;
    if (m_needsSweep) sweep();
}

// Counters and the removed mark are settled before the callback runs, so inside its last run
// isScheduled() already says false. Repeat 2 gives three firings: the third makes fired 3, which
// exceeds 2.
void Scheduler::fire(Timer& timer, double dt) {
    timer.sinceLastFire = 0;
    ++timer.fired;
    const bool last = !timer.forever && timer.fired > timer.repeat;
    if (last) {
        timer.removed = true;
        m_needsSweep = true;
    }
    // A timer removed by its own callback is only marked; it is swept after the update.
    timer.selector(static_cast<float>(dt));
}

// Must not run while update() is looping, since it destroys records and shifts indices.
void Scheduler::sweep() {
    m_needsSweep = false;
    for (auto& owner : m_timerTargets) {
        auto& timers = owner->timers;
        timers.erase(std::remove_if(timers.begin(), timers.end(), [](const auto& t) { return t->removed; }),
                     timers.end());
        // An owner already marked has left the index, and its target may have a newer record
        // there; erasing by target again would lose that one.
        if (timers.empty() && !owner->removed) {
            // A target with nothing left forgets its pause state; callers pass it when they schedule.
            m_timerIndex.erase(owner->target);
            owner->removed = true;
        }
    }
    m_timerTargets.erase(std::remove_if(m_timerTargets.begin(), m_timerTargets.end(),
                                        [](const auto& o) { return o->removed; }),
                         m_timerTargets.end());
    m_updates.erase(
        std::remove_if(m_updates.begin(), m_updates.end(), [](const auto& e) { return e->removed; }),
        m_updates.end());
    // Restores order after entries were appended during an update; arrival settles equal
    // priorities.
    std::stable_sort(m_updates.begin(), m_updates.end(), [](const auto& l, const auto& r) {
        return l->priority != r->priority ? l->priority < r->priority : l->arrival < r->arrival;
    });
}

}  // namespace eng
