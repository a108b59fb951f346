/*
 * Remembers one thread's id and compares callers with it.
 */
#include "engine/base/GameThread.h"

#include <atomic>
#include <thread>

namespace eng {

namespace {
std::atomic<bool> g_marked{false};
std::atomic<std::thread::id> g_gameThread{};
}  // namespace

void markGameThread() {
    // Stored before the flag, so whoever sees g_marked true also sees the id.
    g_gameThread = std::this_thread::get_id();
    g_marked = true;
}

bool isGameThread() { return !g_marked || g_gameThread.load() == std::this_thread::get_id(); }

}  // namespace eng
