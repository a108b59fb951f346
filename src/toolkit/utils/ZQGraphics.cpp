/*
 * Reads and writes single RGBA8 pixels, matches colours within a tolerance and converts whole
 * images between straight and premultiplied alpha. The pixel calls share one bounds-checked
 * lookup, so a null image or an outside coordinate is handled in one place.
 */
#include "src/toolkit/utils/ZQGraphics.h"

#include <algorithm>
#include <cstdlib>

#include "engine/render/Image.h"

namespace {

// Rows are tightly packed, four bytes a pixel: in an image 10 wide, x = 2, y = 1 lies at byte (2 +
// 10) × 4 = 48.
const uint8_t* pixelAt(const eng::Image* image, int x, int y) {
    if (!image || x < 0 || y < 0 || x >= image->getWidth() || y >= image->getHeight()) return nullptr;
    return image->getData() + (static_cast<size_t>(x) + static_cast<size_t>(y) * image->getWidth()) * 4;
}

}  // namespace

uint32_t ZQGraphics::getPointColor(const eng::Image* image, int x, int y) {
    const uint8_t* p = pixelAt(image, x, y);
    if (!p) return 0;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void ZQGraphics::getPointColor(const eng::Image* image, int x, int y, eng::Color4B& out) {
    const uint8_t* p = pixelAt(image, x, y);
    out = p ? eng::Color4B{p[0], p[1], p[2], p[3]} : eng::Color4B{0, 0, 0, 0};
}

void ZQGraphics::setPointColor(eng::Image* image, int x, int y, const eng::Color4B& colour) {
    auto* p = const_cast<uint8_t*>(pixelAt(image, x, y));
    if (!p) return;
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = colour.a;
}

// The four differences are summed, so (10,20,30,255) and (12,19,30,255) are 3 apart and match from
// tolerance 3 up. An empty list matches nothing.
bool ZQGraphics::color4BEqual(const eng::Color4B& c, const std::vector<eng::Color4B>& list, int tolerance) {
    return std::any_of(list.begin(), list.end(), [&](const eng::Color4B& l) {
        const int distance = std::abs(c.r - l.r) + std::abs(c.g - l.g) + std::abs(c.b - l.b) + std::abs(c.a - l.a);
        return distance <= tolerance;
    });
}

// Does not look at the premultiplied flag, so a second call multiplies again. At alpha 128 a
// channel of 100 becomes 100 × 128 / 255 = 50.
void ZQGraphics::blendAlpha(eng::Image* image) {
    if (!image) return;
    uint8_t* p = image->getData();
    for (size_t i = 0; i + 3 < image->getDataLen(); i += 4) {
        const unsigned a = p[i + 3];
        for (size_t c = 0; c < 3; ++c) p[i + c] = static_cast<uint8_t>(p[i + c] * a / 255u);
    }
    image->setPremultipliedAlpha(true);
}

void ZQGraphics::unblendAlpha(eng::Image* image) {
    if (!image) return;
    uint8_t* p = image->getData();
    for (size_t i = 0; i + 3 < image->getDataLen(); i += 4) {
        const unsigned a = p[i + 3];
        // Avoids dividing by zero.
        if (a == 0) continue;
        // Truncation loses a little on a round trip: 50 at alpha 128 returns as 99, not 100. The
        // cap stops a channel larger than its alpha from wrapping round in the byte.
        for (size_t c = 0; c < 3; ++c) p[i + c] = static_cast<uint8_t>(std::min(255u, p[i + c] * 255u / a));
    }
    image->setPremultipliedAlpha(false);
}
