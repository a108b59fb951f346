/*
 * Hands out the process's current time source: the installed clock if there is one, otherwise a
 * steady-clock fallback built on first use.
 */
#include "engine/base/Clock.h"

#include <chrono>

namespace eng {
namespace {

RealClock& realClock() {
    static RealClock clock;
    return clock;
}

std::atomic<Clock*> g_current{nullptr};

}  // namespace

double RealClock::now() const {
    using SteadyClock = std::chrono::steady_clock;
    static const SteadyClock::time_point start = SteadyClock::now();
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

Clock& Clock::current() {
    Clock* clock = g_current.load(std::memory_order_acquire);
    return clock ? *clock : realClock();
}

void Clock::setCurrent(Clock* clock) { g_current.store(clock, std::memory_order_release); }

void VirtualClock::advance(double seconds) {
    // Written as a negation so that NaN is turned away too.
    if (!(seconds > 0.0)) return;
    double expected = m_now.load(std::memory_order_relaxed);
    // A failed exchange reloads expected, so concurrent advances both count: 1.0 with steps 0.5
    // and 0.25 ends at 1.75.
    while (!m_now.compare_exchange_weak(expected, expected + seconds, std::memory_order_acq_rel)) {
    }
}

}  // namespace eng
