#pragma once
// "Run this on the game thread before the next frame."
//
// Loader threads and the shell's callback thread must not touch the scene graph, GL, audio or the
// observers directly; they post a task here and the director runs the queue at the start of each
// frame. Tasks run in the order they were posted. A task posted while the queue runs waits for the
// next frame, so a task that re-posts itself cannot stall a frame. The lock is never held while a task
// runs, so tasks may post freely.
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class GameThreadQueue {
public:
    static GameThreadQueue& instance();

    // Any thread.
    void post(std::function<void()> task);
    // Game thread: runs everything posted before this call; returns how many ran.
    size_t runPending();
    size_t pendingCount() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_tasks;
};

}  // namespace eng
