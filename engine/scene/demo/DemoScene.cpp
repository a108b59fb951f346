/*
 * Builds the demo scene in one pass, from the background up to the curtain. Several helpers look
 * for a file first and fall back to a picture or settings made in code, with drawn pictures shared
 * through the texture cache by key. Parts that cannot be made are left out, and only a missing
 * scene or layer makes the whole build fail. Button handlers run later, on a tap: they play the
 * sound, log, and write to the status label through the DemoLayer, whose pointer they keep without
 * retaining it.
 */
#include "engine/scene/demo/DemoScene.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/action/EaseActions.h"
#include "engine/action/InstantActions.h"
#include "engine/action/IntervalActions.h"
#include "engine/audio/AudioEngine.h"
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
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/demo/DemoLayer.h"

namespace eng::demo {

namespace {

constexpr const char* kTag = "demo";
constexpr const char* kHint = "Tap the buttons, press Esc or F1, Ctrl-drag for two fingers";

// A disc (or a rounded square when `square`) of one colour with a darker rim, cached under `key`.
Texture2D* drawnTexture(const std::string& key, int size, Color4B fill, bool square) {
    TextureCache* cache = TextureCache::getInstance();
    // A hit ignores size, fill and square, so two different pictures must never share a key.
    if (Texture2D* cached = cache->textureForKey(key)) return cached;
    Image* image = Image::create();
    if (!image || !image->initWithSize(size, size)) return nullptr;
    // Middle of the pixel grid: for a size of 80 it is 39.5, the same distance from pixel 0 and
    // pixel 79.
    const float c = static_cast<float>(size - 1) / 2;
    // Half of each channel, so 240, 150, 40 gives a rim of 120, 75, 20; the rim is opaque whatever
    // the alpha of the fill.
    const Color4B rim{static_cast<uint8_t>(fill.r / 2), static_cast<uint8_t>(fill.g / 2),
                      static_cast<uint8_t>(fill.b / 2), 255};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = std::fabs(static_cast<float>(x) - c), dy = std::fabs(static_cast<float>(y) - c);
            // The larger offset gives straight sides and never exceeds c, so a square fills the
            // whole image; the true distance gives a circle and leaves the corners unset.
            const float d = square ? std::fmax(dx, dy) : std::hypot(dx, dy);
            if (d > c) continue;
            // The rim is 3 pixels wide: in a square of 56, c is 27.5, so columns 0, 1 and 2 (27.5,
            // 26.5, 25.5) lie above 24.5 and column 3, at exactly 24.5, takes the fill.
            image->setPixel(x, y, d > c - 3 ? rim : fill);
        }
    }
    return cache->addUIImage(image, key);
}

Sprite* drawnSprite(const std::string& key, int size, Color4B fill, bool square) {
    Texture2D* texture = drawnTexture(key, size, fill, square);
    return texture ? Sprite::createWithTexture(texture) : nullptr;
}

bool hasAsset(const std::string& file) { return FileUtils::instance().isFileExist(file); }

// The asset picture when the tree has it, else a disc drawn in code. `pressed` darkens it, for the
// selected state of items that have no pressed picture of their own.
Sprite* picture(const std::string& file, Color4B fallback, int fallbackSize, bool pressed = false) {
    Sprite* sprite = hasAsset(file) ? Sprite::create(file) : nullptr;
    // Also reached when the file exists but no sprite could be made from it. The normal and
    // pressed states use the same key, so they share one texture and differ only in the sprite's
    // tint.
    if (!sprite) sprite = drawnSprite("demo:" + file, fallbackSize, fallback, false);
    if (sprite && pressed) sprite->setColor(Color3B{180, 180, 180});
    return sprite;
}

// Silent without the asset tree: the audio device is not even opened.
void playTapSound() {
    if (hasAsset(kTapSound)) AudioEngine::getInstance()->playEffect(kTapSound);
}

MenuItemImage* pictureItem(const std::string& file, Color4B fallback, MenuItem::Callback callback) {
    Sprite* normal = picture(file, fallback, 80);
    Sprite* pressed = picture(file, fallback, 80, true);
    if (!normal) return nullptr;
    return MenuItemImage::createWithSprites(normal, pressed, nullptr, std::move(callback));
}

