/*
 * Uses the engine's task queue, log and file lookup from several threads at once and checks that
 * nothing is lost, reordered or mixed up. The queue test posts from six threads while its own
 * thread drains, the log test gathers the lines of six writers in one sink, and the file test
 * reads from three workers while its own thread changes the search paths and the root.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/TaskQueue.h"

namespace {

constexpr int kThreads = 6;
constexpr int kPerThread = 2000;

TEST(GameThreadQueueThreads, TasksFromManyThreadsAllRunInPostOrderPerThread) {
    eng::GameThreadQueue& queue = eng::GameThreadQueue::instance();
    // Runs any tasks left by earlier tests, which would otherwise run among these.
    queue.runPending();
    // Touched only by tasks, i.e. on this (the game) thread.
    std::vector<int> lastSeen(kThreads, -1);
    int ran = 0;
    bool ordered = true;

    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                queue.post([&, t, i] {
                    // lastSeen starts at -1, so a thread's task 0 expects -1 and its task 5
                    // expects 4; a lost, repeated or swapped task breaks the chain.
                    ordered = ordered && lastSeen[static_cast<size_t>(t)] == i - 1;
                    lastSeen[static_cast<size_t>(t)] = i;
                    ++ran;
                });
            }
        });
    }
    // Drain while the posters are still running, as the director does once per frame.
    while (ran < kThreads * kPerThread) {
        queue.runPending();
        std::this_thread::yield();
    }
    for (auto& poster : posters) poster.join();
    queue.runPending();
    EXPECT_EQ(ran, kThreads * kPerThread);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(queue.pendingCount(), 0u);
}

TEST(LogThreads, LinesFromManyThreadsStayWhole) {
    std::vector<std::string> lines;
    // The vector has no lock of its own: the log must call the sink for one line at a time.
    eng::setLogSink([&](const std::string& tag, const std::string& line) { lines.push_back(tag + "|" + line); });
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < 300; ++i) eng::log("ZQUtils", "%s: %s %d", "worker", std::to_string(t).c_str(), i);
        });
    }
    for (auto& writer : writers) writer.join();
    eng::setLogSink(nullptr);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * 300));
    for (const auto& line : lines) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "ZQUtils|worker: %d %d", &t, &i), 2) << line;
    }
}

TEST(FileUtilsThreads, LookupsFromAWorkerWhileTheGameThreadConfigures) {
    eng::FileUtils& files = eng::FileUtils::instance();
    files.setAssetRoot(std::string(HOSPITAL_TEST_DATA) + "/base");
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w) {
        workers.emplace_back([&] {
            while (!stop.load()) {
                const auto data = files.getFileData("layout.plist");
                if (data && !data->empty() && files.isFileExist("layout.plist")) ++reads;
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        files.addSearchPath("folder" + std::to_string(i % 7));
        // Sets the root again at 0, 50, 100 and 150, so lookups also meet a root change in
        // mid-run.
        if (i % 50 == 0) files.setAssetRoot(std::string(HOSPITAL_TEST_DATA) + "/base");
    }
    // Gives the workers time for 50 good reads; the deadline keeps failing lookups from holding
    // this loop for good.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (reads.load() < 50 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    stop = true;
    for (auto& worker : workers) worker.join();
    EXPECT_GE(reads.load(), 50);
}

}  // namespace
