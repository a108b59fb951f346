/*
 * Runs posted tasks on one thread: post() queues under m_mutex, work() takes the front task, and
 * m_changed wakes both the worker and waitIdle().
 */
#include "shell/platform/SerialWorker.h"

#include "engine/base/Log.h"

namespace hospital {

SerialWorker::~SerialWorker() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_pending.empty()) eng::log("shell", "quitting: %zu %s task(s) dropped", m_pending.size(), m_what.c_str());
        m_pending.clear();
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void SerialWorker::post(std::function<void()> task) {
    if (!task) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) return;
        m_pending.push_back(std::move(task));
        // Started under the lock, so two simultaneous posts cannot each start a thread.
        if (!m_thread.joinable()) m_thread = std::thread([this] { work(); });
    }
    m_changed.notify_all();
}

void SerialWorker::waitIdle() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The queue is already empty while the last task runs, so m_running must be checked too.
    m_changed.wait(lock, [this] { return m_pending.empty() && !m_running; });
}

void SerialWorker::work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        if (m_pending.empty()) return;  // stopping with nothing left
        std::function<void()> task = std::move(m_pending.front());
        m_pending.pop_front();
        m_running = true;
        // Unlocked during the task, which may therefore post further tasks.
        lock.unlock();
        task();
        lock.lock();
        m_running = false;
        m_changed.notify_all();
    }
}

}  // namespace hospital
