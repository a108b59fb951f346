// The snapshot layer over a scene: its layout in landscape and portrait windows, the buttons' row and
// visibility, the flash's timing, swallowing and closing, and bad input.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "shell/headless/Harness.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"
#include "src/ui/YRSnapshotLayer.h"

namespace hospital {
namespace {

namespace fs = std::filesystem;
using eng::Point;
using eng::Rect;

// Buttons take these in turn, so the first of three answers with 104 and the third with 110.
constexpr int kShareTags[] = {104, 102, 110};

// The scene under the layer: four coloured quarters, a button of its own, the snapshot layer on top.
// It hears the layer's buttons and its own.
class Owner : public eng::Layer {
public:
    static Owner* create() {
        auto* owner = new Owner();
        owner->init();
        owner->autorelease();
        return owner;
    }
    // The node is the button that was clicked. −1 stands for a call without one, so it cannot be
    // taken for a real tag.
    void onSnapshotButton(eng::Node* node) {
        clicked.push_back(node ? node->getTag() : -1);
        clickedNodes.push_back(node);
    }
    void onBelowClick(eng::Node*, void*) { ++belowClicks; }

    std::vector<int> clicked;
    std::vector<eng::Node*> clickedNodes;
    int belowClicks = 0;
    // Plain pointers: the scene tree owns both nodes, so a test that takes the layer out must hold
    // a reference itself.
    YRSnapshotLayer* snapshot = nullptr;
    ZQSprite* below = nullptr;
};

struct StageOptions {
    int buttons = 3;
    bool closeButton = true;
    // −1 matches no index, so by default no button is hidden.
    int hiddenBeforeEntry = -1;  // index of a share button hidden before the layer enters
};

class StageApp : public Application {
public:
    explicit StageApp(StageOptions options) : m_options(options) {}
    // Everything is built before the scene runs, so the layer's entry comes last, after its
    // buttons and their visibility are set.
    bool launch() override {
        eng::Director* director = eng::Director::getInstance();
        // The height stays 768 points and the width follows the window: a 1024 x 768 window is
        // 1024 points wide, a 768 x 1024 one 768 · 768 / 1024 = 576.
        director->getOpenGLView()->setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::FIXED_HEIGHT);
        director->setAnimationInterval(1.0 / 60.0);
        // Read after the design resolution is set, because the quarters below are measured in its
        // points.
        const eng::Size window = director->getWinSize();
        eng::Scene* scene = eng::Scene::create();
        owner = Owner::create();
        scene->addChild(owner);
        const eng::Color4B colours[] = {{230, 80, 80, 255}, {80, 200, 110, 255}, {70, 130, 230, 255}, {250, 220, 90, 255}};
        // i % 2 is the column and i / 2, in whole numbers, the row counted from the bottom, so the
        // last colour fills the top right quarter.
        for (int i = 0; i < 4; ++i) {
            eng::LayerColor* quarter = eng::LayerColor::create(colours[i], window.width / 2, window.height / 2);
            quarter->setPosition((i % 2) * window.width / 2, (i / 2) * window.height / 2);
            owner->addChild(quarter);
        }
        owner->below = ZQSprite::create("test/btn.png");
        // Near the lower left corner, beside the frame of a square photo, whose left edge is at
        // 512 − 748 / 2 = 138.
        owner->below->setPosition(70, 30);
        owner->below->setOnClick(owner, &Owner::onBelowClick);
        owner->addChild(owner->below);

