// The skeleton node drawn through the engine: the two-bone fixture's pictures land where its bones
// put them, tinted by slot and node colours.
#include <gtest/gtest.h>

#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "skeleton/NamedTextureRegistry.h"
#include "skeleton/SkeletonNode.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {

using eng::Color4B;
using eng::test::pixelAt;
using eng::test::rgbNear;

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kYellow{255, 255, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kGrey{128, 128, 128, 255};

// The fixture's page: the arm region (0, 0, 32 x 16) red on its left half, yellow on its right; the
// hand region, stored turned (32, 0, 8 x 16), white on the picture's top half, green on its bottom.
eng::Texture2D* fixturePage() {
    eng::Image* image = eng::Image::create();
    image->initWithSize(64, 32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) image->setPixel(x, y, x < 16 ? kRed : kYellow);
        for (int x = 32; x < 40; ++x) image->setPixel(x, y, x >= 36 ? kWhite : kGreen);
    }
    return eng::Texture2D::createWithImage(image);
}

class SkeletonNodeRenderTest : public eng::test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        eng::SceneRenderer::setClearColor(eng::Color4F(kGrey));
        eng::FileUtils::instance().setAssetRoot(HOSPITAL_TEST_DATA);
        page = fixturePage();
        ASSERT_TRUE(page);
        // The atlas page asks the registry first, so the fixture needs no picture file.
        skel::NamedTextureRegistry::instance().add("skeleton/two_bones.png", page.get());
        node = skel::SkeletonNode::createWithFile("skeleton/two_bones.json", "skeleton/two_bones.atlas");
        skel::NamedTextureRegistry::instance().remove("skeleton/two_bones.png");
        ASSERT_TRUE(node);
        node->setPosition(-60, -60);
        scene = eng::Scene::create();
        scene->addChild(node.get());
    }
    void TearDown() override {
        node.reset();
        page.reset();
        RenderTest::TearDown();
    }

    eng::RefPtr<eng::Texture2D> page;
    eng::RefPtr<skel::SkeletonNode> node;
    eng::Scene* scene = nullptr;
};

}  // namespace

TEST_F(SkeletonNodeRenderTest, RegionsLandWhereTheBonesPutThem) {
    const eng::Image* frame = drawFrame(scene);
    ASSERT_TRUE(frame);
    EXPECT_EQ(node->getLastQuadCount(), 2u);
    // Arm: 32 x 16 centred 20 up the upright upper bone, turned back to lie along x: (24..56, 2..18).
    EXPECT_TRUE(rgbNear(pixelAt(frame, 30, 10), kRed));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 50, 10), kYellow));
    // Hand on the lower bone at (40, 30), tinted red by its slot: white turns red, green turns black.
    EXPECT_TRUE(rgbNear(pixelAt(frame, 48, 32), kRed));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 48, 28), kBlack));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 10, 40), kGrey));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 30, 22), kGrey));

    // "reach" turns the lower bone a quarter counter-clockwise: the hand stands up, its top to the left.
    ASSERT_TRUE(node->setAnimation(0, "reach", true));
    frame = drawFrame(scene);
    EXPECT_TRUE(rgbNear(pixelAt(frame, 38, 40), kRed));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 42, 40), kBlack));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 52, 32), kGrey));
    const eng::Rect box = node->getSkeletonBoundingBoxInParent();
    EXPECT_NEAR(box.getMinX(), 24, 1e-3f);
    EXPECT_NEAR(box.getMaxY(), 46, 1e-3f);
}

TEST_F(SkeletonNodeRenderTest, NodeColourAndOpacityTint) {
    node->setColor({255, 0, 255});
    const eng::Image* frame = drawFrame(scene);
    EXPECT_TRUE(rgbNear(pixelAt(frame, 50, 10), kRed));  // yellow without green

    node->setColor(eng::Color3B::white());
    node->setOpacity(128);
    frame = drawFrame(scene);
    EXPECT_TRUE(rgbNear(pixelAt(frame, 30, 10), Color4B{191, 64, 64, 255}, 3));

    node->setVisible(false);
    frame = drawFrame(scene);
    EXPECT_TRUE(rgbNear(pixelAt(frame, 30, 10), kGrey));
}

TEST_F(SkeletonNodeRenderTest, MissingFilesGiveNoNode) {
    EXPECT_EQ(skel::SkeletonNode::createWithFile("skeleton/two_bones.json", "skeleton/missing.atlas"),
              nullptr);
    EXPECT_EQ(skel::SkeletonNode::createWithFile("skeleton/missing.json", "skeleton/two_bones.atlas"),
              nullptr);
    EXPECT_EQ(skel::SkeletonNode::createWithData(nullptr), nullptr);
}
