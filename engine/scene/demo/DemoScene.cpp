#include "engine/scene/demo/DemoScene.h"

#include <cmath>
#include <string>

#include "engine/action/IntervalActions.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Animate.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Director.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrame.h"

namespace eng::demo {

namespace {

// A disc (or a rounded square when `square`) of one colour with a darker rim, cached under `key`.
Texture2D* drawnTexture(const std::string& key, int size, Color4B fill, bool square) {
    TextureCache* cache = TextureCache::getInstance();
    if (Texture2D* cached = cache->textureForKey(key)) return cached;
    Image* image = Image::create();
    if (!image || !image->initWithSize(size, size)) return nullptr;
    const float c = static_cast<float>(size - 1) / 2;
    const Color4B rim{static_cast<uint8_t>(fill.r / 2), static_cast<uint8_t>(fill.g / 2),
                      static_cast<uint8_t>(fill.b / 2), 255};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = std::fabs(static_cast<float>(x) - c), dy = std::fabs(static_cast<float>(y) - c);
            const float d = square ? std::fmax(dx, dy) : std::hypot(dx, dy);
            if (d > c) continue;
            image->setPixel(x, y, d > c - 3 ? rim : fill);
        }
    }
    return cache->addUIImage(image, key);
}

Sprite* drawnSprite(const std::string& key, int size, Color4B fill, bool square) {
    Texture2D* texture = drawnTexture(key, size, fill, square);
    return texture ? Sprite::createWithTexture(texture) : nullptr;
}

}  // namespace

Scene* createDemoScene() {
    Scene* scene = Scene::create();
    if (!scene) return nullptr;
    const Size win = Director::getInstance()->getWinSize();

    LayerColor* background = LayerColor::create(Color4B{120, 190, 230, 255}, win.width, win.height);
    if (background) scene->addChild(background, -1, kBackgroundTag);

    if (LabelTTF* title = LabelTTF::create("Hospital engine demo", "Arial", 40)) {
        title->setPosition(Point(win.width / 2, win.height - 60));
        title->setColor(Color3B{255, 255, 255});
        scene->addChild(title, 1, kTitleTag);
    }

    if (Sprite* rotating = drawnSprite("demo:square", 96, Color4B{250, 200, 60, 255}, true)) {
        rotating->setPosition(Point(win.width * 0.25f, win.height * 0.5f));
        rotating->runAction(RepeatForever::create(RotateBy::create(3, 360)));
        scene->addChild(rotating, 0, kRotatingTag);
    }

    if (Sprite* fading = drawnSprite("demo:disc", 96, Color4B{240, 90, 110, 255}, false)) {
        fading->setPosition(Point(win.width * 0.75f, win.height * 0.5f));
        fading->runAction(RepeatForever::create(Sequence::create(FadeOut::create(1), FadeIn::create(1))));
        scene->addChild(fading, 0, kFadingTag);
    }

    // Three colours of one picture played as a flip-book.
    Texture2D* a = drawnTexture("demo:frame-a", 64, Color4B{90, 200, 120, 255}, false);
    Texture2D* b = drawnTexture("demo:frame-b", 64, Color4B{90, 120, 220, 255}, false);
    Texture2D* c = drawnTexture("demo:frame-c", 64, Color4B{200, 90, 220, 255}, false);
    if (a && b && c) {
        Animation* animation = Animation::createWithSpriteFrames(
            {SpriteFrame::createWithTexture(a), SpriteFrame::createWithTexture(b),
             SpriteFrame::createWithTexture(c)},
            0.3f, static_cast<unsigned>(-1));
        Sprite* animated = Sprite::createWithTexture(a);
        Animate* animate = Animate::create(animation);
        if (animated && animate) {
            animated->setPosition(Point(win.width * 0.5f, win.height * 0.5f));
            animated->runAction(animate);
            scene->addChild(animated, 0, kAnimatedTag);
        }
    }

    // A row of small squares in one batch; the placeholder picture when the assets have it.
    const std::string placeholder = "base/none.png";
    SpriteBatchNode* batch =
        FileUtils::instance().isFileExist(placeholder) ? SpriteBatchNode::create(placeholder, 8) : nullptr;
    if (!batch) {
        Texture2D* dot = drawnTexture("demo:dot", 24, Color4B{255, 255, 255, 255}, true);
        batch = dot ? SpriteBatchNode::createWithTexture(dot, 8) : nullptr;
    }
    if (batch) {
        for (int i = 0; i < 8; ++i) {
            Sprite* sprite = Sprite::createWithTexture(batch->getTexture());
            sprite->setPosition(Point(static_cast<float>(i) * 40.0f, 0));
            sprite->setColor(
                Color3B{static_cast<uint8_t>(255 - i * 25), static_cast<uint8_t>(80 + i * 20), 200});
            batch->addChild(sprite);
        }
        batch->setPosition(Point(win.width / 2 - 140, 120));
        scene->addChild(batch, 0, kBatchTag);
    }

    Sprite* normal = drawnSprite("demo:button", 120, Color4B{80, 170, 90, 255}, true);
    Sprite* pressed = drawnSprite("demo:button-pressed", 120, Color4B{50, 120, 60, 255}, true);
    if (normal && pressed) {
        MenuItemImage* button = MenuItemImage::createWithSprites(normal, pressed, nullptr,
                                                                 [](Ref*) { log("demo", "demo: tapped"); });
        if (button) {
            button->setPosition(Point(win.width / 2, 230));
            button->setTag(kButtonTag);
            if (Menu* menu = Menu::create({button})) scene->addChild(menu, 2, kMenuTag);
        }
    }
    return scene;
}

}  // namespace eng::demo
