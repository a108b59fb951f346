#pragma once
// The fade transition's picture: a full-window quad of one colour (black by default) at the
// transition's overlay alpha, drawn over the scenes.
#include <cstdint>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace eng {

class FadeOverlay {
public:
    // Draws a quad over (0, 0) .. windowSize in world coordinates at alpha (0 draws nothing).
    static void draw(const Size& windowSize, uint8_t alpha, Color3B color = Color3B::black());
};

}  // namespace eng
