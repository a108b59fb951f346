#pragma once
// ZQSpriteTile: a toolkit sprite whose picture repeats: its texture wraps (linear filtering, repeat on
// both axes), so a texture rectangle larger than the picture shows it side by side. The wrap is set on
// the shared texture, so every sprite showing the same file samples it that way afterwards.
//
// Repeating needs a picture whose sides are powers of two; any other keeps clamping (a log line), which
// stretches its edge pixels over the rest of the rectangle.
#include <string>

#include "src/toolkit/sprite/ZQSprite.h"

class ZQSpriteTile : public ZQSprite {
public:
    // Null (with a log line) when the picture does not load.
    static ZQSpriteTile* create(const std::string& file, const eng::Rect& rect);
    ~ZQSpriteTile() override;
};
