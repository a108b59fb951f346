#pragma once
// Single pixels of an in-memory RGBA8 image (row 0 at the top; callers in bottom-up coordinates pass
// height − y), colour comparison with a tolerance, and conversion between straight and premultiplied
// alpha. The packed colour is r + g·2^8 + b·2^16 + a·2^24, so a packed value above 0xFFFFFF means alpha
// above 0.
//
// Coordinates outside the image read as transparent black (0) and write nothing: the callers test mask
// pictures under a finger that can leave them.
#include <cstdint>
#include <vector>

#include "engine/base/Color.h"

namespace eng {
class Image;
}

class ZQGraphics {
public:
    static uint32_t getPointColor(const eng::Image* image, int x, int y);
    static void getPointColor(const eng::Image* image, int x, int y, eng::Color4B& out);
    static void setPointColor(eng::Image* image, int x, int y, const eng::Color4B& colour);

    static uint32_t getImagePointColor(const eng::Image* image, int x, int y) { return getPointColor(image, x, y); }
    static void getImagePointColor(const eng::Image* image, int x, int y, eng::Color4B& out) {
        getPointColor(image, x, y, out);
    }
    static void setImagePointColor(eng::Image* image, int x, int y, const eng::Color4B& colour) {
        setPointColor(image, x, y, colour);
    }

    // True when some colour of the list is within tolerance (sum of the four channel differences).
    static bool color4BEqual(const eng::Color4B& colour, const std::vector<eng::Color4B>& list, int tolerance);

    // Premultiply: r, g, b × a / 255, truncated.
    static void blendAlpha(eng::Image* image);
    // Back to straight alpha: r, g, b ÷ (a / 255), truncated and kept within 255; alpha 0 is left as is.
    static void unblendAlpha(eng::Image* image);
};
