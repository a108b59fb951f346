#include "engine/base/Random.h"

#include <chrono>
#include <random>

namespace eng {
namespace {

std::mt19937& generator() {
    static std::mt19937 engine(static_cast<uint32_t>(
        std::chrono::system_clock::now().time_since_epoch().count()));
    return engine;
}

}  // namespace

void Random::seed(uint32_t value) { generator().seed(value); }

uint32_t Random::next() { return static_cast<uint32_t>(generator()()); }

int Random::randomInt(int n) {
    if (n <= 0) return 0;
    // Multiply-shift maps a 32-bit word onto 0 … n − 1 without a division.
    return static_cast<int>((static_cast<uint64_t>(next()) * static_cast<uint64_t>(n)) >> 32);
}

float Random::random01() {
    // 24 bits fill a float's mantissa exactly, so the result is never rounded up to 1.
    return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f);
}

float Random::range(float lo, float hi) {
    if (!(hi > lo)) return lo;
    const float value = lo + (hi - lo) * random01();
    return value < hi ? value : lo;
}

}  // namespace eng
