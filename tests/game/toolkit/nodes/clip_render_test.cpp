// Pixels: a clipped layer in its own and in its parent's space, nested clips, the rectangle reused
// during a screen capture, and the corner frame. Screenshots go to the temporary folder
// (toolkit-shots/) for a look.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/platform/EglGLView.h"
#include "engine/render/Image.h"
#include "engine/scene/RenderTexture.h"
#include "src/toolkit/layer/ZQLayer.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "tests/game/toolkit/nodes/ToolkitTest.h"

namespace hospital::test {
namespace {

class ClipTest : public ToolkitTest {
protected:
    // A white square of the given world size, centred at the point (in its parent's space).
    static ZQSprite* square(float cx, float cy, float size, eng::Color3B tint = eng::Color3B::white()) {
        ZQSprite* s = ZQSprite::create("test/square100.png");
        s->setPosition(cx, cy);
        s->setScale(size / 100);
        s->setColor2(tint);
        return s;
    }
    eng::Image* frame(const std::string& shot) {
        h().step();
        const auto dir = std::filesystem::temp_directory_path() / "toolkit-shots";
        h().screenshot((dir / (shot + ".png")).string());
        return h().capture();
    }
    static bool lit(eng::Image* image, int x, int y) {
        const eng::Color4B c = pixelAt(image, x, y);
        return c.r > 200 && c.g > 200 && c.b > 200;
    }
    static bool green(eng::Image* image, int x, int y) {
        const eng::Color4B c = pixelAt(image, x, y);
        return c.g > 200 && c.r < 60 && c.b < 60;
    }
    static bool dark(eng::Image* image, int x, int y) {
        const eng::Color4B c = pixelAt(image, x, y);
        return c.r < 30 && c.g < 30 && c.b < 30;
    }
};

TEST_F(ClipTest, OwnSpaceAndParentSpace) {
    ZQLayer* own = ZQLayer::create();
    own->setPosition(100, 100);
    own->addChild2(square(150, 150, 300));      // world 100 … 400
    own->setClipArea(eng::Rect(50, 50, 100, 100), false);  // world 150 … 250
    scene()->addChild(own);
    ZQLayer* parentSpace = ZQLayer::create();
    parentSpace->setPosition(200, 0);
    parentSpace->addChild2(square(400, 600, 300));  // world 450 … 750, 450 … 750
    parentSpace->setClipArea(eng::Rect(500, 500, 100, 100), true);  // world 500 … 600
    scene()->addChild(parentSpace);
    eng::Image* image = frame("clip_own_and_parent");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(lit(image, 200, 200));
    EXPECT_TRUE(lit(image, 151, 249));
    EXPECT_TRUE(dark(image, 148, 200));
    EXPECT_TRUE(dark(image, 252, 200));
    EXPECT_TRUE(dark(image, 120, 380));  // the square's own corner, outside the clip
    EXPECT_TRUE(lit(image, 550, 550));
    EXPECT_TRUE(dark(image, 650, 550));  // inside the clip had it been taken in the layer's space
    EXPECT_TRUE(dark(image, 470, 470));
    EXPECT_TRUE(own->hasScissorRect());
    EXPECT_EQ(own->getScissorRect(), eng::Rect(150, 150, 100, 100));

    // Switched off, the layer draws whole.
    own->setClipEnabled(false);
    image = frame("clip_off");
    EXPECT_TRUE(lit(image, 120, 380));
}

TEST_F(ClipTest, NestedClipsIntersectAndTheInnerGivesTheOuterBack) {
    ZQLayer* outer = ZQLayer::create();
    outer->setClipArea(eng::Rect(100, 100, 300, 300), false);
    ZQLayer* inner = ZQLayer::create();
    inner->setClipArea(eng::Rect(250, 250, 300, 300), false);
    inner->addChild2(square(512, 384, 1024));
    outer->addChild2(inner, 0);
    outer->addChild2(square(100, 200, 200, eng::Color3B(0, 255, 0)), 1);  // 0 … 200 both ways, drawn after
    scene()->addChild(outer);
    eng::Image* image = frame("clip_nested");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(lit(image, 300, 300));     // both clips
    EXPECT_TRUE(dark(image, 450, 450));    // the inner clip only
    EXPECT_TRUE(dark(image, 300, 200));    // the outer clip only, nothing there
    EXPECT_TRUE(green(image, 150, 150));   // the later sibling, clipped by the outer clip
    EXPECT_TRUE(dark(image, 50, 150));     // and not outside it
}

TEST_F(ClipTest, ACaptureReusesTheRectangleFromTheScreen) {
    ZQLayer* layer = ZQLayer::create();
    layer->setPosition(100, 100);
    layer->addChild2(square(150, 150, 300));
    layer->setClipArea(eng::Rect(50, 50, 100, 100), false);  // world 150 … 250 on screen
    scene()->addChild(layer);
    frame("capture_before");
    ASSERT_EQ(layer->getScissorRect(), eng::Rect(150, 150, 100, 100));

    layer->setPosition(150, 100);  // a capture would now compute world 200 … 300
    ZQLayer* fresh = ZQLayer::create();  // never drawn on screen
    fresh->addChild2(square(800, 400, 100));
    fresh->setClipArea(eng::Rect(790, 390, 5, 5), false);

    eng::RenderTexture* rt = eng::RenderTexture::create(1024, 768);
    ASSERT_NE(rt, nullptr);
    h().view()->makeCurrent();
    ZQUtils::s_isCaptureScreen = true;
    rt->beginWithClear(0, 0, 0, 1);
    scene()->visit();
    fresh->visit();
    rt->end();
    ZQUtils::s_isCaptureScreen = false;
    eng::Image* image = rt->createImage(true);
    ASSERT_NE(image, nullptr);
    image->saveToFile((std::filesystem::temp_directory_path() / "toolkit-shots" / "capture_rt.png").string(), false);
    EXPECT_TRUE(lit(image, 170, 200));
    EXPECT_TRUE(dark(image, 270, 200));
    EXPECT_TRUE(lit(image, 760, 360));  // unclipped
    EXPECT_EQ(layer->getScissorRect(), eng::Rect(150, 150, 100, 100));  // a capture computes nothing

    // Drawn into a render texture outside a capture, the rectangle is computed there but the one
    // from the screen is kept.
    rt->beginWithClear(0, 0, 0, 1);
    scene()->visit();
    rt->end();
    image = rt->createImage(true);
    EXPECT_TRUE(dark(image, 170, 200));
    EXPECT_TRUE(lit(image, 270, 200));
    EXPECT_EQ(layer->getScissorRect(), eng::Rect(150, 150, 100, 100));
}

TEST_F(ClipTest, TheCornerFrameSitsAtTheFourCorners) {
    ZQSprite* sprite = square(500, 400, 100);  // 450 … 550, 350 … 450
    sprite->setColor2(eng::Color3B(0, 0, 255));
    scene()->addChild(sprite);
    sprite->showSelectedFrame(true);
    eng::Image* image = frame("corner_frame");
    ASSERT_NE(image, nullptr);
    // Each piece's bend lies 8.5 points outside its corner on both axes, towards the outside.
    const auto yellow = [&](int x, int y) {
        const eng::Color4B c = pixelAt(image, x, y);
        return c.r > 200 && c.g > 170 && c.b < 120;
    };
    EXPECT_TRUE(yellow(441, 458));
    EXPECT_TRUE(yellow(558, 458));
    EXPECT_TRUE(yellow(558, 341));
    EXPECT_TRUE(yellow(441, 341));
    EXPECT_FALSE(yellow(500, 470));
    sprite->showSelectedFrame(false);
    image = frame("corner_frame_hidden");
    EXPECT_FALSE(yellow(441, 458));
}

}  // namespace
}  // namespace hospital::test
