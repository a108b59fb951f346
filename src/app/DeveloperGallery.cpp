/*
 * Builds one layer that shows the toolkit's drawing nodes in fixed places with captions. The
 * coordinates are written for a strip 1024 units wide, and the layer itself is shifted to centre
 * that strip in the visible area. A node that cannot be created is skipped, and the others keep
 * their places because each position comes from constants or a loop index.
 */
#include "src/app/DeveloperGallery.h"

#include <string>

#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/LayerColor.h"
#include "src/toolkit/layer/ZQLayerTile.h"
#include "src/toolkit/sprite/ZQSpriteShader.h"
#include "src/toolkit/sprite/ZQSpriteTile.h"

namespace hospital {
namespace {

constexpr const char* kPicture = "model/small/001.png";
constexpr const char* kMask = "test/shader/mask.png";
constexpr float kPictureScale = 0.75f;

void caption(eng::Node* gallery, const std::string& text, float x, float y) {
    if (eng::LabelTTF* label = eng::LabelTTF::create(text, "Arial", 17)) {
        label->setPosition(x, y);
        gallery->addChild(label, 2);
    }
}

// Puts a shader sprite and its caption on the gallery, the caption 100 units below the sprite's
// position. A null sprite gets no caption either, so its place in the grid stays empty.
void place(eng::Node* gallery, eng::Sprite* sprite, const std::string& text, float x, float y) {
    if (!sprite) return;
    sprite->setScale(kPictureScale);
    sprite->setPosition(x, y);
    gallery->addChild(sprite, 1);
    caption(gallery, text, x, y - 100);
}

}  // namespace

eng::Layer* createToolkitGallery() {
    eng::Director* director = eng::Director::getInstance();
    const eng::Point origin = director->getVisibleOrigin();
    const eng::Size size = director->getVisibleSize();
    eng::Layer* gallery = eng::Layer::create();
    // Centres the 1024-unit strip: with a visible width of 1366 the shift is (1366 − 1024) / 2 =
    // 171 units to the right of the visible origin.
    gallery->setPosition(origin.x + (size.width - 1024) / 2, origin.y);
    if (eng::LayerColor* back = eng::LayerColor::create(eng::Color4B(44, 48, 64, 255), size.width, size.height)) {
        // Takes the layer's shift back, so the background starts at the left edge of the visible
        // area and fills its whole width.
        back->setPosition(-(size.width - 1024) / 2, 0);
        gallery->addChild(back, 0);
    }

    if (ZQLayerTile* tiles = ZQLayerTile::create("forParent/bird1.png", 0.5f, 5, 2)) {
        tiles->setPosition(80, 740);
        gallery->addChild(tiles, 1);
        caption(gallery, "ZQLayerTile: 5 x 2 copies at 0.5, one batch", 80 + tiles->getTileWidth() / 2, 605);
    }
    if (ZQSpriteTile* repeat = ZQSpriteTile::create("test/tile/repeat.png", eng::Rect(0, 0, 320, 128))) {
        repeat->setPosition(740, 680);
        gallery->addChild(repeat, 1);
        caption(gallery, "ZQSpriteTile: a rect 5 x 2 times its picture", 740, 605);
    }

    eng::Texture2D* mask = eng::TextureCache::getInstance()->addImage(kMask);
    struct Shader {
        const char* name;
        ZQSpriteShader* sprite;
    };
    // Kept under its own type because setMaskColor() is called on it before it goes into the
    // table. It takes one colour in place of the mask texture, and the loop below recognises it by
    // its pointer.
    ZQSpriteShaderColorHSL* tint = ZQSpriteShaderColorHSL::create(kPicture);
    if (tint) tint->setMaskColor(eng::Color3B(60, 170, 230));
    const Shader shaders[] = {
        {"Hue", ZQSpriteShaderHue::create(kPicture)},
        {"Saturation", ZQSpriteShaderSaturation::create(kPicture)},
        {"Color", ZQSpriteShaderColor::create(kPicture)},
        {"Luminosity", ZQSpriteShaderLuminosity::create(kPicture)},
        {"Overlay", ZQSpriteShaderOverlay::create(kPicture)},
        {"Screen", ZQSpriteShaderScreen::create(kPicture)},
        {"Multiply", ZQSpriteShaderMultiply::create(kPicture)},
        {"ColorHSL (60, 170, 230)", tint},
    };
    // Five sprites go in the upper row and the rest in the lower one: index 6 gives 6 % 5 = 1, so
    // x = 310 and y = 190. The bound 8 must match the number of table entries.
    for (int i = 0; i < 8; ++i) {
        if (shaders[i].sprite && shaders[i].sprite != tint) shaders[i].sprite->setMaskTexture(mask);
        const float x = 110.f + 200.f * static_cast<float>(i % 5);
        const float y = i < 5 ? 440.f : 190.f;
        place(gallery, shaders[i].sprite, shaders[i].name, x, y);
    }

    // The subtracting equations with blend (ONE, ONE) over a light panel.
    const char* equations[] = {"SUBTRACT (src - dst)", "REVERSE (dst - src)"};
    // The two samples stand at x = 710 and 910, to the right of the lower shader row, which ends
    // at x = 510.
    for (int i = 0; i < 2; ++i) {
        const float x = 710.f + 200.f * static_cast<float>(i);
        if (eng::LayerColor* panel = eng::LayerColor::create(eng::Color4B(225, 225, 225, 255), 180, 190)) {
            // The offsets are half the panel's 180 x 190 size, which puts its middle on the point
            // where the sprite goes.
            panel->setPosition(x - 90, 190 - 95);
            gallery->addChild(panel, 1);
        }
        ZQSpriteBlendEquation* sprite = ZQSpriteBlendEquation::create(kPicture);
        if (!sprite) continue;
        if (i == 0) sprite->setGL_FUNC_SUBTRACT();
        else sprite->setGL_FUNC_REVERSE_SUBTRACT();
        // With both factors one, the colours enter the equation unscaled. Where the panel's
        // channel is 225 and an opaque picture pixel has 100, source minus destination clamps to 0
        // and the reverse leaves 125.
        sprite->setBlendFunc({eng::blend::kOne, eng::blend::kOne});
        sprite->setScale(kPictureScale);
        sprite->setPosition(x, 190);
        // Drawn above the panel at z-order 1, because the equation needs the panel's colour
        // already in the framebuffer.
        gallery->addChild(sprite, 2);
        caption(gallery, equations[i], x, 80);
    }
    return gallery;
}

}  // namespace hospital