// The game's toolbar buttons in a row: back, menu (opens while pressed), music (switches on and
// off), info.
std::vector<MenuItem*> buttonRow(DemoLayer* layer, float centreX, float y) {
    const Color4B blue{60, 140, 230, 255}, orange{240, 150, 40, 255}, pink{230, 90, 150, 255},
        purple{140, 90, 220, 255};
    std::vector<MenuItem*> items;

    MenuItemImage* back = pictureItem("button/back.png", blue, [layer](Ref*) {
        playTapSound();
        log(kTag, "demo: back button");
        layer->showStatus("Back button");
    });

    MenuItemImage* menu = nullptr;
    if (Sprite* normal = picture("button/menu.png", orange, 80)) {
        Sprite* opened = hasAsset("button/menu_opened.png") ? picture("button/menu_opened.png", orange, 80)
                                                            : picture("button/menu.png", orange, 80, true);
        menu = MenuItemImage::createWithSprites(normal, opened, nullptr, [layer](Ref*) {
            playTapSound();
            log(kTag, "demo: menu button");
            layer->showStatus("Menu button");
        });
    }

    // Made without a handler, because the handler has to capture the finished item to change its
    // pictures.
    MenuItemImage* music = pictureItem("button/music_on.png", pink, nullptr);
    if (music) {
        // Shared: the item may call a copy of its handler.
        auto on = std::make_shared<bool>(true);
        music->setCallback([layer, music, pink, on](Ref*) {
            playTapSound();
            *on = !*on;
            // The flag starts true and is flipped before use, so the first tap gives false and the
            // text "Music off". Only the button's look, the log and the status change; nothing
            // here starts or stops music.
            const bool now = *on;
            const std::string file = now ? "button/music_on.png" : "button/music_off.png";
            const Color4B colour = now ? pink : Color4B{150, 150, 160, 255};
            // If no picture can be made the item keeps its old one, while the flag, the log and
            // the status still change.
            if (Sprite* normal = picture(file, colour, 80)) {
                music->setNormalImage(normal);
                music->setSelectedImage(picture(file, colour, 80, true));
            }
            log(kTag, now ? "demo: music on" : "demo: music off");
            layer->showStatus(now ? "Music on" : "Music off");
        });
    }

    MenuItemImage* info = pictureItem("button/info.png", purple, [layer](Ref*) {
        playTapSound();
        log(kTag, "demo: info button");
        layer->showStatus("Info button");
    });

    MenuItemImage* row[] = {back, menu, music, info};
    const int tags[] = {kBackButtonTag, kMenuButtonTag, kMusicButtonTag, kInfoButtonTag};
    constexpr float kSpacing = 110;
    for (int i = 0; i < 4; ++i) {
        MenuItemImage* item = row[i];
        // A missing button is skipped but its place stays empty, since the position comes from the
        // index.
        if (!item) continue;
        // Centres four places on centreX: the offsets are -165, -55, 55 and 165.
        item->setPosition(Point(centreX + (static_cast<float>(i) - 1.5f) * kSpacing, y));
        item->setTag(tags[i]);
        items.push_back(item);
    }
    return items;
}

// The test button: its selected picture while pressed.
MenuItemImage* testButton(DemoLayer* layer) {
    auto callback = [layer](Ref*) {
        playTapSound();
        log(kTag, "demo: test button");
        layer->showStatus("Test button");
    };
    if (hasAsset("test/btn.png"))
        return MenuItemImage::create("test/btn.png", "test/btn_selected.png", "test/btn_disabled.png",
                                     callback);
    Sprite* normal = drawnSprite("demo:test", 56, Color4B{70, 150, 240, 255}, true);
    // A separate key, since this colour differs from the normal one and the cache looks at the key
    // alone.
    Sprite* pressed = drawnSprite("demo:test-pressed", 56, Color4B{30, 80, 170, 255}, true);
    return normal ? MenuItemImage::createWithSprites(normal, pressed, nullptr, callback) : nullptr;
}

// A soft mist blown to the left: the description file when there is one, else the same in code.
ParticleSystem* spray() {
    // A description that exists but fails to load falls through to the settings below.
    if (hasAsset("particles/spray.plist"))
        if (ParticleSystem* system = ParticleSystem::create("particles/spray.plist")) return system;
    ParticleSystem* system = ParticleSystem::createWithTotalParticles(60);
    if (!system) return nullptr;
    system->setLife(0.55f);
    system->setLifeVar(0.15f);
    // Matches the births to the room for 60 particles: about 109 a second, each living 0.55
    // seconds on average, keeps about 60 alive.
    system->setEmissionRate(60 / 0.55f);
    system->setAngle(180);
    system->setAngleVar(12);
    system->setSpeed(230);
    system->setSpeedVar(50);
    system->setStartSize(12);
    // Each particle grows to three times its size while its alpha falls from 0.85 to 0, so it
    // thins out instead of vanishing at once.
    system->setEndSize(36);
    system->setStartColor(Color4F(0.85f, 1.0f, 0.95f, 0.85f));
    system->setEndColor(Color4F(0.9f, 1.0f, 0.96f, 0.0f));
    return system;
}

