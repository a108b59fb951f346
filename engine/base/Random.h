#pragma once
// The game's random numbers: one seedable generator, so a headless run with a fixed seed repeats
// exactly. The mapping from the generator's words to ints and floats is our own arithmetic (not a
// standard-library distribution), so a seed gives the same draws with any standard library.
// Game-thread use only.
#include <cstdint>

namespace eng {

class Random {
public:
    static void seed(uint32_t value);
    static uint32_t next();
    // 0 … n − 1; 0 for n ≤ 0.
    static int randomInt(int n);
    // [0, 1).
    static float random01();
    // [lo, hi); lo when the range is empty or inverted.
    static float range(float lo, float hi);
};

}  // namespace eng
