#pragma once
// The one clock every timer, action and millisecond reading of the game uses.
//
// The desktop game runs on the real (steady) clock; the headless runner installs a virtual clock that
// moves only when it steps a frame, so "after 2 s" is exact and repeatable. Clock::current() is read
// from any thread; switching clocks is done by the owner of the run loop before it starts.
#include <atomic>

namespace eng {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary, fixed start.
    virtual double now() const = 0;

    static Clock& current();
    // Null restores the real clock. The caller keeps ownership and must outlive its use.
    static void setCurrent(Clock* clock);
};

// Monotonic wall time, counted from the first use in the process.
class RealClock : public Clock {
public:
    double now() const override;
};

// Time that moves only when told to.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(double start = 0.0) : m_now(start) {}
    double now() const override { return m_now.load(std::memory_order_acquire); }
    // Negative steps are ignored: time never runs backwards under a timer.
    void advance(double seconds);
    void set(double seconds) { m_now.store(seconds, std::memory_order_release); }

private:
    std::atomic<double> m_now;
};

}  // namespace eng
