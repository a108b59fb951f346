// Batch nodes and sprite-sheet frames drawn through the headless view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../render/RenderTestSupport.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace eng::test {
namespace {

using BatchRender = RenderTest;

TEST_F(BatchRender, DrawsItsChildrenInOneCall) {
    const std::string root = makeAssetRoot("render2-batch");
    ASSERT_TRUE(writeSolidPicture(root + "/white.png", kWhite, 4, 4));
    // Capacity 3 is deliberately one short of the four children added below, so the batch has to
    // grow without losing a sprite or splitting the draw.
    SpriteBatchNode* batch = SpriteBatchNode::create("white.png", 3);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->getCapacity(), 3u);
    const Color3B tints[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int i = 0; i < 4; ++i) {  // one more than the capacity
        // Children must use the batch's own texture, as one draw call can bind just one; a sprite
        // with another texture is refused.
        Sprite* sprite = Sprite::createWithTexture(batch->getTexture());
        sprite->setScale(2);
        // The centres are x 8, 22, 36 and 50. The batch's own shift of 2 moves them to 10, 24, 38
        // and 52, which are the points read below.
        sprite->setPosition(Point(static_cast<float>(8 + 14 * i), 24));
        sprite->setColor(tints[i]);
        batch->addChild(sprite);
    }
    batch->setPosition(Point(2, 0));  // children move with it
    Scene* scene = Scene::create();
    scene->addChild(batch);
    Image* frame = drawFrame(scene);
    EXPECT_TRUE(rgbNear(pixelAt(frame, 10, 24), kRed));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 24, 24), kGreen));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 38, 24), kBlue));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 52, 24), kWhite));
    // The first sprite ends at 10 + 4 = 14 and the second starts at 24 - 4 = 20, so 17 lies in the
    // gap between them.
    EXPECT_TRUE(rgbNear(pixelAt(frame, 17, 24), kBlack));
    // Four sprites in four colours still cost one call, because the tint travels with the
    // vertices.
    EXPECT_EQ(Director::getInstance()->getDrawCalls(), 1u);

    // The batch node's blend function reaches its children.
    batch->setBlendFunc(BlendFunc{blend::kOne, blend::kOne});
    EXPECT_EQ(static_cast<Sprite*>(batch->getChildren()[0])->getBlendFunc(), batch->getBlendFunc());
    batch->setVisible(false);
    EXPECT_TRUE(rgbNear(pixelAt(drawFrame(scene), 10, 24), kBlack)) << "a hidden batch hides its children";
}

TEST_F(BatchRender, RefusesChildrenOfAnotherTextureOrKind) {
    const std::string root = makeAssetRoot("render2-batch-refuse");
    ASSERT_TRUE(writeSolidPicture(root + "/white.png", kWhite, 4, 4));
    SpriteBatchNode* batch = SpriteBatchNode::create("white.png");
    int lines = 0;
    setLogSink([&](const std::string&, const std::string&) { ++lines; });
    // The two refusals differ in kind: a sprite whose texture is not the batch's, then a node that
    // is not a sprite at all.
    batch->addChild(Sprite::createWithTexture(solidTexture(kRed)));
    batch->addChild(Node::create());
    EXPECT_EQ(SpriteBatchNode::create("missing.png"), nullptr);
    // The sink writes to a local counter, so it is taken out before the function ends.
    setLogSink({});
    EXPECT_EQ(batch->getChildrenCount(), 0u);
    // One line at least is expected for each of the three refusals; the load of the missing file
    // may log more.
    EXPECT_GE(lines, 3);
}

// sheet.plist: "red.png" a 4 x 4 red square at (0, 0); "tall.png" an upright 2 x 4 picture (blue top,
// green bottom) stored turned clockwise at (4, 0), where it occupies 4 x 2.
void writeSheetPicture(const std::string& root) {
    copyFixture("render2/sheet.plist", root);
    Image* image = Image::create();
    image->initWithSize(8, 8);
    // Fills the 4 x 4 region of "red.png" in the sheet's top left corner.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) image->setPixel(x, y, kRed);
    // Turned clockwise, the picture's top edge runs down the region's right side.
    for (int y = 0; y < 2; ++y) {
        // Columns 6 and 7 hold the blue top and columns 4 and 5 the green bottom. Turning the
        // region back counter-clockwise brings its right side to the top.
        for (int x = 4; x < 8; ++x) image->setPixel(x, y, x >= 6 ? kBlue : kGreen);
    }
    // On failure ASSERT_TRUE leaves this helper but not the test that called it.
    ASSERT_TRUE(image->saveToFile(root + "/sheet.png", false));
}