        YRSnapshotLayer* layer = YRSnapshotLayer::create();
        if (!layer) return false;
        layer->setOnButtonClick(owner, &Owner::onSnapshotButton);
        // The tag makes this the close button, kept apart from the share buttons. Priority −128 is
        // one ahead of the layer's −127, so a button hears a touch before the layer swallows it.
        if (m_options.closeButton) layer->addButton("test/btn.png", YRSnapshotLayer::kCloseButtonTag, 0.5f, 0, 0, "_selected", nullptr, -128);
        for (int i = 0; i < m_options.buttons; ++i) {
            ZQSprite* button = layer->addButton("test/btn.png", kShareTags[i % 3], 1, 0, 0, "_selected", "", -128);
            // This must come before the scene runs, because the layer records each button's
            // visibility when it enters.
            if (i == m_options.hiddenBeforeEntry) button->setVisible(false);
        }
        owner->snapshot = layer;
        owner->addChild(layer, 100);
        director->runWithScene(scene);
        return true;
    }
    Owner* owner = nullptr;

private:
    StageOptions m_options;
};

// The size is that of the window in pixels, not in design points.
HarnessOptions windowOf(int width, int height) {
    HarnessOptions o;
    o.width = width;
    o.height = height;
    o.assetRoot = HOSPITAL_ASSET_ROOT;
    return o;
}

// A picture of one colour, w x h pixels.
eng::Texture2D* photo(int w, int h, eng::Color4B colour = {40, 160, 200, 255}) {
    eng::Image* image = eng::Image::create();
    image->initWithSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image->setPixel(x, y, colour);
    return eng::Texture2D::createWithImage(image);
}

// The box is in the parent's space and leaves out the layer's own scale, so a frame can measure
// 3052 points here while the layer shrinks it to the window.
Rect boxOf(const eng::Node* node) { return node->getBoundingBox(); }

class SnapshotLayerTest : public ::testing::Test {
protected:
    // The new harness is built before the assignment destroys the old one, so a test that boots
    // twice resets m_harness in between. A failed boot is reported with EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    Owner* boot(HarnessOptions window, StageOptions stage = {}) {
        m_harness = std::make_unique<Harness>(window);
        auto app = std::make_unique<StageApp>(stage);
        // Taken before the move, which leaves app empty.
        StageApp* raw = app.get();
        EXPECT_TRUE(m_harness->boot(std::move(app))) << m_harness->error();
        return raw->owner;
    }
    Harness& h() { return *m_harness; }
    void TearDown() override { m_harness.reset(); }

    // Only the share buttons, in the order they were added; the close button is not among them.
    std::vector<ZQSprite*> buttons(Owner* owner) {
        std::vector<ZQSprite*> out;
        for (const auto& b : owner->snapshot->getButtons()) out.push_back(b.get());
        return out;
    }

    std::unique_ptr<Harness> m_harness;
};

TEST_F(SnapshotLayerTest, CreationLeavesTheLayerHiddenDisabledAndCoveringTheWindow) {
    Owner* owner = boot(windowOf(1024, 768));
    YRSnapshotLayer* layer = owner->snapshot;
    // Until the first show() the layer is neither seen nor touched, even though it already covers
    // the window.
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(layer->isEnabled());
    EXPECT_EQ(layer->touchPriority, -127);
    EXPECT_TRUE(layer->swallowTouches);
    EXPECT_TRUE(layer->clickAble);
    EXPECT_EQ(layer->getCustomizeTouchRect(), Rect(0, 0, 1024, 768));
    EXPECT_FALSE(layer->isCustomizeTouchRectInNodeSpace());
    // Both are the visible size over 1024 x 768, so they are 1 here. In the portrait window the
    // first becomes 576 / 1024.
    EXPECT_FLOAT_EQ(layer->getScaleToWidth(), 1024.f / 1024);
    EXPECT_FLOAT_EQ(layer->getScaleToHeight(), 768.f / 768);
    ASSERT_NE(layer->getCloseButton(), nullptr);
    EXPECT_EQ(layer->getCloseButton()->getTag(), 3104);
    ASSERT_EQ(layer->getButtons().size(), 3u);
    for (ZQSprite* b : buttons(owner)) {
        EXPECT_FALSE(b->isEnabled());
        EXPECT_EQ(b->touchPriority, -128);
        EXPECT_TRUE(b->swallowTouches);
        EXPECT_EQ(b->getSelectedSpriteSuffix(), "_selected");
        EXPECT_FALSE(b->clickEffect);  // both suffixes given: the selected picture is the feedback
        // The record is a small number kept in the user data pointer, hence the cast back to an
        // integer.
        EXPECT_EQ(reinterpret_cast<intptr_t>(b->getUserData2()), YRSnapshotLayer::kVisibleAtEntry);
    }
    EXPECT_TRUE(layer->getCloseButton()->clickEffect);  // one suffix only
    // The flash does not exist until a show asks for it.
    EXPECT_EQ(layer->getFlash(), nullptr);
}

