#pragma once
// One thread that runs tasks one after another, in the order they were handed in.
//
// The desktop shell sends its answers and starts its link opener through these, so two requests made
// in a row reach the game (or the desktop) in that order, as they would from a phone's single shell
// thread. The thread starts with the first task.
//
// Destroying the worker drops the tasks not started yet (with a log line naming what was dropped) and
// waits only for the one that is running.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace hospital {

class SerialWorker {
public:
    // `what` names a task in the log ("link", "answer").
    explicit SerialWorker(std::string what) : m_what(std::move(what)) {}
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    void post(std::function<void()> task);
    // Blocks until every task posted so far has run to its end.
    void waitIdle();

private:
    void work();

    const std::string m_what;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_pending;
    bool m_running = false;  // a task has been taken and has not returned yet
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace hospital
