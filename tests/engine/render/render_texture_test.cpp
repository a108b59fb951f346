// Render textures: clearing, drawing into them, read-back orientation, nesting, the node's picture,
// pixel replacement, and frame capture.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/render/FrameCapture.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

namespace eng::test {
namespace {

using RenderTextureTest = RenderTest;

// An 8 x 8 green square with its lower-left corner at (x, y).
Sprite* greenSquare(float x, float y) {
    Sprite* sprite = Sprite::createWithTexture(RenderTest::solidTexture(kGreen, 8, 8));
    // With the anchor in the corner the position names the square's first pixel, so at (8, 8) it
    // covers 8 to 15 in both directions.
    sprite->setAnchorPoint(Point(0, 0));
    sprite->setPosition(x, y);
    return sprite;
}

TEST_F(RenderTextureTest, SizeIsTruncatedToPixelsAndBadSizesAreRefused) {
    RenderTexture* rt = RenderTexture::create(20.9f, 10.2f);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->getPixelsWide(), 20);
    EXPECT_EQ(rt->getPixelsHigh(), 10);
    // The node itself has no size; the picture is shown by its sprite, which shares the render
    // texture's texture.
    EXPECT_EQ(rt->getContentSize(), Size(0, 0));
    EXPECT_EQ(rt->getSprite()->getTexture(), rt->getTexture());
    EXPECT_NE(RenderTexture::create(32, 32, true), nullptr);
    EXPECT_EQ(RenderTexture::create(0.5f, 10), nullptr);
    EXPECT_EQ(RenderTexture::create(-4, 4), nullptr);
    // A fresh picture is transparent.
    EXPECT_TRUE(rgbaNear(rt->createImage()->getPixel(3, 3), kClear));
}

TEST_F(RenderTextureTest, ClearFillsEveryPixelBegunOrNot) {
    RenderTexture* rt = RenderTexture::create(16, 16);
    rt->beginWithClear(1, 0, 0, 1);
    rt->end();
    Image* image = rt->createImage();
    EXPECT_TRUE(rgbaNear(image->getPixel(0, 0), kRed));
    EXPECT_TRUE(rgbaNear(image->getPixel(15, 15), kRed));
    EXPECT_TRUE(image->isPremultipliedAlpha());
    // No begin() is needed around clear(). The colour is written as given, not multiplied by its
    // alpha: blue stays 255 while 0.5 becomes about 128.
    rt->clear(0, 0, 1, 0.5f);
    EXPECT_TRUE(rgbaNear(rt->createImage()->getPixel(7, 7), Color4B{0, 0, 255, 128}));
}

TEST_F(RenderTextureTest, DrawnNodesLandAtTheirPixelsAndReadBackFlippedOrRaw) {
    RenderTexture* rt = RenderTexture::create(32, 32);
    Sprite* square = greenSquare(0, 0);  // the lower-left corner of the picture
    rt->beginWithClear(0, 0, 0, 0);
    square->visit();
    rt->end();
    // Texture row y is row 31 - y of the upright image: the square's row 2 reads back at 29.
    Image* upright = rt->createImage(true);
    Image* raw = rt->createImage(false);
    // Upright: rows top-down, so the square is in the last rows.
    EXPECT_TRUE(rgbaNear(upright->getPixel(2, 29), kGreen));
    EXPECT_TRUE(rgbaNear(upright->getPixel(2, 2), kClear));
    EXPECT_TRUE(rgbaNear(upright->getPixel(10, 29), kClear));
    // Raw GL order: row 0 is the bottom.
    EXPECT_TRUE(rgbaNear(raw->getPixel(2, 2), kGreen));
    EXPECT_TRUE(rgbaNear(raw->getPixel(2, 29), kClear));
}

TEST_F(RenderTextureTest, WorldMapsOneToOneToPixelsWhateverTheScreenScale) {
    setDesign(128, 96);  // half a pixel per design point on screen
    RenderTexture* rt = RenderTexture::create(32, 32);
    Sprite* square = greenSquare(8, 8);
    rt->beginWithClear(0, 0, 0, 0);
    square->visit();
    rt->end();
    Image* raw = rt->createImage(false);
    // One unit is one pixel inside the texture, so the square covers 8 to 15. With the screen's
    // half scale it would cover 4 to 7 and leave (8, 8) clear. The checks at 7 and 16 fix both
    // edges.
    EXPECT_TRUE(rgbaNear(raw->getPixel(8, 8), kGreen));
    EXPECT_TRUE(rgbaNear(raw->getPixel(15, 15), kGreen));
    EXPECT_TRUE(rgbaNear(raw->getPixel(16, 16), kClear));
    EXPECT_TRUE(rgbaNear(raw->getPixel(7, 7), kClear));
}

TEST_F(RenderTextureTest, NestedBeginsRestoreFramebufferViewportAndProjection) {
    RenderTexture* outer = RenderTexture::create(32, 32);
    RenderTexture* inner = RenderTexture::create(16, 16);
    GLint framebuffer = 0, viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const Matrix44 projection = Renderer::getInstance()->getProjection();

    outer->beginWithClear(0, 0, 0, 0);
    inner->beginWithClear(0, 0, 1, 1);
    // current() follows the innermost open texture, and each end() hands it back to the one
    // outside.
    EXPECT_EQ(RenderTexture::current(), inner);
    greenSquare(0, 0)->visit();
    inner->end();
    EXPECT_EQ(RenderTexture::current(), outer);
    // Into the outer one after the inner ended: the outer's own 1:1 mapping is back.
    greenSquare(24, 24)->visit();
    inner->setPosition(8, 8);  // the inner picture, centred: covers 0..16
    // The inner picture may be drawn only once its own end() has run: GL leaves sampling a texture
    // undefined while it is the render target.
    inner->visit();
    outer->end();
    EXPECT_EQ(RenderTexture::current(), nullptr);

    GLint framebufferAfter = 0, viewportAfter[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebufferAfter);
    glGetIntegerv(GL_VIEWPORT, viewportAfter);
    EXPECT_EQ(framebufferAfter, framebuffer);
    EXPECT_EQ(viewportAfter[2], viewport[2]);
    EXPECT_EQ(viewportAfter[3], viewport[3]);
    EXPECT_EQ(Renderer::getInstance()->getProjection(), projection);

    Image* raw = outer->createImage(false);
    // The inner picture fills 0 to 15 of the outer one with its green square in 0 to 7, so (2, 2)
    // is green and (12, 12) blue; (20, 4) lies outside everything drawn.
    EXPECT_TRUE(rgbaNear(raw->getPixel(2, 2), kGreen));    // inner's square, shown upright
    EXPECT_TRUE(rgbaNear(raw->getPixel(12, 12), kBlue));   // inner's clear colour
    EXPECT_TRUE(rgbaNear(raw->getPixel(28, 28), kGreen));  // outer's own square
    EXPECT_TRUE(rgbaNear(raw->getPixel(20, 4), kClear));
}

TEST_F(RenderTextureTest, AsANodeItShowsItsPictureUprightCentredOnItsPosition) {
    RenderTexture* rt = RenderTexture::create(32, 32);
    rt->beginWithClear(1, 0, 0, 1);
    greenSquare(0, 24)->visit();  // the picture's top-left corner
    rt->end();
    rt->setPosition(32, 24);  // covers 16..48 x 8..40 on screen
    Scene* scene = Scene::create();
    scene->addChild(rt);
    Image* frame = drawFrame(scene);
    // Taking off the picture's corner at (16, 8), this is picture pixel (2, 30), in the green
    // square of rows 24 to 31. The next two are (2, 2) and (30, 30), both red, so a flip either
    // way would show.
    EXPECT_TRUE(rgbNear(pixelAt(frame, 18, 38), kGreen));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 18, 10), kRed));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 46, 38), kRed));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 14, 24), Color4B{0, 0, 0, 255}));
}

