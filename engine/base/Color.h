#pragma once
// Colours (RGB and RGBA bytes, RGBA floats) and the blend function as GL enum numbers.
#include <cstdint>

namespace eng {

// The byte colours have constructors (not only aggregate initialisation), so Color4B(0, 0, 0, 0) reads
// the same to every compiler the project builds with.
struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t pr, uint8_t pg, uint8_t pb) : r(pr), g(pg), b(pb) {}
    constexpr bool operator==(const Color3B&) const = default;
    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t pr, uint8_t pg, uint8_t pb, uint8_t pa) : r(pr), g(pg), b(pb), a(pa) {}
    constexpr bool operator==(const Color4B&) const = default;
};

struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color4F() = default;
    constexpr Color4F(float pr, float pg, float pb, float pa) : r(pr), g(pg), b(pb), a(pa) {}
    explicit constexpr Color4F(Color4B c) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
    explicit constexpr Color4F(Color3B c, uint8_t alpha = 255)
        : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(alpha / 255.f) {}
    constexpr bool operator==(const Color4F&) const = default;
};

// GL blend factors as plain numbers so that base code needs no GL header.
namespace blend {
inline constexpr uint32_t kZero = 0;
inline constexpr uint32_t kOne = 1;
inline constexpr uint32_t kSrcAlpha = 0x0302;
inline constexpr uint32_t kOneMinusSrcAlpha = 0x0303;  // 771
inline constexpr uint32_t kDstAlpha = 0x0304;
inline constexpr uint32_t kOneMinusDstAlpha = 0x0305;
inline constexpr uint32_t kDstColor = 0x0306;
inline constexpr uint32_t kOneMinusDstColor = 0x0307;
inline constexpr uint32_t kSrcColor = 0x0300;
inline constexpr uint32_t kOneMinusSrcColor = 0x0301;
}  // namespace blend

struct BlendFunc {
    uint32_t src = blend::kOne;
    uint32_t dst = blend::kOneMinusSrcAlpha;
    constexpr bool operator==(const BlendFunc&) const = default;

    // Premultiplied textures (the engine's convention) and the straight-alpha form.
    static constexpr BlendFunc alphaPremultiplied() { return {blend::kOne, blend::kOneMinusSrcAlpha}; }
    static constexpr BlendFunc alphaNonPremultiplied() { return {blend::kSrcAlpha, blend::kOneMinusSrcAlpha}; }
    static constexpr BlendFunc additive() { return {blend::kSrcAlpha, blend::kOne}; }
    static constexpr BlendFunc disable() { return {blend::kOne, blend::kZero}; }
};

}  // namespace eng