TEST_F(SnapshotLayerTest, LandscapeFramesTakeThePhotosShapeTwentyPointsNarrower) {
    Owner* owner = boot(windowOf(1024, 768));
    YRSnapshotLayer* layer = owner->snapshot;
    struct Case {
        int tw, th;
    };
    // The frames come out 768 − 20 = 748, 1024 − 20 = 1004 and 384 − 20 = 364 points wide, so all
    // three fit the window.
    for (const Case& c : {Case{400, 400}, Case{1024, 768}, Case{300, 600}}) {
        SCOPED_TRACE(testing::Message() << c.tw << "x" << c.th);
        layer->show(photo(c.tw, c.th), false);
        const Rect B = boxOf(layer->getFrame());
        EXPECT_NEAR(B.size.height, 768, 0.01);
        EXPECT_NEAR(B.size.width, 768.f * c.tw / c.th - 20, 0.01);
        EXPECT_NEAR(B.getMidX(), 512, 0.01);
        EXPECT_NEAR(B.getMidY(), 384, 0.01);
        // Distances on the frame are given in points of its picture, so each is multiplied by the
        // frame's scale along its own axis.
        const float fsx = layer->getFrame()->getScaleX(), fsy = layer->getFrame()->getScaleY();
        // The close button sits on the frame's close spot.
        const ZQSprite* close = layer->getCloseButton();
        EXPECT_EQ(close->getAnchorPoint(), Point(0.5f, 0.5f));
        // The spot lies 66 picture points left of the frame's right edge and 42 below its top.
        EXPECT_NEAR(close->getPositionX(), B.getMaxX() - 66 * fsx, 0.01);
        EXPECT_NEAR(close->getPositionY(), B.getMaxY() - 42 * fsy, 0.01);
        // The photo: 0.775 of the height, hanging from 0.4 of the frame's spare height.
        eng::Sprite* shot = layer->getPhoto();
        // The photo is 0.775 · 768 = 595.2 points high whatever its size; one of 400 pixels is
        // scaled by 1.488.
        EXPECT_NEAR(shot->getScaleX(), 0.775f * 768 / c.th, 1e-5);
        EXPECT_EQ(shot->getAnchorPoint(), Point(0.5f, 1));
        const Rect P = boxOf(shot);
        EXPECT_NEAR(P.getMidX(), 512, 0.01);
        // The spare height is 768 − 595.2 = 172.8. Of it 0.4, or 69.12, lies above the photo and
        // the rest below, where the buttons go.
        EXPECT_NEAR(P.getMaxY(), B.getMaxY() - (B.size.height - P.size.height) * 0.4f, 0.01);
        // The row midway between the photo and 34 scaled points above the frame's bottom; four equal
        // gaps across the photo.
        const std::vector<ZQSprite*> row = buttons(owner);
        const float rowY = (P.getMinY() + B.getMinY() + 34 * fsy) * 0.5f;
        // The walk goes from the photo's left edge over each button to its right edge, so three
        // buttons give four gaps.
        float edge = P.getMinX();
        std::vector<float> gaps;
        for (ZQSprite* b : row) {
            EXPECT_NEAR(b->getPositionY(), rowY, 0.01);
            gaps.push_back(boxOf(b).getMinX() - edge);
            edge = boxOf(b).getMaxX();
        }
        gaps.push_back(P.getMaxX() - edge);
        for (float gap : gaps) EXPECT_NEAR(gap, gaps[0], 0.01);
        // The 300 x 600 photo is only 297.6 points wide, too narrow to promise room between the
        // buttons, so there the gaps need only be equal.
        if (c.tw >= c.th) {
            EXPECT_GT(gaps[0], 0);
        }
        EXPECT_FLOAT_EQ(layer->getScale(), 1);
        EXPECT_TRUE(layer->isVisible());
    }
}