// The curtain slides down over everything, stays a moment, slides back up and hides: node
// transitions the game uses between its scenes. A picture when there is one, else a red layer.
Node* curtain(const Size& win) {
    Node* node = nullptr;
    Point open, closed;
    if (Sprite* sprite = hasAsset("disease/curtain.png") ? Sprite::create("disease/curtain.png") : nullptr) {
        const float h = sprite->getContentSize().height;
        // A sprite is placed by its centre, so half its height above the window puts its lower
        // edge on the top border: with both 640 high, y is 960 open and 320 closed.
        open = Point(win.width / 2, win.height + h / 2);
        closed = Point(win.width / 2, win.height / 2);
        node = sprite;
    } else if (LayerColor* layer = LayerColor::create(Color4B{190, 40, 60, 255}, win.width, win.height)) {
        open = Point(0, win.height);  // a layer's position is its lower-left corner
        closed = Point(0, 0);
        node = layer;
    }
    if (!node) return nullptr;
    node->setPosition(open);
    // With the header's times the curtain is shut from 1.1 to 1.5 seconds and hidden at 2.1 (0.5 +
    // 0.6 + 0.4 + 0.6). It slows down as it closes and gathers speed as it opens.
    node->runAction(Sequence::create(DelayTime::create(kCurtainDelay),
                                     EaseSineOut::create(MoveTo::create(kCurtainSlide, closed)),
                                     DelayTime::create(kCurtainHold),
                                     EaseSineIn::create(MoveTo::create(kCurtainSlide, open)),
                                     Hide::create()));
    return node;
}

}  // namespace

