// The worker the desktop shell sends answers and starts openers through: order, waiting, quitting.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "shell/platform/SerialWorker.h"

using hospital::SerialWorker;

// Two producers number their tasks from 0 and from 1000, 200 each, so every number tells which
// thread posted it. The two series may interleave in any way, but each must arrive complete and in
// its own order.
TEST(SerialWorkerTest, TasksFromSeveralThreadsRunOneAtATimeInEachThreadsOrder) {
    SerialWorker worker("test");
    std::mutex mutex;
    std::vector<int> seen;  // written by the worker only; read after waitIdle
    int running = 0, overlap = 0;
    auto producer = [&](int base) {
        for (int i = 0; i < 200; ++i) {
            worker.post([&, n = base + i] {
                std::lock_guard<std::mutex> lock(mutex);
                if (++running > 1) ++overlap;
                seen.push_back(n);
                --running;
            });
        }
    };
    std::thread a(producer, 0), b(producer, 1000);
    a.join();
    b.join();
    worker.waitIdle();
    ASSERT_EQ(seen.size(), 400u);
    EXPECT_EQ(overlap, 0);
    // Each start value is one below the first number of its series, so 0 and 1000 pass and a gap,
    // repeat or swap fails.
    int lastA = -1, lastB = 999;
    for (int n : seen) {
        int& last = n < 1000 ? lastA : lastB;
        EXPECT_EQ(n, last + 1);
        last = n;
    }
}

TEST(SerialWorkerTest, WaitIdleWaitsForTheRunningTask) {
    SerialWorker worker("test");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool done = false;
    worker.post([&] {
        released.wait();
        done = true;
    });
    // Another thread frees the task, because this one is about to block in waitIdle().
    std::thread releaser([&] { release.set_value(); });
    worker.waitIdle();
    EXPECT_TRUE(done);
    releaser.join();
    worker.waitIdle();  // idle already: returns at once
}

TEST(SerialWorkerTest, QuittingDropsWaitingTasksAndWaitsOnlyForTheRunningOne) {
    std::mutex mutex;
    std::condition_variable changed;
    bool droppedLogged = false;
    // The sink is called from the thread that destroys the worker, hence the lock around the flag.
    eng::setLogSink([&](const std::string&, const std::string& line) {
        if (line.find("2 link task(s) dropped") == std::string::npos) return;
        std::lock_guard<std::mutex> lock(mutex);
        droppedLogged = true;
        changed.notify_all();
    });

    auto worker = std::make_unique<SerialWorker>("link");
    std::promise<void> started, release;
    std::shared_future<void> released = release.get_future().share();
    bool firstFinished = false, laterRan = false;
    worker->post([&] {
        started.set_value();
        released.wait();
        firstFinished = true;
    });
    // The first task must be running before the others are posted; still waiting, it would be
    // dropped too and the count would be 3.
    started.get_future().wait();
    worker->post([&] { laterRan = true; });
    worker->post([&] { laterRan = true; });

    std::thread quitter([&] { worker.reset(); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Waiting for the log line proves that both tasks were dropped while the first was still
        // blocked. Released earlier, the worker could go on to run them.
        changed.wait(lock, [&] { return droppedLogged; });
    }
    release.set_value();  // only now can the destructor return
    quitter.join();
    // The sink refers to locals of this test, so it is removed before they go.
    eng::setLogSink(nullptr);
    EXPECT_TRUE(firstFinished);
    EXPECT_FALSE(laterRan);
}