TEST_F(SnapshotLayerTest, PortraitFramesSpanTheWidthFifteenPointsShorter) {
    Owner* owner = boot(windowOf(768, 1024));
    YRSnapshotLayer* layer = owner->snapshot;
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    // This is 576 points, from the height of 768 and the window's shape.
    const float VW = visible.width;
    ASSERT_NEAR(visible.height, 768, 0.01);
    ASSERT_LT(VW, 768);
    EXPECT_FLOAT_EQ(layer->getScaleToWidth(), VW / 1024);
    for (const auto& [tw, th] : {std::pair{400, 400}, std::pair{576, 768}}) {
        SCOPED_TRACE(testing::Message() << tw << "x" << th);
        layer->show(photo(tw, th), false);
        const Rect B = boxOf(layer->getFrame());
        EXPECT_NEAR(B.size.width, VW, 0.01);
        // A square photo gives 576 − 15 = 561 and the 576 x 768 one 768 − 15 = 753, both less than
        // the window's height.
        EXPECT_NEAR(B.size.height, VW * th / tw - 15, 0.01);
        const ZQSprite* close = layer->getCloseButton();
        // Here the button hangs by its top right corner, 5 points inside the frame's right edge,
        // instead of being centred on the landscape spot.
        EXPECT_EQ(close->getAnchorPoint(), Point(1, 1));
        EXPECT_NEAR(close->getPositionX(), B.getMaxX() - 5, 0.01);
        EXPECT_NEAR(close->getPositionY(), B.getMaxY(), 0.01);
        eng::Sprite* shot = layer->getPhoto();
        // The photo spans 0.8 · 576 = 460.8 points, so its width decides the scale, where in
        // landscape it is the height.
        EXPECT_NEAR(shot->getScaleX(), 0.8f * VW / tw, 1e-5);
        const Rect P = boxOf(shot);
        const float fsx = layer->getFrame()->getScaleX();
        // The gap above the photo equals the one at its side: half of what the frame's width
        // leaves after the photo and 16 picture points of edge.
        EXPECT_NEAR(P.getMaxY(), B.getMaxY() - (B.size.width - 16 * fsx - P.size.width) * 0.5f, 0.01);
        for (ZQSprite* b : buttons(owner))
            EXPECT_NEAR(b->getPositionY(), (P.getMinY() + B.getMinY() + 34 * layer->getFrame()->getScaleY()) * 0.5f, 0.01);
        EXPECT_FLOAT_EQ(layer->getScale(), 1);
    }
}

TEST_F(SnapshotLayerTest, AFrameTooWideShrinksTheLayerAndTheNextShowStartsAtFullSize) {
    Owner* owner = boot(windowOf(1024, 768));
    YRSnapshotLayer* layer = owner->snapshot;
    layer->show(photo(2000, 500), false);
    const float width = boxOf(layer->getFrame()).size.width;
    // 2000 x 500 is four times as wide as high, so the frame is 3072 − 20 = 3052 points wide.
    EXPECT_NEAR(width, 768 * 4 - 20, 0.01);
    // The whole layer shrinks to about 0.336, which brings the frame to the window's 1024 points.
    EXPECT_NEAR(layer->getScale(), 1024 / width, 1e-6);
    // The scale is set anew and not multiplied, so a small photo after a wide one is shown at full
    // size.
    layer->show(photo(400, 400), false);
    EXPECT_FLOAT_EQ(layer->getScale(), 1);
}

TEST_F(SnapshotLayerTest, ASingleButtonSitsTwentyPointsInsideThePhotosRightEdge) {
    Owner* owner = boot(windowOf(1024, 768), StageOptions{.buttons = 1, .closeButton = false});
    YRSnapshotLayer* layer = owner->snapshot;
    layer->show(photo(640, 480), false);
    ZQSprite* only = buttons(owner).front();
    // With one button there are no equal gaps to share out; it is lined up by its right edge
    // instead.
    EXPECT_NEAR(boxOf(only).getMaxX(), boxOf(layer->getPhoto()).getMaxX() - 20, 0.01);
    EXPECT_TRUE(only->isVisible());
    EXPECT_TRUE(only->isEnabled());
    // The owner is told through the close button, so without one even hide(true) stays silent.
    layer->hide(true);  // no close button: nobody is told
    EXPECT_TRUE(owner->clicked.empty());
}