TEST_F(BatchRender, SheetFramesDrawTheirRegionsUpright) {
    const std::string root = makeAssetRoot("render2-sheet");
    writeSheetPicture(root);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheet.plist"));
    EXPECT_TRUE(cache->isSheetLoaded("sheet.plist"));
    EXPECT_TRUE(cache->addSpriteFramesWithFile("sheet.plist")) << "a second add is a no-op";
    SpriteFrame* red = cache->spriteFrameByName("red.png");
    SpriteFrame* tall = cache->spriteFrameByName("tall.png");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(tall, nullptr);
    EXPECT_TRUE(tall->isRotated());
    // Both frames refer to one texture object, so their sprites can share a batch.
    EXPECT_EQ(red->getTexture(), tall->getTexture());

    Scene* scene = Scene::create();
    Sprite* a = Sprite::createWithSpriteFrame(red);
    a->setScale(4);
    a->setPosition(Point(16, 24));  // x 8..24, y 16..32
    Sprite* b = Sprite::createWithSpriteFrame(tall);
    b->setScale(4);
    b->setPosition(Point(44, 24));  // x 40..48, y 16..32
    // The size is that of the upright picture, although its region in the sheet is 4 wide and 2
    // high.
    EXPECT_EQ(b->getContentSize(), Size(2, 4));
    scene->addChild(a);
    scene->addChild(b);
    Image* frame = drawFrame(scene);
    EXPECT_TRUE(rgbNear(pixelAt(frame, 16, 24), kRed));
    // The sprite's upper half is y 24..32 and its lower half 16..24, so 29 and 19 read one colour
    // each.
    EXPECT_TRUE(rgbNear(pixelAt(frame, 44, 29), kBlue));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 44, 19), kGreen));
    // Drawn without being turned back, the frame would be 16 wide and reach x 52, covering this
    // point.
    EXPECT_TRUE(rgbNear(pixelAt(frame, 50, 24), kBlack));

    cache->removeSpriteFramesFromFile("sheet.plist");
    EXPECT_EQ(cache->findSpriteFrame("red.png"), nullptr);
    EXPECT_FALSE(cache->isSheetLoaded("sheet.plist"));
    // The cache is shared by the whole process, so it is destroyed to keep its frames out of later
    // tests.
    SpriteFrameCache::destroyInstance();
}

TEST_F(BatchRender, SheetFramesTakeAGivenTextureOrANamedPicture) {
    const std::string root = makeAssetRoot("render2-sheet-texture");
    writeSheetPicture(root);
    ASSERT_TRUE(writeSolidPicture(root + "/other.png", kWhite, 8, 8));
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    std::vector<std::string> logged;
    setLogSink([&](const std::string&, const std::string& line) { logged.push_back(line); });
    // The cast names the overload that takes a texture; another one takes a picture's name. A null
    // texture is refused and leaves the sheet unloaded, so the adds below start afresh.
    EXPECT_FALSE(cache->addSpriteFramesWithFile("sheet.plist", static_cast<Texture2D*>(nullptr)));
    EXPECT_FALSE(cache->isSheetLoaded("sheet.plist"));

    Texture2D* given = solidTexture(kBlue, 8, 8);
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheet.plist", given));
    EXPECT_TRUE(cache->isSheetLoaded("sheet.plist"));
    EXPECT_EQ(cache->spriteFrameByName("tall.png")->getTexture(), given);

    // Adding a sheet that is already loaded does nothing, so the frames have to go before the same
    // sheet can be tied to another texture.
    cache->removeSpriteFrames();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheet.plist", std::string("other.png")));
    // addImage returns the cached object, so equal pointers show that the named picture was loaded
    // through the texture cache.
    EXPECT_EQ(cache->spriteFrameByName("red.png")->getTexture(),
              TextureCache::getInstance()->addImage("other.png"));

    // A texture too small for one of the frames: the sheet adds nothing and is not marked loaded.
    cache->removeSpriteFrames();
    // The red region fits into 4 x 4, but the tall one starts at x 4 and lies outside. The red
    // frame must be absent too: a sheet is added whole or not at all.
    EXPECT_FALSE(cache->addSpriteFramesWithFile("sheet.plist", solidTexture(kBlue, 4, 4)));
    EXPECT_EQ(cache->findSpriteFrame("red.png"), nullptr);
    EXPECT_FALSE(cache->isSheetLoaded("sheet.plist"));
    setLogSink({});
    // One line comes from the null texture and one from the texture that is too small. The check
    // is fatal because the next line indexes the second entry.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[1].find("sheet.plist: frame \"tall.png\" lies outside"), std::string::npos) << logged[1];
    SpriteFrameCache::destroyInstance();
}

}  // namespace
}  // namespace eng::test
