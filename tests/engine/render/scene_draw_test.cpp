// Whole-frame drawing: scissor clipping, batching and the counters, the fade overlay, statistics and
// skipped frames.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/render/FrameCapture.h"
#include "engine/render/GLProgram.h"
#include "engine/render/StatsOverlay.h"
#include "engine/scene/ClippingScissor.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"

namespace eng::test {
namespace {

using SceneDraw = RenderTest;

TEST_F(SceneDraw, ScissorClipsTheSubtreeAndNestedClipsIntersect) {
    struct Case {
        const char* name;
        float designWidth, designHeight;
        Rect outer, inner;  // inner is empty for a single clip
        int redFrom, redTo;  // screen columns expected red (half-open)
        float parentX = 0, clipScale = 1;  // the clip sits in a parent moved right, and is scaled
    };
    // A clip's columns are its rectangle after the transforms, cut by the clips around it. Nested:
    // 0 to 32 and 16 to 48 share 16 to 32. Design 128 wide on 64 pixels: 64 * 0.5 = 32. Last case:
    // 8 * 2 = 16 wide, starting at the parent's 16, and 24 * 2 = 48 high, the whole window.
    const Case cases[] = {
        {"left half", 64, 48, Rect(0, 0, 32, 48), Rect(), 0, 32},
        {"nested intersect", 64, 48, Rect(0, 0, 32, 48), Rect(16, 0, 32, 48), 16, 32},
        {"design scale 0.5", 128, 96, Rect(0, 0, 64, 96), Rect(), 0, 32},
        {"disjoint nested clips nothing", 64, 48, Rect(0, 0, 16, 48), Rect(32, 0, 16, 48), 0, 0},
        {"through the parent and own transform", 64, 48, Rect(0, 0, 8, 24), Rect(), 16, 32, 16, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartDirector();
        setDesign(c.designWidth, c.designHeight);
        Scene* scene = Scene::create();
        Node* holder = Node::create();
        holder->setPosition(c.parentX, 0);
        scene->addChild(holder);
        ClippingScissor* clip = ClippingScissor::create(c.outer);
        clip->setScale(c.clipScale);
        holder->addChild(clip);
        Node* parent = clip;
        if (c.inner.size.width > 0) {
            ClippingScissor* inner = ClippingScissor::create(c.inner);
            clip->addChild(inner);
            parent = inner;
        }
        // Big enough to cover the window from wherever the clip sits.
        LayerColor* fill = LayerColor::create(kRed, c.designWidth, c.designHeight);
        fill->setPosition(-c.parentX, 0);
        // Cancels the clip's own scale: 64 * 0.5 * 2 keeps the fill 64 wide on screen.
        fill->setScale(1 / c.clipScale);
        fill->ignoreAnchorPointForPosition(true);
        parent->addChild(fill);
        // Drawn after the clipped subtree: must not be clipped.
        LayerColor* bottomStrip = LayerColor::create(kWhite, c.designWidth, c.designHeight / 8);
        scene->addChild(bottomStrip);
        Image* frame = drawFrame(scene);
        // Row 24 is above the white strip and row 2 inside it, since the strip is 6 pixels high at
        // either design size (48 / 8, or 96 / 8 halved).
        for (int x = 0; x < kViewWidth; x += 4) {
            const bool red = x >= c.redFrom && x < c.redTo;
            EXPECT_TRUE(rgbNear(pixelAt(frame, x, 24), red ? kRed : kBlack)) << "column " << x;
            EXPECT_TRUE(rgbNear(pixelAt(frame, x, 2), kWhite)) << "column " << x;
        }
        EXPECT_FALSE(ScissorStack::isActive());
    }
}

TEST_F(SceneDraw, ScissorIsSetAsideInsideARenderTexture) {
    RenderTexture* rt = RenderTexture::create(16, 16);
    ScissorStack::push(Rect(0, 0, 2, 2));
    // glClear obeys the scissor test, so with the 2 x 2 rectangle still on, the texture would turn
    // red only in its corner and the check at (12, 12) would fail.
    rt->beginWithClear(1, 0, 0, 1);
    EXPECT_FALSE(ScissorStack::isActive());
    rt->end();
    EXPECT_EQ(ScissorStack::current(), Rect(0, 0, 2, 2));
    // Popped by hand to match the push above: the stack is shared state that outlives the test.
    ScissorStack::pop();
    EXPECT_TRUE(rgbaNear(rt->createImage()->getPixel(12, 12), kRed));
    EXPECT_FALSE(ScissorStack::isActive());
}

TEST_F(SceneDraw, QuadsSharingProgramAndBlendGoInOneDrawCallForUpToFourTextures) {
    struct Case {
        const char* name;
        int textures;      // distinct textures
        bool interleaved;  // A B C … A B C … instead of A A … B B …
        bool blendSplit;   // every other sprite another blend function
        bool customProgram;  // a program of its own (not merged across textures)
        unsigned expectedCalls;
    };
    // A batch closes when a fifth texture, another blend function or, with a custom program,
    // another texture arrives. Five textures in turn give ABCD, EABC, DEAB and so on: four sprites
    // a call, 1000 / 4 = 250. When neighbours always differ in blend, or in texture under the
    // custom program, each sprite costs a call.
    const Case cases[] = {
        {"one texture", 1, false, false, false, 1},
        {"two textures grouped", 2, false, false, false, 1},
        {"four textures interleaved", 4, true, false, false, 1},
        {"five textures interleaved", 5, true, false, false, 250},
        {"one texture, blends alternating", 1, false, true, false, 1000},
        {"two textures, custom program", 2, true, false, true, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartDirector();
        std::vector<Texture2D*> textures;
        // All are red but each is a texture of its own; batches go by texture, not by content.
        for (int t = 0; t < c.textures; ++t) textures.push_back(solidTexture(kRed));
        // This shader reads the single sampler u_texture, so a draw with it cannot choose between
        // several textures.
        GLProgram* custom = c.customProgram ? GLProgram::createWithSources(GLProgram::positionTextureColorVert(),
                                                  "varying vec2 v_texCoord; uniform sampler2D u_texture;"
                                                  "void main() { gl_FragColor = texture2D(u_texture, v_texCoord); }")
                                            : nullptr;
        Scene* scene = Scene::create();
        for (int i = 0; i < 1000; ++i) {
            // Grouped, the integer division gives runs: with two textures, sprites 0 to 499 take
            // the first and 500 to 999 the second.
            const int which = c.interleaved ? i % c.textures : i * c.textures / 1000;
            Sprite* sprite = Sprite::createWithTexture(textures[static_cast<size_t>(which)]);
            sprite->setPosition(static_cast<float>(i % 64), static_cast<float>(i % 48));
            if (c.blendSplit && i % 2) sprite->setBlendFunc(BlendFunc::additive());
            if (custom) sprite->setShaderProgram(custom);
            scene->addChild(sprite);
        }
        drawFrame(scene);
        EXPECT_EQ(Director::getInstance()->getDrawCalls(), c.expectedCalls);
        // Four corners for each of the 1000 sprites, however they are split into calls.
        EXPECT_EQ(Director::getInstance()->getVertices(), 4000u);
        EXPECT_EQ(Renderer::getInstance()->getLastFrameDrawCalls(), c.expectedCalls);
    }
}

TEST_F(SceneDraw, MergedDrawsShowEachSpriteItsOwnPicture) {
    // Five pictures in a row, interleaved so one draw call carries four textures and the next one the
    // fifth; every sprite must still show its own colour.
    const Color4B colours[] = {kRed, {0, 255, 0, 255}, {0, 0, 255, 255}, kWhite, {255, 255, 0, 255}};
    Scene* scene = Scene::create();
    for (int i = 0; i < 5; ++i) {
        Sprite* sprite = Sprite::createWithTexture(solidTexture(colours[i]));
        // Centres 12 apart and 8 wide after scaling, so no sprite covers a neighbour's sample
        // point.
        sprite->setPosition(6.f + 12.f * static_cast<float>(i), 24);
        sprite->setScale(2);
        scene->addChild(sprite);
    }
    Image* frame = drawFrame(scene);
    EXPECT_EQ(Director::getInstance()->getDrawCalls(), 2u);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(rgbNear(pixelAt(frame, 6 + 12 * i, 24), colours[i])) << "sprite " << i;
}

TEST_F(SceneDraw, ACustomDrawFlushesTheBatchSoOrderIsKept) {
    // Red sprite, then a clipped white layer, then a red sprite over it: the clip's flush must draw the
    // first sprite before the scissor changes, so it is not clipped away.
    Scene* scene = Scene::create();
    Texture2D* red = solidTexture(kRed);
    Sprite* first = Sprite::createWithTexture(red);
    // Covers columns 0 to 15, wholly outside the clip's 32 to 63; drawn late, under the scissor,
    // it would vanish.
    first->setPosition(8, 24);
    first->setScale(4);
    scene->addChild(first);
    ClippingScissor* clip = ClippingScissor::create(Rect(32, 0, 32, 48));
    clip->addChild(LayerColor::create(kWhite));
    scene->addChild(clip);
    Sprite* last = Sprite::createWithTexture(red);
    last->setPosition(48, 24);
    last->setScale(4);
    scene->addChild(last);
    Image* frame = drawFrame(scene);
    EXPECT_TRUE(rgbNear(pixelAt(frame, 8, 24), kRed));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 40, 40), kWhite));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 48, 24), kRed));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 20, 40), kBlack));
    // The first and last sprite share a texture but cannot share a call, as the clipped layer
    // comes between them.
    EXPECT_EQ(Director::getInstance()->getDrawCalls(), 3u);
}