TEST_F(SnapshotLayerTest, AButtonHiddenBeforeEntryStaysHiddenAtEveryShow) {
    Owner* owner = boot(windowOf(1024, 768), StageOptions{.hiddenBeforeEntry = 1});
    YRSnapshotLayer* layer = owner->snapshot;
    const std::vector<ZQSprite*> row = buttons(owner);
    EXPECT_EQ(reinterpret_cast<intptr_t>(row[1]->getUserData2()), YRSnapshotLayer::kHiddenAtEntry);
    // The flash shows its controls later and by another path, so the record must be respected with
    // it and without it, and again after it.
    for (bool flash : {false, true, false}) {
        layer->show(photo(400, 300), flash);
        // Longer than the 0.55 s during which the flash holds the controls back.
        h().wait(0.7);
        EXPECT_TRUE(row[0]->isVisible());
        EXPECT_FALSE(row[1]->isVisible());
        EXPECT_TRUE(row[2]->isVisible());
        layer->hide(false);
        // hide() makes the row invisible itself, so the next show cannot go by the current state
        // and needs the record from the entry.
        EXPECT_FALSE(row[0]->isVisible());
    }
    // Leaving and entering again keeps what was recorded the first time.
    eng::RefPtr<YRSnapshotLayer> keep = layer;
    // The first button is invisible at this moment because of hide(), so a fresh record at the
    // next entry would not show what was set up.
    owner->removeChild(layer, false);
    owner->addChild(layer, 100);
    layer->show(photo(400, 300), false);
    EXPECT_FALSE(row[1]->isVisible());
}

TEST_F(SnapshotLayerTest, TheFlashKeepsTheControlsAwayForFiftyFiveHundredths) {
    Owner* owner = boot(windowOf(1024, 768));
    YRSnapshotLayer* layer = owner->snapshot;
    layer->show(photo(400, 300), true);
    eng::Sprite* flash = layer->getFlash();
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->getZOrder(), 10010);
    EXPECT_FLOAT_EQ(flash->getScale(), 5);
    EXPECT_EQ(flash->getPosition(), Point(512, 384));
    EXPECT_TRUE(flash->isVisible());
    EXPECT_EQ(flash->getOpacity(), 255);
    // The controls are neither seen nor enabled yet, so a tap on their place does nothing.
    for (ZQSprite* b : buttons(owner)) EXPECT_FALSE(b->isVisible() || b->isEnabled());
    EXPECT_FALSE(layer->getFrame()->isVisible());
    EXPECT_FALSE(layer->getPhoto()->isVisible());

    // The later waits are counted from here, because steps and taps also use up time and separate
    // waits would add up to more.
    const double start = h().now();
    // The row is already laid out while it is hidden. The layer's scale is 1 here, so a button's
    // position can be used as the place to tap.
    const Point target = buttons(owner)[0]->getPosition();
    h().wait(0.3);
    EXPECT_FALSE(flash->isVisible());  // faded out and hidden after 0.25 s
    // This tap comes at 0.5 s, just before the controls return at 0.55 s.
    h().wait(0.5 - (h().now() - start));
    h().tap(target);
    EXPECT_TRUE(owner->clicked.empty());
    EXPECT_FALSE(buttons(owner)[0]->isEnabled());
    // At 0.6 s the same place answers, so it was the flash and not a wrong point that kept the
    // first tap away.
    h().wait(0.6 - (h().now() - start));
    EXPECT_TRUE(layer->getFrame()->isVisible());
    h().tap(target);
    EXPECT_EQ(owner->clicked, std::vector<int>{104});

    // Without the flash the buttons answer at once.
    layer->hide(false);
    owner->clicked.clear();
    layer->show(photo(400, 300), false);
    h().tap(buttons(owner)[2]->getPosition());
    EXPECT_EQ(owner->clicked, std::vector<int>{110});
}