TEST_F(RenderTextureTest, PixelsReplacedFromARawImageComeBackUnchanged) {
    RenderTexture* rt = RenderTexture::create(16, 16);
    rt->beginWithClear(0, 0, 0, 0);
    greenSquare(0, 0)->visit();
    rt->end();
    // Read raw, the rows stay in the texture's own order, so uploading them again does not turn
    // the picture over.
    Image* snapshot = rt->createImage(false);
    snapshot->retain();
    // Overwrites the picture, so that a match below can only come from the upload.
    rt->clear(1, 0, 0, 1);
    ASSERT_TRUE(rt->getTexture()->updateWithImage(snapshot));
    rt->getTexture()->setAntiAliasTexParameters();
    rt->textureChanged();
    Image* back = rt->createImage(false);
    EXPECT_EQ(std::vector<uint8_t>(back->getData(), back->getData() + back->getDataLen()),
              std::vector<uint8_t>(snapshot->getData(), snapshot->getData() + snapshot->getDataLen()));
    // Drawing goes on into the replaced picture.
    rt->begin();
    greenSquare(8, 8)->visit();
    rt->end();
    EXPECT_TRUE(rgbaNear(rt->createImage(false)->getPixel(12, 12), kGreen));
    // A picture of another size is refused.
    Image* wrong = Image::create();
    wrong->initWithSize(8, 8);
    EXPECT_FALSE(rt->getTexture()->updateWithImage(wrong));
    snapshot->release();
}