TEST_F(SceneDraw, FadeDrawsABlackQuadAtTheOverlayAlpha) {
    Scene* first = Scene::create();
    first->addChild(LayerColor::create(kWhite));
    drawFrame(first);
    Scene* second = Scene::create();
    // Both scenes are white, so what lies under the overlay is 255 whichever one is showing.
    second->addChild(LayerColor::create(kWhite));
    auto* fade = TransitionFade::create(1.0f, second);
    ASSERT_NE(fade, nullptr);
    Director::getInstance()->replaceScene(fade);
    Image* frame = nullptr;
    // 15 steps of 1/60 s are 0.25 s of the 1 s fade. The bounds on alpha are wide; the exact
    // picture is checked against the alpha the fade reports.
    for (int i = 0; i < 15; ++i) frame = drawFrame(nullptr);  // a quarter of the way
    const int alpha = fade->getOverlayAlpha();
    EXPECT_GT(alpha, 60);
    EXPECT_LT(alpha, 200);
    // Black at alpha a over white leaves 255 * (1 - a / 255) = 255 - a, so an alpha of 127 shows
    // 128.
    const int expected = 255 - alpha;
    EXPECT_TRUE(rgbNear(pixelAt(frame, 32, 24),
                        Color4B{uint8_t(expected), uint8_t(expected), uint8_t(expected), 255}, 4));
}