Scene* createDemoScene() {
    Scene* scene = Scene::create();
    DemoLayer* layer = DemoLayer::create();
    // Both are autoreleased, so returning early leaves nothing to delete by hand.
    if (!scene || !layer) return nullptr;
    const Size win = Director::getInstance()->getWinSize();
    const float centreX = win.width / 2;
    // Rows from the top: title, toolbar buttons, moving pictures, the buttons to press, the batch,
    // the status line. Across, everything keeps to the centre or to quarters of the width, so wider
    // screens spread it out and nothing is cut off.
    const float toolbarY = win.height - 175, picturesY = 410, buttonsY = 230;

    LayerColor* background = LayerColor::create(Color4B{120, 190, 230, 255}, win.width, win.height);
    if (background) scene->addChild(background, -1, kBackgroundTag);

    if (LabelTTF* title = LabelTTF::create("Hospital engine demo", "Arial", 40)) {
        title->setPosition(Point(centreX, win.height - 60));
        title->setColor(Color3B{255, 255, 255});
        scene->addChild(title, 1, kTitleTag);
    }

    // The input layer and its status line along the bottom.
    scene->addChild(layer, 1, kLayerTag);
    if (LabelTTF* status = LabelTTF::create(kHint, "Arial", 24)) {
        status->setPosition(Point(centreX, 48));
        status->setColor(Color3B{30, 60, 110});
        // A child of the layer, which is what keeps the label alive for the plain pointer set
        // next.
        layer->addChild(status, 0, kStatusTag);
        layer->setStatusLabel(status);
    }

    if (Sprite* rotating = drawnSprite("demo:square", 96, Color4B{250, 200, 60, 255}, true)) {
        rotating->setPosition(Point(win.width * 0.25f, picturesY));
        rotating->runAction(RepeatForever::create(RotateBy::create(3, 360)));
        scene->addChild(rotating, 0, kRotatingTag);
    }

    if (Sprite* fading = drawnSprite("demo:disc", 96, Color4B{240, 90, 110, 255}, false)) {
        fading->setPosition(Point(win.width * 0.75f, picturesY));
        fading->runAction(RepeatForever::create(Sequence::create(FadeOut::create(1), FadeIn::create(1))));
        scene->addChild(fading, 0, kFadingTag);
    }

    // Three colours of one picture played as a flip-book.
    Texture2D* a = drawnTexture("demo:frame-a", 64, Color4B{90, 200, 120, 255}, false);
    Texture2D* b = drawnTexture("demo:frame-b", 64, Color4B{90, 120, 220, 255}, false);
    Texture2D* c = drawnTexture("demo:frame-c", 64, Color4B{200, 90, 220, 255}, false);
    if (a && b && c) {
        // Three frames at 0.3 seconds make a round of 0.9 seconds. The cast turns -1 into the
        // largest unsigned value.
        Animation* animation = Animation::createWithSpriteFrames(
            {SpriteFrame::createWithTexture(a), SpriteFrame::createWithTexture(b),
             SpriteFrame::createWithTexture(c)},
            0.3f, static_cast<unsigned>(-1));
        // Starts on the first frame's texture, so the right picture shows even before the action's
        // first step.
        Sprite* animated = Sprite::createWithTexture(a);
        Animate* animate = Animate::create(animation);
        if (animated && animate) {
            animated->setPosition(Point(centreX, picturesY));
            animated->runAction(animate);
            scene->addChild(animated, 0, kAnimatedTag);
        }
    }

    // A row of tinted sparkles in one batch (one draw call); drawn squares without the assets.
    const std::string sparkle = "particles/sparkle.png";
    SpriteBatchNode* batch = hasAsset(sparkle) ? SpriteBatchNode::create(sparkle, 8) : nullptr;
    float batchScale = 0.6f;
    // Covers both a missing file and a batch that could not be made from it.
    if (!batch) {
        Texture2D* dot = drawnTexture("demo:dot", 24, Color4B{255, 255, 255, 255}, true);
        batch = dot ? SpriteBatchNode::createWithTexture(dot, 8) : nullptr;
        batchScale = 1;
    }
    if (batch) {
        const Color3B rainbow[8] = {{240, 70, 70},  {250, 150, 40}, {250, 220, 50}, {110, 210, 80},
                                    {40, 200, 190}, {60, 130, 240}, {150, 90, 230}, {230, 80, 190}};
        for (int i = 0; i < 8; ++i) {
            // Uses the batch's own texture, because a batch draws all its children from a single
            // one.
            Sprite* sprite = Sprite::createWithTexture(batch->getTexture());
            if (!sprite) continue;
            sprite->setPosition(Point(static_cast<float>(i) * 40.0f, 0));
            sprite->setScale(batchScale);
            sprite->setColor(rainbow[i]);
            batch->addChild(sprite);
        }
        // The eight sprites span 0 to 7 * 40 = 280, so shifting by half of that, 140, centres the
        // row.
        batch->setPosition(Point(centreX - 140, 120));
        scene->addChild(batch, 0, kBatchTag);
    }

    if (ParticleSystem* particles = spray()) {
        // Set 80 to the right of the three-quarter line because the mist blows left: 230 a second
        // for 0.55 seconds carries it about 126, to both sides of that line.
        particles->setPosition(Point(win.width * 0.75f + 80, buttonsY));
        scene->addChild(particles, 1, kParticlesTag);
    }

    // One menu for every button; the green one comes first (scripts find it as Menu/MenuItemImage).
    std::vector<MenuItem*> items;
    Sprite* normal = drawnSprite("demo:button", 120, Color4B{80, 170, 90, 255}, true);
    Sprite* pressed = drawnSprite("demo:button-pressed", 120, Color4B{50, 120, 60, 255}, true);
    // Here both pictures are required, unlike in testButton and pictureItem.
    if (normal && pressed) {
        MenuItemImage* button = MenuItemImage::createWithSprites(normal, pressed, nullptr, [layer](Ref*) {
            playTapSound();
            log(kTag, "demo: tapped");
            layer->showStatus("Tapped!");
        });
        if (button) {
            button->setPosition(Point(centreX, buttonsY));
            button->setTag(kButtonTag);
            items.push_back(button);
        }
    }
    for (MenuItem* item : buttonRow(layer, centreX, toolbarY)) items.push_back(item);
    if (MenuItemImage* test = testButton(layer)) {
        test->setPosition(Point(win.width * 0.25f, buttonsY));
        test->setTag(kTestButtonTag);
        items.push_back(test);
    }
    // Order 2 puts the buttons above the input layer and the spray, both at 1, yet below the
    // curtain.
    if (Menu* menu = Menu::createWithArray(items)) scene->addChild(menu, 2, kMenuTag);

    if (Node* cover = curtain(win)) scene->addChild(cover, kCurtainZOrder, kCurtainTag);
    return scene;
}

}  // namespace eng::demo
