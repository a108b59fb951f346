// The skeleton node drawn through the engine: replaced slot pictures, and the lobby's bird loaded
// through the cache, perched, idling and flying off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/EglGLView.h"
#include "engine/render/Image.h"
#include "engine/scene/SceneRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "skeleton/NamedTextureRegistry.h"
#include "skeleton/SkeletonTextureLoader.h"
#include "src/toolkit/skeleton/ZQSkeletonAnimation.h"
#include "src/toolkit/skeleton/ZQSkeletonDataCache.h"
#include "tests/game/skeleton/SkeletonTestSupport.h"

namespace hospital::test {
namespace {

using eng::Color4B;

// Draws skeleton nodes into an offscreen view and checks single pixels of the frame read back. One
// fixture provides the view, a grey background and frame stepping, and two others build on it. The
// first puts solid or two-coloured textures on the slots of a skeleton written inline, so that a
// pixel's colour tells which picture is shown and which way it is turned. The second plays the
// bird's three animations in sequence and follows its bounding box. Grey at a probe means that
// nothing was drawn there.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr Color4B kGrey{128, 128, 128, 255};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kYellow{255, 255, 0, 255};

// Image rows count from the top while scene y counts from the bottom, so in a frame 768 high yUp
// 80 is row 687.
Color4B pixelAt(const eng::Image* frame, int x, int yUp) { return frame->getPixel(x, frame->getHeight() - 1 - yUp); }

::testing::AssertionResult rgbNear(Color4B actual, Color4B expected) {
    // Up to 3 steps of difference per channel are accepted, which leaves room for rounding in
    // blending and filtering. Alpha is not compared.
    const auto off = [](int a, int b) { return std::abs(a - b) > 3; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b)) {
        return ::testing::AssertionFailure() << "rgb (" << int(actual.r) << ", " << int(actual.g) << ", "
                                             << int(actual.b) << ") expected (" << int(expected.r) << ", "
                                             << int(expected.g) << ", " << int(expected.b) << ")";
    }
    return ::testing::AssertionSuccess();
}

// The halves split at width / 2, which makes a turned or mirrored picture visible; equal colours
// give a plain one. A caller that needs the texture beyond the next pool drain has to hold it.
eng::Texture2D* texture(int width, int height, Color4B left, Color4B right) {
    eng::Image* image = eng::Image::create();
    image->initWithSize(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image->setPixel(x, y, x < width / 2 ? left : right);
    }
    return eng::Texture2D::createWithImage(image);
}

class SkeletonRenderTest : public ::testing::Test {
public:
    // One view of the lobby's size for the whole program.
    static void SetUpTestSuite() {
        // Runs once for each derived suite, but the view is a static of the base class, so the
        // second suite finds it already there. If creation failed the pointer is still null, and
        // the next suite tries again.
        if (!s_view) {
            s_view = eng::EglGLView::create(kWidth, kHeight);
            // Takes a reference of its own before the pool is drained, as the drain would
            // otherwise destroy the new view.
            if (s_view) s_view->retain();
            eng::AutoreleasePool::instance().drain();
        }
        // What the game does at start, on the game thread.
        skel::installEngineTextureLoader();
    }

protected:
    void SetUp() override {
        ASSERT_NE(s_view, nullptr) << "no headless EGL/GLES2 context";
        // The context must be current before anything creates a texture or draws.
        s_view->makeCurrent();
        s_view->setDrawingEnabled(true);
        s_view->setDesignResolutionSize(kWidth, kHeight, eng::ResolutionPolicy::FIXED_HEIGHT);
        director()->setOpenGLView(s_view);
        eng::SceneRenderer::install();
        // Grey differs from each test colour by more than the tolerance on at least one channel,
        // so background and picture cannot be confused.
        eng::SceneRenderer::setClearColor(eng::Color4F(kGrey));
        eng::setLogSink([this](const std::string& tag, const std::string& line) { logLines.push_back(tag + ": " + line); });
        // Created here but not yet running: the first drawFrame starts it, so a test can fill the
        // scene beforehand.
        scene = eng::Scene::create();
    }
    // The director lets go of its scene first, then the texture cache is emptied, and the drain
    // destroys what is left. The log sink captures this fixture, so it is removed before the
    // fixture dies.
    void TearDown() override {
        director()->end();
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::AutoreleasePool::instance().drain();
        eng::setLogSink({});
    }