TEST_F(SnapshotLayerTest, TheSceneBelowHearsNothingUntilTheCloseButtonHidesTheLayer) {
    Owner* owner = boot(windowOf(1024, 768));
    YRSnapshotLayer* layer = owner->snapshot;
    const Point below = owner->below->getPosition();
    // The layer is on top but still disabled, so the tap goes through. This also proves that the
    // point hits the button, or the silence later would mean nothing.
    h().tap(below);
    EXPECT_EQ(owner->belowClicks, 1);

    layer->show(photo(400, 400), false);
    // This tap lands beside the frame and the next one on the photo. Both are swallowed, and
    // neither closes the layer.
    h().tap(below);
    h().tap(Point(512, 384));  // on the photo
    EXPECT_EQ(owner->belowClicks, 1);
    EXPECT_TRUE(owner->clicked.empty());

    h().tap(layer->getCloseButton()->getPosition());
    // The close button's tap reports to the owner and hides the layer without any call from the
    // owner.
    ASSERT_EQ(owner->clicked, std::vector<int>{3104});
    EXPECT_EQ(owner->clickedNodes[0], layer->getCloseButton());
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(layer->isEnabled());
    h().tap(below);
    EXPECT_EQ(owner->belowClicks, 2);

    // hide(true) tells the owner of the close button; hide(false) does not.
    layer->show(photo(400, 400), false);
    // This hide adds nothing to the list, so the second 3104 comes from hide(true) alone.
    layer->hide(false);
    layer->show(photo(400, 400), false);
    layer->hide(true);
    EXPECT_EQ(owner->clicked, (std::vector<int>{3104, 3104}));
}

TEST_F(SnapshotLayerTest, SnapShowCapturesTheSceneOrLoadsAFile) {
    Owner* owner = boot(windowOf(1024, 768));
    YRSnapshotLayer* layer = owner->snapshot;
    eng::Scene* scene = h().runningScene();
    layer->snapShow(scene, false, false);
    ASSERT_NE(layer->getPhoto()->getTexture(), nullptr);
    // The photo uses the captured texture itself and not a copy.
    EXPECT_EQ(layer->getPhoto()->getTexture(), ZQUtils::getLastScreenShotTexture());
    EXPECT_EQ(layer->getPhoto()->getTexture()->getPixelsWide(), 1024);
    EXPECT_TRUE(layer->isVisible());
    // The layer was hidden while the scene was captured, so the photo holds the scene alone.
    const eng::Color4B corner = ZQUtils::getLastScreenShotImage()->getPixel(1000, 10);
    EXPECT_EQ(corner.r, 250);

    layer->hide(false);
    layer->snapShow("test/btn.png", false);
    // The width is that of the button picture, so the earlier capture has been replaced.
    EXPECT_EQ(layer->getPhoto()->getTexture()->getPixelsWide(), 120);
    // A picture loaded from a file becomes the last screenshot too, recorded by its full path.
    EXPECT_EQ(ZQUtils::getLastScreenShotFile(), eng::FileUtils::instance().fullPathForFilename("test/btn.png"));
}

TEST_F(SnapshotLayerTest, AnAlbumSaveInAHeadlessRunStaysInTheRunFolder) {
    boot(windowOf(1024, 768));
    // The album save has no picture of its own and writes the last capture, so one must be taken
    // first.
    ASSERT_NE(ZQUtils::captureScreen(h().runningScene(), false), nullptr);
    EXPECT_TRUE(ZQUtils::saveLastScreenShotToSystemAlbum("Clinic", true, true));
    const fs::path album = fs::path(h().runFolder()) / "pictures/Clinic";
    ASSERT_TRUE(fs::is_directory(album));
    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(album)) pictures += entry.path().extension() == ".jpg";
    EXPECT_EQ(pictures, 1);
    // The log joins the message's title and its text with a bar.
    EXPECT_TRUE(h().log().contains("bridge", "Success!|The picture that created has been added into your Photos Album!"));
}

TEST_F(SnapshotLayerTest, BadInputShowsNothingAndNeverCrashes) {
    Owner* owner = boot(windowOf(1024, 768));
    YRSnapshotLayer* layer = owner->snapshot;
    // The three ways to have no picture: no texture, a file that does not exist and no scene to
    // capture.
    layer->show(nullptr, true);
    layer->snapShow("no/such/picture.png", false);
    layer->snapShow(nullptr, false, false);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_TRUE(h().log().contains("log", "YRSnapshotLayer::show: no picture to show"));
    // One more frame is run, so that updating and drawing after the refused calls are covered too.
    h().step();
}

