#pragma once
// The seeded random-touch runner (`hospital --headless --monkey EVENTS --seed N`): a child who touches
// everything. Each event is one of tap, drag (some interrupted halfway by a second finger's tap, the
// back key or a trip to the background), long press, pinch, back key, menu key, background and
// foreground (after an absence of up to a minute) or a pause, at random; a third of the taps, drags
// and presses start on a node a finger can reach (shown, its centre in the window, a registered touch
// target or a menu item), the rest anywhere in the window. After the events it presses back until the
// lobby shows, then plays one round trip (a ward patient to the treatment room and back by its back
// button) to prove nothing is stuck. The same seed gives the same run.
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace hospital {

class Harness;

struct MonkeyResult {
    bool passed = false;
    std::string message;                 // what failed, or ""
    std::set<std::string> scenesReached;  // by the application's scene names
    uint64_t events = 0;
};

class Monkey {
public:
    Monkey(Harness& harness, uint32_t seed) : m_harness(harness), m_random(seed) {}

    MonkeyResult run(uint64_t events);

    // One random event (public for tests that interleave their own checks).
    void event();
    // Back until the lobby shows, then a ward patient to the treatment room and back; "" or what failed.
    std::string returnToLobby();
    std::string roundTrip();

private:
    float uniform(float from, float to);
    int below(int n);
    eng::Point randomPoint();
    // A third of the time a reachable node's touch point, else a random point.
    eng::Point aimedPoint();
    std::vector<eng::Point> touchablePoints() const;
    void noteScene(MonkeyResult& result) const;
    void interruptedDrag();

    Harness& m_harness;
    std::mt19937 m_random;
};

}  // namespace hospital