    static eng::Director* director() { return eng::Director::getInstance(); }
    // The pixels are read right after the step, so the returned image shows the state that this
    // very frame produced.
    eng::Image* drawFrame() {
        if (!director()->getRunningScene()) director()->runWithScene(scene);
        director()->stepFrame(1.0 / 60.0);
        return s_view->readPixels();
    }
    void run(double seconds) {
        // Rounds to whole frames, so run(0.7) draws 42. Frames are really drawn and not just
        // stepped, since drawing is part of what is tested.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) drawFrame();
    }
    bool logged(const std::string& text) const {
        for (const std::string& line : logLines) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // Shared by the derived suites and kept until the program ends.
    static inline eng::EglGLView* s_view = nullptr;
    eng::Scene* scene = nullptr;
    std::vector<std::string> logLines;
};

// ----- replaced slot pictures ----------------------------------------------------------------------------

// "pic": a 100 x 50 picture turned a quarter counter-clockwise on a bone at (150, 120), so it covers
// x 125..175, y 70..170 with its left half below. "bare": a slot with no picture in its setup pose.
class SlotTextureTest : public SkeletonRenderTest {
protected:
    void SetUp() override {
        SkeletonRenderTest::SetUp();
        assets.write("slots.json", R"({
  "bones": [ { "name": "root" }, { "name": "b", "parent": "root", "x": 150, "y": 120 } ],
  "slots": [ { "name": "pic", "bone": "b", "attachment": "pic" }, { "name": "bare", "bone": "b" } ],
  "skins": { "default": {
    "pic": { "pic": { "rotation": 90, "width": 100, "height": 50 } },
    "bare": { "pic": { "width": 10, "height": 10 } } } }
})");
        assets.write("slots.atlas", "page.png\nsize: 8, 8\npic\n  size: 8, 8\n");
        page = texture(8, 8, kBlue, kBlue);
        // The atlas names "page.png", but no such file is written: the loader finds the texture in
        // the registry under that name. The entry is needed only while the node loads, so it is
        // taken out again right after.
        skel::NamedTextureRegistry::instance().add("page.png", page.get());
        node = ZQSkeletonAnimation::createWithFile("slots.json", "slots.atlas");
        skel::NamedTextureRegistry::instance().remove("page.png");
        ASSERT_TRUE(node);
        scene->addChild(node.get());
    }
    // Node and page give up their references before the base class tears down, while the engine is
    // still running.
    void TearDown() override {
        node.reset();
        page.reset();
        SkeletonRenderTest::TearDown();
    }

    ScratchAssets assets{"slot-textures"};
    eng::RefPtr<eng::Texture2D> page;
    eng::RefPtr<ZQSkeletonAnimation> node;
};

TEST_F(SlotTextureTest, ATextureTakesTheOldPicturesPlaceSizeAndAngle) {
    eng::Image* frame = drawFrame();
    EXPECT_TRUE(rgbNear(pixelAt(frame, 150, 80), kBlue));

    // The 256 x 256 texture must be squeezed into the old 100 x 50 picture. After the quarter turn
    // its left half is at the bottom: red covers y 70..120 and green y 120..170.
    ASSERT_TRUE(node->setSlotTexture("pic", texture(256, 256, kRed, kGreen)));
    frame = drawFrame();
    // Red at y 117 and green at y 123 sit 3 units either side of the seam. The grey probes lie 4
    // units outside each edge, so a picture of the wrong size, place or angle fails at least one
    // of them.
    struct Probe {
        int x, y;
        Color4B colour;
    } probes[] = {
        {150, 80, kRed},   {128, 73, kRed},   {172, 117, kRed},  {150, 160, kGreen}, {128, 123, kGreen},
        {172, 167, kGreen}, {121, 120, kGrey}, {179, 120, kGrey}, {150, 66, kGrey},  {150, 174, kGrey},
    };
    for (const Probe& p : probes) EXPECT_TRUE(rgbNear(pixelAt(frame, p.x, p.y), p.colour)) << p.x << ", " << p.y;
    EXPECT_EQ(node->getCreatedAttachmentCount(), 1u);

    // Again on the same slot: the first replacement is disposed.
    ASSERT_TRUE(node->setSlotTexture("pic", texture(64, 64, kWhite, kWhite)));
    // Still 1 and not 2: the count covers the replacements that exist now, not the number of
    // calls.
    EXPECT_EQ(node->getCreatedAttachmentCount(), 1u);
    frame = drawFrame();
    EXPECT_TRUE(rgbNear(pixelAt(frame, 150, 80), kWhite));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 121, 120), kGrey));

    // Clearing empties the slot; the blue picture from the setup pose does not come back.
    node->clearSlotTexture("pic");
    EXPECT_EQ(node->getCreatedAttachmentCount(), 0u);
    EXPECT_EQ(node->findSlot("pic")->getAttachment(), nullptr);
    EXPECT_TRUE(rgbNear(pixelAt(drawFrame(), 150, 80), kGrey));
}

