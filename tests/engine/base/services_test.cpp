/*
 * Covers the process-wide services: logging, the current clock, random numbers and the queue of
 * tasks for the game thread. Each is reached through static functions or a single instance, so a
 * test that installs its own sink or clock has to uninstall it before its locals go away. Results
 * are captured in local containers and compared once the service has run.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/TaskQueue.h"

namespace {

TEST(LogTest, GameFormatsReachTheSink) {
    std::vector<std::pair<std::string, std::string>> lines;
    eng::setLogSink([&](const std::string& tag, const std::string& line) { lines.emplace_back(tag, line); });
    eng::log("ZQUtils", "%s: %s", "playEffect", "button");
    eng::log("ZQUtils", "%s: %s %d", "onTouch", "tag", 3103);
    eng::log("ZQUtils", "%s: %s %f", "scale", "x", 0.5);
    eng::log("ZQUtils", "%s", std::string(2000, 'x').c_str());  // longer than the stack buffer
    // The sink refers to the local vector, so it is removed before the checks, where a failed
    // assertion could leave the function early.
    eng::setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], (std::pair<std::string, std::string>{"ZQUtils", "playEffect: button"}));
    EXPECT_EQ(lines[1].second, "onTouch: tag 3103");
    EXPECT_EQ(lines[2].second, "scale: x 0.500000");
    EXPECT_EQ(lines[3].second.size(), 2000u);
}

TEST(LogTest, StderrLineFormatAndNestedLogFromSink) {
    ::testing::internal::CaptureStderr();
    eng::log("ZQUtils", "%s: %s %d", "f", "k", 1);
    // A sink that logs again must not deadlock; the nested line goes to stderr.
    int sinkCalls = 0;
    eng::setLogSink([&](const std::string&, const std::string&) {
        ++sinkCalls;
        eng::log("inner", "nested");
    });
    eng::log("outer", "x");
    eng::setLogSink(nullptr);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The first line was logged with no sink installed and the second from inside the sink; the
    // outer line went to the sink alone.
    EXPECT_EQ(err, "D/ZQUtils: f: k 1\nD/inner: nested\n");
    EXPECT_EQ(sinkCalls, 1);
}

TEST(ClockTest, VirtualClockDrivesCurrentAndNullRestoresReal) {
    eng::VirtualClock virtualClock(10.0);
    eng::Clock::setCurrent(&virtualClock);
    EXPECT_EQ(eng::Clock::current().now(), 10.0);
    virtualClock.advance(1.0 / 60);
    // Time cannot be moved backwards by advance, but set accepts an earlier time, as the 2.0 below
    // shows.
    virtualClock.advance(-5);  // ignored
    EXPECT_DOUBLE_EQ(eng::Clock::current().now(), 10.0 + 1.0 / 60);
    virtualClock.set(2);
    EXPECT_EQ(eng::Clock::current().now(), 2.0);
    // Must happen before virtualClock goes out of scope, or the current clock would refer to a
    // dead object.
    eng::Clock::setCurrent(nullptr);
    EXPECT_NE(&eng::Clock::current(), &virtualClock);
    const double t0 = eng::Clock::current().now();
    EXPECT_GE(eng::Clock::current().now(), t0);
}

TEST(RandomTest, SeedRepeatsAndRangesHold) {
    eng::Random::seed(1234);
    std::vector<uint32_t> first;
    for (int i = 0; i < 5; ++i) first.push_back(eng::Random::next());
    eng::Random::seed(1234);
    // The same seed replays the same sequence, draw by draw.
    for (uint32_t expected : first) EXPECT_EQ(eng::Random::next(), expected);

    // Collects the distinct results: with 2000 draws from six values, a missing one points to a
    // wrong range rather than to chance.
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = eng::Random::randomInt(6);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 6);
        seen.insert(v);
        const float f = eng::Random::random01();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        const float r = eng::Random::range(-2.0f, 3.0f);
        ASSERT_GE(r, -2.0f);
        ASSERT_LT(r, 3.0f);
    }
    EXPECT_EQ(seen.size(), 6u);
    // Bounds of zero or less have no valid result and give 0, the same as a bound of 1, whose only
    // value is 0.
    for (int n : {0, -3, 1}) EXPECT_EQ(eng::Random::randomInt(n), 0);
    EXPECT_EQ(eng::Random::range(5.0f, 5.0f), 5.0f);
    EXPECT_EQ(eng::Random::range(5.0f, 1.0f), 5.0f);  // inverted range draws nothing
}

TEST(GameThreadQueueTest, RunsInOrderAndDefersTasksPostedWhileRunning) {
    eng::GameThreadQueue& queue = eng::GameThreadQueue::instance();
    // The queue is shared, so tasks left from earlier are run first; the counts below are exact.
    queue.runPending();
    std::vector<int> order;
    queue.post([&] { order.push_back(1); });
    queue.post([&] {
        order.push_back(2);
        queue.post([&] { order.push_back(4); });
    });
    queue.post([&] { order.push_back(3); });
    queue.post(nullptr);  // ignored
    EXPECT_EQ(queue.pendingCount(), 3u);
    // Only the tasks waiting at the start are run and counted. Task 4, posted by task 2, stays
    // behind as the one pending entry, so a task that reposts itself cannot keep a single call
    // running forever.
    EXPECT_EQ(queue.runPending(), 3u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(queue.pendingCount(), 1u);
    queue.runPending();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

}  // namespace
