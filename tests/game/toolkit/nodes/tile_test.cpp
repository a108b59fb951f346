// The tiled layer's grid (copies, getters, one draw call, each copy's pixels) and the repeating sprite
// (a rectangle wider than its picture, the shared wrap, pictures that cannot repeat or do not load).
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "src/toolkit/layer/ZQLayerTile.h"
#include "src/toolkit/sprite/ZQSpriteTile.h"
#include "tests/game/toolkit/nodes/ToolkitTest.h"

namespace hospital::test {
namespace {

// Builds tiled layers and repeating sprites from small test pictures and checks them through their
// getters and through the pixels of a drawn frame. A test that looks at pixels adds its node to
// the scene first, then calls frame(), whose image pixelAt() reads and near() compares. The
// failure cases look for a log line through logged() instead. The two classes fail differently:
// without a picture ZQLayerTile::create still returns a layer, while ZQSpriteTile::create returns
// null.
class TileTest : public ToolkitTest {
protected:
    // The step comes before the capture, so that nodes added just before the call are in the
    // image. Tests that read pixels assert the pointer first.
    eng::Image* frame() {
        h().step();
        return h().capture();
    }
    // Each channel may be off by 3: an expected 255 accepts 252 and up, an expected 0 accepts up
    // to 3. Alpha is not compared.
    static bool near(eng::Color4B c, int r, int g, int b) {
        auto close = [](int a, int e) { return a >= e - 3 && a <= e + 3; };
        return close(c.r, r) && close(c.g, g) && close(c.b, b);
    }
    // Matches a part of a line under one tag, so the caller must name the tag the message is
    // logged with, such as Texture2D for the wrap message.
    bool logged(const std::string& part, const std::string& tag = "ZQUtils") {
        for (const std::string& line : takeLines(tag))
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(TileTest, GridCopiesAndGetters) {
    // The picture is 64 x 32. At scale 2 one tile is 128 x 64, so 3 x 2 tiles measure 384 x 128,
    // and the copies run row by row with y going down from 0 to -64. A count of 0 still gives one
    // copy, yet the measured size multiplies by the 0: 0 x 3 is 0 wide and 96 high.
    const struct {
        float scale;
        int columns, rows;
        float one[2], whole[2];
        std::vector<eng::Point> copies;
    } cases[] = {
        {1, 0, 0, {64, 32}, {0, 0}, {{0, 0}}},
        {1, 1, 1, {64, 32}, {64, 32}, {{0, 0}}},
        {1, 0, 3, {64, 32}, {0, 96}, {{0, 0}}},
        {2, 3, 2, {128, 64}, {384, 128}, {{0, 0}, {128, 0}, {256, 0}, {0, -64}, {128, -64}, {256, -64}}},
    };
    // The grid must leave the content size as a plain ZQLayer has it, so the expected value is
    // taken from one.
    const eng::Size plainSize = ZQLayer::create()->getContentSize();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        ZQLayerTile* layer = ZQLayerTile::create("test/tile/halves.png", c.scale, c.columns, c.rows);
        ASSERT_TRUE(layer);
        EXPECT_FLOAT_EQ(layer->getOneTileWidth(), c.one[0]);
        EXPECT_FLOAT_EQ(layer->getOneTileHeight(), c.one[1]);
        EXPECT_FLOAT_EQ(layer->getTileWidth(), c.whole[0]);
        EXPECT_FLOAT_EQ(layer->getTileHeight(), c.whole[1]);
        EXPECT_EQ(layer->getContentSize(), plainSize);
        eng::SpriteBatchNode* batch = layer->getBatchNode();
        ASSERT_TRUE(batch);
        EXPECT_EQ(batch->getCapacity(), 29u);
        std::vector<eng::Point> copies;
        for (eng::Node* copy : batch->getChildren()) {
            copies.push_back(copy->getPosition());
            EXPECT_EQ(copy->getAnchorPoint(), eng::Point(0, 1));
            EXPECT_FLOAT_EQ(copy->getScaleX(), c.scale);
        }
        EXPECT_EQ(copies, c.copies);
    }
}

TEST_F(TileTest, TheGridIsOneDrawCallAndEveryCopyShowsThePicture) {
    ZQLayerTile* layer = ZQLayerTile::create("test/tile/halves.png", 2, 3, 2);
    ASSERT_TRUE(layer);
    layer->setPosition(100, 600);
    scene()->addChild(layer);
    eng::Image* image = frame();
    ASSERT_TRUE(image);
    EXPECT_EQ(eng::Director::getInstance()->getDrawCalls(), 1u);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE("copy " + std::to_string(c) + ", " + std::to_string(r));
            // Copies hang from their top left corner, so rows are subtracted: column 2, row 1
            // starts at x 356, y 536. Red fills the first 64 pixels and blue the next 64; the
            // samples stay 4 pixels inside each half.
            const int left = 100 + c * 128, top = 600 - r * 64;
            EXPECT_TRUE(near(pixelAt(image, left + 4, top - 4), 255, 0, 0));
            EXPECT_TRUE(near(pixelAt(image, left + 60, top - 60), 255, 0, 0));
            EXPECT_TRUE(near(pixelAt(image, left + 68, top - 4), 0, 0, 255));
            EXPECT_TRUE(near(pixelAt(image, left + 124, top - 60), 0, 0, 255));
        }
    }
    EXPECT_TRUE(near(pixelAt(image, 100 + 384 + 4, 560), 0, 0, 0));  // right of the grid
    EXPECT_TRUE(near(pixelAt(image, 200, 600 + 4), 0, 0, 0));        // above it
    EXPECT_TRUE(near(pixelAt(image, 200, 600 - 128 - 4), 0, 0, 0));  // below it
}

TEST_F(TileTest, AMissingPictureGivesNoCopies) {
    takeLines();
    ZQLayerTile* layer = ZQLayerTile::create("test/tile/none.png", 1, 3, 3);
    ASSERT_TRUE(layer);
    EXPECT_FALSE(layer->getBatchNode());
    EXPECT_TRUE(layer->getChildren().empty());
    EXPECT_EQ(layer->getOneTileWidth(), 0);
    EXPECT_EQ(layer->getTileHeight(), 0);
    EXPECT_TRUE(logged("no picture, no tiles: test/tile/none.png"));
    // Drawing the layer without a batch node is the last check; there is no image to compare, the
    // frame only has to complete.
    scene()->addChild(layer);
    frame();
}

TEST_F(TileTest, ARectWiderThanThePictureRepeatsIt) {
    ZQSpriteTile* tile = ZQSpriteTile::create("test/tile/repeat.png", eng::Rect(0, 0, 128, 64));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->getContentSize(), eng::Size(128, 64));
    EXPECT_EQ(tile->getSpriteFileName(), "test/tile/repeat.png");
    EXPECT_TRUE(tile->isSpriteLoaded());
    // Filter and wrap belong to the texture, not to the sprite, which is why the plain sprite
    // below is affected too.
    eng::Texture2D* texture = tile->getTexture();
    EXPECT_EQ(texture->getMinFilter(), static_cast<GLenum>(GL_LINEAR));
    EXPECT_EQ(texture->getMagFilter(), static_cast<GLenum>(GL_LINEAR));
    EXPECT_EQ(texture->getWrapS(), static_cast<GLenum>(GL_REPEAT));
    EXPECT_EQ(texture->getWrapT(), static_cast<GLenum>(GL_REPEAT));
    tile->setPosition(300, 300);  // x 236 … 364
    scene()->addChild(tile);
    // A plain sprite of the same file samples the shared texture with the same wrap.
    eng::Sprite* plain = eng::Sprite::create("test/tile/repeat.png", eng::Rect(0, 0, 128, 64));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->getTexture(), texture);
    plain->setPosition(300, 500);
    scene()->addChild(plain);
    eng::Image* image = frame();
    ASSERT_TRUE(image);
    for (int y : {300, 500}) {
        SCOPED_TRACE(y);
        for (int quarter = 0; quarter < 4; ++quarter) {
            // The middle of each 32 pixel quarter: 252, 284, 316 and 348. Green and magenta
            // alternate, so the 64 pixel pattern shows twice in the 128 wide rectangle.
            const int x = 236 + quarter * 32 + 16;
            if (quarter % 2 == 0)
                EXPECT_TRUE(near(pixelAt(image, x, y), 0, 255, 0)) << x;
            else
                EXPECT_TRUE(near(pixelAt(image, x, y), 255, 0, 255)) << x;
        }
    }
}