// The atlas text grows with the name: a registered name far beyond 512 bytes works.
TEST_F(SlotTextureTest, ALongTextureNameFits) {
    // 11 + 600 + 4 = 615 characters.
    const std::string name = "registered/" + std::string(600, 'n') + ".png";
    eng::RefPtr<eng::Texture2D> yellow = texture(16, 16, kYellow, kYellow);
    ZQSkeletonAnimation::_addSlotAttachmentTexture(name, yellow.get());
    EXPECT_EQ(ZQSkeletonAnimation::_getSlotAttachmentTexture(name), yellow.get());
    ASSERT_TRUE(node->setSlotTexture("pic", name));
    // Unregistered before the frame is drawn, so the yellow pixels show that the name matters only
    // while the slot is being set.
    ZQSkeletonAnimation::_removeSlotAttachmentTexture(name);
    EXPECT_EQ(ZQSkeletonAnimation::_getSlotAttachmentTexture(name), nullptr);
    eng::Image* frame = drawFrame();
    EXPECT_TRUE(rgbNear(pixelAt(frame, 150, 80), kYellow));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 150, 160), kYellow));
}

// Whatever is missing, the slot keeps what it shows and nothing is disposed.
TEST_F(SlotTextureTest, AMissingSlotSetupPictureOrTextureChangesNothing) {
    // Puts a replacement in place first, so there is something that a failed call could wrongly
    // dispose or swap.
    ASSERT_TRUE(node->setSlotTexture("pic", texture(16, 16, kYellow, kYellow)));
    // Kept as a pointer, because the checks ask for the very same attachment object and not just
    // one that looks alike.
    const skel::Attachment* shown = node->findSlot("pic")->getAttachment();
    // Each row fails at a different step: the slot lookup, the region in its setup pose, then the
    // texture. "bare" has a picture in the skin, but its setup pose shows none, and that is enough
    // to refuse.
    struct Case {
        const char* slot;
        std::string file;
        const char* says;
    } cases[] = {
        {"nothing", "page.png", "setSlotTexture: no slot nothing"},
        {"bare", "page.png", "setSlotTexture: no region in the setup pose of slot bare"},
        {"pic", "missing.png", "setSlotTexture: no texture missing.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        // Without this, a message from an earlier case could satisfy the check.
        logLines.clear();
        EXPECT_FALSE(node->setSlotTexture(c.slot, c.file));
        EXPECT_TRUE(logged(c.says));
        EXPECT_EQ(node->findSlot("pic")->getAttachment(), shown);
        EXPECT_EQ(node->findSlot("bare")->getAttachment(), nullptr);
        EXPECT_EQ(node->getCreatedAttachmentCount(), 1u);
    }
    // The cast selects the overload that takes a texture rather than a name.
    EXPECT_FALSE(node->setSlotTexture("pic", static_cast<eng::Texture2D*>(nullptr)));
    EXPECT_TRUE(rgbNear(pixelAt(drawFrame(), 150, 80), kYellow));
}

TEST_F(SlotTextureTest, ClearingASlotNeverTexturedEmptiesIt) {
    // No replacement was ever made here, yet the slot still ends up empty: clearing removes the
    // picture the skeleton came with too.
    node->clearSlotTexture("pic");
    EXPECT_EQ(node->findSlot("pic")->getAttachment(), nullptr);
    EXPECT_TRUE(rgbNear(pixelAt(drawFrame(), 150, 80), kGrey));
    node->clearSlotTexture("nothing");  // logged, nothing else
    EXPECT_TRUE(logged("clearSlotTexture: no slot nothing"));
}

// ----- the lobby's bird -------------------------------------------------------------------------------------

class BirdTest : public SkeletonRenderTest {
protected:
    void SetUp() override {
        SkeletonRenderTest::SetUp();
        eng::FileUtils::instance().setAssetRoot(HOSPITAL_ASSET_ROOT);
        data = cache.addSkeletonData("welcome/skeleton/bird.json", "welcome/skeleton/bird.atlas");
        ASSERT_TRUE(data);
        // The bird stands at its parent's origin, so moving the holder moves it on screen while
        // its own bounding box keeps the same numbers.
        holder = eng::Node::create();
        holder->setPosition(holderX(kWidth), 500);
        scene->addChild(holder);
        bird = ZQSkeletonAnimation::createWithData(data);
        ASSERT_TRUE(bird);
        ASSERT_TRUE(bird->setSkin("bird"));
        bird->setSlotsToSetupPose();
        holder->addChild(bird);
    }

    // The lobby's holder: (TO_SCALE_WIDTH - 1) x 500 + 500 for a screen that many points wide.
    static float holderX(float width) { return (width / 1024.f - 1) * 500 + 500; }
    // The allowed area runs from (-60, -40) to (58, 35) around the bird's origin. The 0.01 absorbs
    // float rounding when a box just touches the limit.
    static bool onPerch(const eng::Rect& box) {
        const eng::Rect perch(-60, -40, 118, 75);
        const float e = 0.01f;
        return box.getMinX() >= perch.getMinX() - e && box.getMaxX() <= perch.getMaxX() + e &&
               box.getMinY() >= perch.getMinY() - e && box.getMaxY() <= perch.getMaxY() + e;
    }
    static std::string describe(const eng::Rect& r) {
        return "(" + std::to_string(r.getMinX()) + ", " + std::to_string(r.getMinY()) + ") - (" +
               std::to_string(r.getMaxX()) + ", " + std::to_string(r.getMaxY()) + ")";
    }
    // Off screen at that width: wholly above the top edge or beside the screen.
    bool offScreen(float width) {
        // Places the holder where a screen of that width would have it: 1707 points give about
        // 833.5. The world box has to be read before the holder is put back, and it is put back so
        // that later frames draw at the usual place.
        holder->setPosition(holderX(width), 500);
        const eng::Rect world = bird->getContentRectInWorld();
        holder->setPosition(holderX(kWidth), 500);
        return world.getMinY() >= kHeight || world.getMaxX() <= 0 || world.getMinX() >= width;
    }
    void shoot(const std::string& name) {
        const char* folder = std::getenv("HOSPITAL_SKELETON_SHOTS");
        // Pictures are saved only when the environment variable names a folder, so an ordinary run
        // writes no files.
        if (!folder) return;
        std::filesystem::create_directories(folder);
        eng::Image* frame = s_view->readPixels();
        frame->saveToFile(std::string(folder) + "/" + name, true);
        // And the perch four times larger, to look at the drawing.
        constexpr int kZoom = 4, kW = 160, kH = 110;
        eng::Image* zoom = eng::Image::create();
        zoom->initWithSize(kW * kZoom, kH * kZoom);
        // The cut-out is centred on the perch: left is 500 - 80 = 420 and bottom is 500 - 55 =
        // 445.
        const int left = static_cast<int>(holderX(kWidth)) - kW / 2, bottom = 500 - kH / 2;
        for (int y = 0; y < kH * kZoom; ++y) {
            for (int x = 0; x < kW * kZoom; ++x) {
                // Integer division makes each source pixel a 4 x 4 block. y is flipped because
                // image rows run downward: row 0 reads (440 - 1 - 0) / 4 = 109 above the bottom,
                // the top line of the cut-out.
                zoom->setPixel(x, y, pixelAt(frame, left + x / kZoom, bottom + (kH * kZoom - 1 - y) / kZoom));
            }
        }
        zoom->saveToFile(std::string(folder) + "/zoom-" + name, true);
    }

    // As a member it lives until after TearDown, so the data is still there while the scene and
    // its nodes are destroyed.
    ZQSkeletonDataCache cache;
    ZQSkeletonData* data = nullptr;
    eng::Node* holder = nullptr;
    ZQSkeletonAnimation* bird = nullptr;
};

TEST_F(BirdTest, TheSetupPoseIsThePerchedBirdDrawnFromItsAtlas) {
    EXPECT_TRUE(bird->findBone("root"));
    EXPECT_TRUE(onPerch(bird->getSkeletonBoundingBox())) << describe(bird->getSkeletonBoundingBox());
    EXPECT_NEAR(bird->getSkeletonBoundingBox().getMinY(), -40, 0.5f) << "feet on the perch";
    for (const char* name : {"bird1", "bird2", "bird3"}) EXPECT_TRUE(bird->getAnimation(name)) << name;
    eng::Image* frame = drawFrame();
    EXPECT_GE(bird->getLastQuadCount(), 8u);
    EXPECT_FALSE(rgbNear(pixelAt(frame, static_cast<int>(holderX(kWidth)), 492), kGrey)) << "the body shows";
    // 80 to the right is beyond the perch area's limit of 58, so the background must show there.
    EXPECT_TRUE(rgbNear(pixelAt(frame, static_cast<int>(holderX(kWidth)) + 80, 500), kGrey));
    shoot("bird-setup.png");
}

TEST_F(BirdTest, ArrivesIdlesLeavesAndComesBack) {
    // bird1: starts above the top edge and lands on the perch.
    drawFrame();
    bird->playAnimation("bird1", false);
    // One frame has to pass before the box reflects the new animation and not the perched pose
    // drawn before.
    drawFrame();
    EXPECT_TRUE(offScreen(kWidth)) << describe(bird->getContentRectInWorld());
    const skel::Animation* arrival = bird->getAnimation("bird1");
    ASSERT_TRUE(arrival);
    EXPECT_NEAR(arrival->getDuration(), 1.5f, 0.2f);
    run(0.7);
    shoot("bird1-flying.png");
    // Together with the 0.7 s above this is 1.6 s, a little more than the arrival's length of
    // about 1.5 s.
    run(0.9);
    EXPECT_TRUE(bird->isSkeletonAniCompleted());
    EXPECT_TRUE(onPerch(bird->getSkeletonBoundingBox())) << describe(bird->getSkeletonBoundingBox());
    shoot("bird1-end.png");

    // bird2: loops on the perch and keeps its name.
    bird->playAnimation("bird2", true);
    bool blinked = false;
    // 150 frames are 2.5 s. The box is checked on each one, since a stray movement in the middle
    // of the loop would not show in its last pose.
    for (int i = 0; i < 150; ++i) {
        drawFrame();
        ASSERT_TRUE(onPerch(bird->getSkeletonBoundingBox())) << "frame " << i << ": " << describe(bird->getSkeletonBoundingBox());
        const skel::Attachment* eye = bird->findSlot("eye")->getAttachment();
        // The eye slot can be empty on some frames, so the pointer is checked before its name is
        // read.
        if (eye && eye->getName() == "blink") {
            if (!blinked) shoot("bird2-blink.png");
            blinked = true;
        }
    }
    EXPECT_TRUE(blinked);
    EXPECT_EQ(bird->getPlayingAnimationName(), "bird2");
    EXPECT_TRUE(bird->isSkeletonAniCompleted()) << "past its first cycle: the lobby's update leaves it alone";

    // bird3: flies off and stays above the screen at every width.
    bird->playAnimation("bird3", false);
    run(0.5);
    shoot("bird3-leaving.png");
    // 1.2 s in total, after which this one-shot must have ended and so gives no playing name.
    run(0.7);
    EXPECT_TRUE(bird->isSkeletonAniCompleted());
    EXPECT_EQ(bird->getPlayingAnimationName(), "");
    for (float width : {1024.f, 1707.f}) EXPECT_TRUE(offScreen(width)) << width << ": " << describe(bird->getContentRectInWorld());
    eng::Image* frame = drawFrame();
    shoot("bird3-end.png");
    int birdPixels = 0;
    // Looks at every fourth pixel both ways, 256 x 192 = 49,152 samples. Anything of the bird
    // larger than a few pixels would be caught, at a sixteenth of the work.
    for (int y = 0; y < kHeight; y += 4) {
        for (int x = 0; x < kWidth; x += 4) birdPixels += !rgbNear(pixelAt(frame, x, y), kGrey);
    }
    EXPECT_EQ(birdPixels, 0);

    // bird1 again brings it back to the perch.
    bird->playAnimation("bird1", false);
    // Starts from where "bird3" left the bird, so this shows that the arrival brings all parts
    // back to the perch and does not depend on the setup pose.
    run(1.6);
    EXPECT_TRUE(onPerch(bird->getSkeletonBoundingBox())) << describe(bird->getSkeletonBoundingBox());
    EXPECT_NEAR(bird->getSkeletonBoundingBox().getMinY(), -40, 0.5f);
}

}  // namespace
}  // namespace hospital::test
