/*
 * Drives a Scheduler by hand, one update() per simulated frame, and checks which callbacks fire,
 * in what order and with what dt. Recorder objects act as targets: their callbacks append to
 * vectors or a counter, and an optional hook lets a test call back into the scheduler in the
 * middle of an update. Scheduling takes no reference on a target, so each test leaves the
 * scheduler without timers for its stack objects before they go out of scope.
 */
#include "engine/action/Scheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/base/AutoreleasePool.h"

namespace eng::test {
namespace {

// A scheduler target that records every firing's dt. Lives on the stack: the scheduler does not own
// its targets.
class Recorder : public Ref {
public:
    // The dt is stored before the hook runs, so a hook can read the current one with dts.back().
    void tick(float dt) {
        dts.push_back(dt);
        if (onTick) onTick();
    }
    void other(float) { ++others; }
    void update(float dt) { updates.push_back(dt); }

    std::vector<float> dts;
    std::vector<float> updates;
    int others = 0;
    std::function<void()> onTick;
};

constexpr float kFrame = 1.f / 60.f;

// Each step is a separate update(): a timer fires at most once per update, so one call with the
// summed time would give fewer firings.
void run(Scheduler& s, int frames, float dt = kFrame) {
    for (int i = 0; i < frames; ++i) s.update(dt);
}

TEST(SchedulerTest, FiringCountsFollowIntervalRepeatAndDelay) {
    struct Case {
        const char* name;
        float interval;
        unsigned repeat;
        float delay;
        int frames;
        float dt;
        size_t expectedFirings;
    };
    // Counts follow from frames × dt: 284 frames are 4.733 s, which holds 118 whole intervals of
    // 0.04 s; 90 frames are 1.5 s, so a 1 s delay and one repeat at 0.5 s fire at 1.0 s and 1.5 s.
    // `repeat` excludes the first run, so 2 means 3 firings.
    const Case cases[] = {
        {"interval 0 fires every frame", 0, Scheduler::kRepeatForever, 0, 10, kFrame, 10},
        {"repeat counts extra runs", 0, 2, 0, 10, kFrame, 3},
        {"one call 2 s later", 0, 0, 2.0f, 119, kFrame, 0},
        {"one call 2 s later, at frame 120", 0, 0, 2.0f, 120, kFrame, 1},
        {"one call 2 s later, never again", 0, 0, 2.0f, 400, kFrame, 1},
        {"at most one firing per frame", 0.01f, Scheduler::kRepeatForever, 0, 60, kFrame, 60},
        {"leftover carries: 0.04 s at 60 fps, 118 ticks in about 4.7 s", 0.04f, Scheduler::kRepeatForever, 0,
         284, kFrame, 118},
        {"0.1 s timer: 48 ticks in 4.8 s", 0.1f, Scheduler::kRepeatForever, 0, 288, kFrame, 48},
        {"0.05 s timer: 6 ticks in 0.3 s", 0.05f, Scheduler::kRepeatForever, 0, 18, kFrame, 6},
        {"a long frame gives one firing, no burst", 0.1f, Scheduler::kRepeatForever, 0, 1, 1.0f, 1},
        {"delay then interval", 0.5f, 1, 1.0f, 90, kFrame, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scheduler s;
        Recorder r;
        s.scheduleSelector(&r, &Recorder::tick, c.interval, c.repeat, c.delay);
        run(s, c.frames, c.dt);
        EXPECT_EQ(r.dts.size(), c.expectedFirings);
        // `r` is declared after `s` and so destroyed first; the scheduler must drop it before
        // that.
        s.unscheduleAllForTarget(&r);
    }
}

TEST(SchedulerTest, DtIsTheTimeSinceThePreviousFiring) {
    Scheduler s;
    Recorder r;
    s.scheduleSelector(&r, &Recorder::tick, 0.1f);
    // 12 frames are 0.2 s, so the 0.1 s timer fires on frames 6 and 12.
    run(s, 12);
    ASSERT_EQ(r.dts.size(), 2u);
    EXPECT_NEAR(r.dts[0], 6 * kFrame, 1e-5);
    EXPECT_NEAR(r.dts[1], 6 * kFrame, 1e-5);

    // The modal mask: 300 × dt on a 0.01 s timer reaches 150 after 0.5 s.
    Recorder mask;
    float opacity = 0;
    // The interval is shorter than a frame, so each of the 30 updates fires once with a dt of 1/60
    // s and adds 5. Passing the interval as dt would add only 3 per firing, 90 in all.
    mask.onTick = [&] { opacity += 300 * mask.dts.back(); };
    s.scheduleSelector(&mask, &Recorder::tick, 0.01f);
    run(s, 30);
    EXPECT_NEAR(opacity, 150, 0.01);
    s.unscheduleAll();
}

TEST(SchedulerTest, ReschedulingOnlyRenewsTheInterval) {
    Scheduler s;
    Recorder r;
    s.scheduleSelector(&r, &Recorder::tick, 0.5f);
    run(s, 20);  // 1/3 s elapsed
    // Same target and member: the pending timer takes the new interval instead of a second timer
    // being added. 23 frames stay under 0.4 s, the 24th reaches it.
    s.scheduleSelector(&r, &Recorder::tick, 0.4f);
    run(s, 3);  // 0.383 s: not yet
    EXPECT_TRUE(r.dts.empty());
    run(s, 1);  // 0.4 s: the elapsed time was kept
    ASSERT_EQ(r.dts.size(), 1u);
    EXPECT_TRUE(s.isScheduled(Selector(&r, &Recorder::tick), &r));
    // A different member of the same target is another timer.
    s.scheduleSelector(&r, &Recorder::other, 0);
    run(s, 1);
    EXPECT_EQ(r.others, 1);
    s.unscheduleAll();
}

TEST(SchedulerTest, SchedulingDuringAnUpdateWaitsForTheNextOne) {
    Scheduler s;
    Recorder first, late;
    // This adds a timer while the timers are being run; `late` must not fire in that same frame
    // although its interval is 0.
    first.onTick = [&] { s.scheduleSelector(&late, &Recorder::tick, 0); };
    s.scheduleSelector(&first, &Recorder::tick, 0, 0, 0);
    run(s, 1);
    EXPECT_EQ(first.dts.size(), 1u);
    EXPECT_TRUE(late.dts.empty());
    run(s, 1);
    EXPECT_EQ(late.dts.size(), 1u);
    s.unscheduleAll();
}

TEST(SchedulerTest, UnschedulingInsideCallbacksIsSafe) {
    Scheduler s;
    Recorder self, victim, after;
    // The callback removes itself, then another target's timer and update, then everything of a third.
    self.onTick = [&] {
        s.unscheduleSelector(&self, &Recorder::tick);
        s.unscheduleAllForTarget(&victim);
    };
    s.scheduleSelector(&self, &Recorder::tick, 0);
    s.scheduleSelector(&victim, &Recorder::tick, 0);
    s.scheduleUpdateForTarget(&victim, 5, false);
    // Scheduled after the two removed timers, so its 3 firings show that their removal skips
    // nobody else.
    s.scheduleSelector(&after, &Recorder::tick, 0);
    run(s, 3);
    EXPECT_EQ(self.dts.size(), 1u);
    EXPECT_EQ(victim.dts.size(), 0u);
    EXPECT_EQ(victim.updates.size(), 1u);  // updates run before timers in the first frame
    EXPECT_EQ(after.dts.size(), 3u);

    // unscheduleAll from inside a callback.
    Recorder nuke;
    nuke.onTick = [&] { s.unscheduleAll(); };
    s.scheduleSelector(&nuke, &Recorder::tick, 0);
    run(s, 2);
    EXPECT_EQ(nuke.dts.size(), 1u);
    EXPECT_EQ(after.dts.size(), 4u);  // `after` came first in the frame of the wipe
}

TEST(SchedulerTest, UpdatesRunByPriorityBeforeTimersAndPauseHolds) {
    Scheduler s;
    std::vector<int> order;
    Recorder a, b, c;
    a.onTick = [&] { order.push_back(3); };
    s.scheduleSelector(&a, &Recorder::tick, 0);
    s.scheduleUpdate(Selector([&](float) { order.push_back(2); }, &b, 1), &b, 10, false);
    s.scheduleUpdate(Selector([&](float) { order.push_back(1); }, &c, 1), &c, -10, false);
    run(s, 1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    order.clear();
    // With `a` and `c` paused only `b` runs, once per frame; resuming `a` alone brings back the 3
    // but not the 1.
    s.pauseTarget(&a);
    s.pauseTarget(&c);
    run(s, 5);
    EXPECT_EQ(order, (std::vector<int>{2, 2, 2, 2, 2}));
    EXPECT_TRUE(s.isTargetPaused(&a));
    order.clear();
    s.resumeTarget(&a);
    run(s, 1);
    EXPECT_EQ(order, (std::vector<int>{2, 3}));
    s.unscheduleAll();
}

TEST(SchedulerTest, TargetIsKeptAliveOnlyDuringItsCallback) {
    Scheduler s;
    bool deleted = false;
    struct Watch : Ref {
        bool* flag;
        explicit Watch(bool* f) : flag(f) {}
        ~Watch() override { *flag = true; }
    };
    auto* w = new Watch(&deleted);
    int calls = 0;
    // The callback drops the last outside reference: the object must survive the call itself.
    s.scheduleSelector(Selector(
                           [&](float) {
                               ++calls;
                               s.unscheduleAllForTarget(w);
                               // The test's reference is the last one outside the scheduler, so
                               // this would delete `w` at once if the scheduler did not hold it
                               // for the length of the call.
                               w->release();
                               EXPECT_FALSE(deleted);
                           },
                           w, 1),
                       w, 0);
    EXPECT_EQ(w->getReferenceCount(), 1u);  // not retained by scheduling
    run(s, 2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(deleted);
}

}  // namespace
}  // namespace eng::test
