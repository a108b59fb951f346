/*
 * Gathers tasks under a mutex and runs them in batches on the thread that calls runPending.
 */
#include "engine/base/TaskQueue.h"

namespace eng {

GameThreadQueue& GameThreadQueue::instance() {
    static GameThreadQueue queue;
    return queue;
}

void GameThreadQueue::post(std::function<void()> task) {
    // Calling an empty std::function throws std::bad_function_call, so it is dropped before it can
    // reach runPending.
    if (!task) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tasks.push_back(std::move(task));
}

size_t GameThreadQueue::runPending() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        batch.swap(m_tasks);
    }
    for (auto& task : batch) task();
    return batch.size();
}

size_t GameThreadQueue::pendingCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tasks.size();
}

}  // namespace eng