TEST_F(RenderTextureTest, UnbalancedEndAndDoubleBeginAreIgnored) {
    RenderTexture* rt = RenderTexture::create(8, 8);
    rt->end();
    rt->begin();
    // The second begin() is not counted: one end() closes the texture, and current() would not be
    // null if it had been stacked.
    rt->begin();
    EXPECT_TRUE(rt->isBegun());
    rt->end();
    EXPECT_FALSE(rt->isBegun());
    EXPECT_EQ(RenderTexture::current(), nullptr);
}

TEST_F(RenderTextureTest, SavedFilesHoldStraightAlphaUpright) {
    const std::string root = makeAssetRoot("rt-save");
    RenderTexture* rt = RenderTexture::create(8, 8);
    rt->beginWithClear(0, 0, 0, 0);
    // Uploading turns this into (0, 128, 0, 128) and saving has to divide it back, 128 * 255 / 128
    // = 255. A file holding the premultiplied value would show a green of 128.
    Sprite* half = Sprite::createWithTexture(solidTexture(Color4B{0, 255, 0, 128}, 8, 4));
    half->setAnchorPoint(Point(0, 0));
    half->setPosition(0, 4);  // the top half
    half->visit();
    rt->end();
    ASSERT_TRUE(rt->saveToFile(root + "/shot.png", false));
    Image* loaded = Image::createWithImageFile(root + "/shot.png");
    ASSERT_NE(loaded, nullptr);
    // The drawn half covers texture rows 4 to 7, which are rows 0 to 3 of the file.
    EXPECT_TRUE(rgbaNear(loaded->getPixel(1, 1), Color4B{0, 255, 0, 128}, 3));
    EXPECT_TRUE(rgbaNear(loaded->getPixel(1, 6), kClear));
}

TEST_F(RenderTextureTest, FrameCaptureDeliversTheDrawnFrame) {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(kBlue, 32, 48));
    Image* captured = nullptr;
    int calls = 0;
    FrameCapture::captureNextFrame([&](Image* image) {
        ++calls;
        captured = image;
        // The image is used after the callback has returned, so a reference is held until the
        // release at the end.
        if (image) image->retain();
    });
    drawFrame(scene);
    // A second frame shows that a request is used up by one capture.
    drawFrame(scene);
    ASSERT_EQ(calls, 1);
    ASSERT_NE(captured, nullptr);
    EXPECT_EQ(captured->getWidth(), kViewWidth);
    EXPECT_TRUE(rgbNear(pixelAt(captured, 8, 8), kBlue));
    EXPECT_TRUE(rgbNear(pixelAt(captured, 40, 8), Color4B{0, 0, 0, 255}));
    captured->release();
}

}  // namespace
}  // namespace eng::test