TEST_F(TileTest, PicturesThatCannotRepeatOrDoNotLoad) {
    takeLines("Texture2D");
    // Neither 48 nor 40 is a power of two, so the wrap stays clamped, but the sprite is still
    // created and drawn.
    ZQSpriteTile* odd = ZQSpriteTile::create("test/tile/odd.png", eng::Rect(0, 0, 96, 40));
    ASSERT_TRUE(odd);
    EXPECT_TRUE(logged("repeat wrap needs a power-of-two texture (48 x 40)", "Texture2D"));
    EXPECT_EQ(odd->getTexture()->getWrapS(), static_cast<GLenum>(GL_CLAMP_TO_EDGE));
    odd->setPosition(300, 300);  // x 252 … 348
    scene()->addChild(odd);
    eng::Image* image = frame();
    ASSERT_TRUE(image);
    EXPECT_TRUE(near(pixelAt(image, 262, 300), 255, 255, 0));
    EXPECT_TRUE(near(pixelAt(image, 330, 300), 0, 255, 255));  // the clamped edge, not the picture again

    // The lines are dropped here so that the search below is about the create call that follows.
    takeLines();
    EXPECT_FALSE(ZQSpriteTile::create("test/tile/none.png", eng::Rect(0, 0, 64, 64)));
    EXPECT_TRUE(logged("no picture test/tile/none.png"));
}

}  // namespace
}  // namespace hospital::test
