// The event log takes entries from several threads at once (sounds under the audio lock, bridge
// actions on the shell's thread) while the game thread reads it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "shell/headless/EventLog.h"

namespace hospital {
namespace {

TEST(EventLogThreads, NoEntryIsLostOrTorn) {
    EventLog log;
    EventLog::setCurrent(&log);
    constexpr int kThreads = 4, kEach = 200;
    std::atomic<bool> done{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&log, t] {
            for (int i = 0; i < kEach; ++i) {
                if (t % 2) EventLog::bridgeAction(t, "from a thread");
                else log.sound("playEffect x.mp3");
                log.setFrame(static_cast<uint64_t>(i));
            }
        });
    }
    // The game thread reads while the others write.
    std::thread reader([&] {
        for (int i = 0; i < 100 && !done.load(); ++i) (void)log.contains("bridge", "never");
    });
    for (auto& w : writers) w.join();
    done = true;
    reader.join();
    EventLog::setCurrent(nullptr);
    EXPECT_EQ(log.entries().size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(log.texts("bridge").size(), static_cast<size_t>(kThreads / 2 * kEach));
}

}  // namespace
}  // namespace hospital