TEST_F(SnapshotLayerTest, AMissingFramePictureLeavesAnEmptyFrameAndTheLayoutStillWorks) {
    // An asset root with the button pictures only.
    const fs::path root = fs::temp_directory_path() / ("snapshot-noframe-" + std::to_string(::getpid()));
    // The process id in the name keeps runs side by side apart, and anything left by an earlier
    // run with the same id is cleared.
    fs::remove_all(root);
    // copy_file does not create folders, so both must exist before the loop.
    fs::create_directories(root / "test");
    fs::create_directories(root / "base");
    for (const char* name : {"test/btn.png", "test/btn_selected.png", "base/none.png"})
        fs::copy_file(fs::path(HOSPITAL_ASSET_ROOT) / name, root / name);
    HarnessOptions window = windowOf(1024, 768);
    window.assetRoot = root.string();
    Owner* owner = boot(window);
    YRSnapshotLayer* layer = owner->snapshot;
    EXPECT_TRUE(h().log().contains("log", "no frame picture snapshotBg.png"));
    // The frame node exists although its picture is missing, so code that asks for the frame still
    // gets one, of size zero.
    EXPECT_EQ(layer->getFrame()->getContentSize(), eng::Size(0, 0));
    // Without a flash picture there is nothing to wait for: the photo and the buttons are checked
    // at once, with no 0.55 s between.
    layer->show(photo(400, 400), true);  // no flash picture either
    EXPECT_TRUE(layer->isVisible());
    EXPECT_TRUE(layer->getPhoto()->isVisible());
    EXPECT_TRUE(buttons(owner)[0]->isEnabled());
    EXPECT_TRUE(h().log().contains("log", "no flash picture snapshotEffect.png"));
    h().step(2);
    // The harness goes first, while its assets still exist. The asset root belongs to a shared
    // object that outlives it, so it is set back for the tests that follow.
    m_harness.reset();
    eng::FileUtils::instance().setAssetRoot(HOSPITAL_ASSET_ROOT);
    fs::remove_all(root);
}

// Pictures to look at: the layer over the scene with three buttons, landscape and portrait.
TEST_F(SnapshotLayerTest, ScreenshotsInLandscapeAndPortrait) {
    for (const auto& [w, h2, name] : {std::tuple{1024, 768, "snapshot-landscape.png"}, std::tuple{768, 1024, "snapshot-portrait.png"}}) {
        Owner* owner = boot(windowOf(w, h2));
        YRSnapshotLayer* layer = owner->snapshot;
        // The flash is asked for, so the picture is taken only after the 0.7 s wait, when the
        // controls are back.
        layer->snapShow(h().runningScene(), true, true);
        h().wait(0.7);
        const std::string path = std::string(HOSPITAL_TEST_OUTPUT) + "/" + name;
        ASSERT_TRUE(h().screenshot(path)) << path;
        eng::Image* frame = h().capture();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getWidth(), w);
        // The wooden edge at the frame's middle left, the photo at the centre (the scene's colours).
        const Rect B = boxOf(layer->getFrame());
        // Pixels per design point: 1 in landscape and 1024 / 768 = 1.33 in portrait. Boxes are in
        // points and getPixel takes pixels.
        const float scale = static_cast<float>(h2) / 768;
        const eng::Color4B wood = frame->getPixel(int((B.getMinX() + 5) * scale), h2 / 2);
        // Wood is brownish, so its red must exceed its blue clearly; a grey or white pixel would
        // fail.
        EXPECT_GT(wood.r, wood.b + 60) << "wood at the frame's edge";
        const eng::Color4B centre = frame->getPixel(w / 2, h2 / 2);
        EXPECT_FALSE(centre.r > 240 && centre.g > 240 && centre.b > 240) << "the photo covers the mat";
        // The next round boots a new harness, and the old one has to be gone before that one is
        // built.
        m_harness.reset();
    }
}

}  // namespace
}  // namespace hospital