TEST_F(SceneDraw, StatisticsOverlayDrawsAndReportsOnceASecond) {
    std::vector<std::string> reports;
    StatsOverlay::setTextSink([&](const std::string& text) { reports.push_back(text); });
    StatsOverlay::setEnabled(true);
    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::createWithTexture(solidTexture(kRed));
    // Four pixels wide at (40, 40), the sprite stays above the corner counted for ink below.
    sprite->setPosition(40, 40);
    scene->addChild(sprite);
    Image* frame = nullptr;
    // One second is 60 steps; the two extra absorb rounding in the summed time, and a second
    // report would need about 120.
    for (int i = 0; i < 62; ++i) frame = drawFrame(scene);
    StatsOverlay::setEnabled(false);
    // The sink refers to the local vector, so it is removed before the asserts, which may leave
    // the test early.
    StatsOverlay::setTextSink(nullptr);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("FPS 60.0"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("draw calls 1"), std::string::npos) << reports[0];
    // Some ink in the lower-left corner.
    int lit = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) lit += pixelAt(frame, x, y).r > 200 ? 1 : 0;
    EXPECT_GT(lit, 10);
}

TEST_F(SceneDraw, SkippedFramesDrawNothingButTheSceneStillRuns) {
    Scene* scene = Scene::create();
    LayerColor* layer = LayerColor::create(kRed);
    scene->addChild(layer);
    drawFrame(scene);
    s_view->setDrawingEnabled(false);
    layer->setColor(Color3B::white());
    Image* frame = drawFrame(scene);
    EXPECT_TRUE(rgbNear(pixelAt(frame, 32, 24), kRed));  // the last drawn frame stays
    EXPECT_EQ(Director::getInstance()->getDrawCalls(), 0u);
    // A capture request draws that one frame, then skipping goes on.
    Color4B captured{};
    FrameCapture::captureNextFrame([&](Image* image) { captured = pixelAt(image, 32, 24); });
    drawFrame(scene);
    EXPECT_TRUE(rgbNear(captured, kWhite));
    EXPECT_FALSE(s_view->isDrawingEnabled());
    // Red in the scene against white in the last drawn frame tells a skipped frame from a drawn
    // one.
    layer->setColor(Color3B{255, 0, 0});
    EXPECT_TRUE(rgbNear(pixelAt(drawFrame(scene), 32, 24), kWhite));
    s_view->setDrawingEnabled(true);
    layer->setColor(Color3B::white());
    EXPECT_TRUE(rgbNear(pixelAt(drawFrame(scene), 32, 24), kWhite));
}

}  // namespace
}  // namespace eng::test
