// The blood sample and the microscope: the tube's 48 fill ticks, the microscope taken with the finger
// held through the fade, the lens and its germs (pixels, catching, leaving), the finish that replaces
// the base's, the back button to the lobby, and missing assets.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"
#include "src/game/complete/Complete.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/game/minigames/P023.h"
#include "src/game/minigames/P023_2.h"
#include "src/toolkit/base/ZQBase.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "tests/game/treatment/TreatmentFixture.h"

namespace hospital::test {
namespace {

namespace fs = std::filesystem;

// The centre is worked out in the node's own space and then converted, so the node's scale,
// rotation and parents are accounted for. The node must exist: there is no null check.
eng::Point centreOf(eng::Node* node) {
    const eng::Size s = node->getContentSize();
    return node->convertToWorldSpace(eng::Point(s.width / 2, s.height / 2));
}

// The frame of the first sound entry containing part after index from, or 0.
uint64_t soundFrame(const Harness& h, const std::string& part, size_t from = 0) {
    // The search stops at the first match. Since 0 stands for not found, a caller comparing two
    // frames has to rule out 0 first, or two missing sounds would look simultaneous.
    const auto& entries = h.log().entries();
    for (size_t i = from; i < entries.size(); ++i)
        if (entries[i].type == "sound" && entries[i].text.rfind("playEffect ", 0) == 0 &&
            entries[i].text.find(part) != std::string::npos)
            return entries[i].frame;
    return 0;
}

// ===== Shared moves =====================================================================================

class MicroscopeMoves {
protected:
    // Holds the finger on the lens and drags it so that the detector's centre lands on target.
    static bool lensOnto(Harness& h, P023_2* game, eng::Point target, double seconds = 0.3) {
        // The drag is relative. The finger moves by the gap between the detector's centre and the
        // target, so it doesn't matter where on the lens it was put down. With the detector at
        // (500, 400) and the target at (560, 380), the finger moves by (60, -20).
        const eng::Rect d = game->detectorInWorld();
        const eng::Point detector(d.getMidX(), d.getMidY());
        // A finger that is already down is kept, so several calls in a row make one continuous
        // drag. The finger is left down afterwards, because a germ has to be held under the lens
        // to be caught.
        if (!h.isFingerDown() && !h.fingerDown(game->getLensLayer()->getPosition())) return false;
        return h.fingerMove(h.fingerPosition() + (target - detector), seconds);
    }
    static SpriteDisease* germ(P023_2* game, int n) {
        // n runs from 1 to 5, giving disease_001 to disease_005; the fixed two zeros suit a single
        // digit. A missing key or a node of another type gives null.
        return dynamic_cast<SpriteDisease*>(game->getLayerPList()->getSubNodeByKey("disease_00" + std::to_string(n)));
    }
    // Every germ caught in turn, the finger lifted between them.
    static bool catchAll(Harness& h, P023_2* game) {
        for (int n = 1; n <= 5; ++n) {
            if (!lensOnto(h, game, centreOf(germ(game, n)))) return false;
            // The 1.5 s limit leaves room for the 0.8 s hold that catches a germ. Lifting the
            // finger afterwards makes the next lensOnto start a new touch on the lens at its new
            // place.
            if (!h.waitUntil([&] { return germ(game, n)->getDiseaseStatus() == DISEASE_STATUS_DONE; }, 1.5)) return false;
            if (!h.fingerUp()) return false;
        }
        return true;
    }
};

// ===== P023 in the room =================================================================================

class P023Test : public TreatmentTest, public MicroscopeMoves {
protected:
    P023* play(int model = 0) {
        // 23 is the disease index that selects this game. Null comes back if the room can't be
        // entered, the curtain doesn't open or the room holds another game, so callers assert the
        // result before using it.
        Heal* heal = enterRoom(3, 23, model);
        if (!heal || !openCurtain(heal)) return nullptr;
        h().wait(1.4);
        return dynamic_cast<P023*>(heal->getMiniGame());
    }
    bool bannerHidden() {
        // The whole log is searched, so the answer stays true once such an entry has been written.
        // It tells that the banner was hidden at some time, not that it is hidden now.
        for (const auto& e : h().log().entries())
            if (e.type == "bridge" && e.code == 13) return true;
        return false;
    }
    SpriteDisease* vein(P023* game) {
        return dynamic_cast<SpriteDisease*>(game->getLayerPList()->getSubNodeByKey("disease_001"));
    }
    // Takes the tube and puts its needle on the vein; the finger stays down.
    bool needleOnVein(P023* game) {
        LayerExpand* tube = game->getHandLayer()->getToolLayer();
        if (!tube) return false;
        // The needle's point is the tube's position plus the touch offset, in the space of the
        // tube's parent. Both this and the vein are turned into window points before they are
        // subtracted.
        const eng::Point probe = tube->getParent()->convertToWorldSpace(tube->getPosition() + game->getTouchOffset());
        const eng::Point target = vein(game)->getParent()->convertToWorldSpace(vein(game)->getPosition());
        // The finger takes the tube at its centre but travels the distance from needle to vein.
        // With the needle at (700, 300) and the vein at (500, 340), it moves by (-200, 40),
        // wherever it holds the tube.
        if (!h().fingerDown(centreOf(tube))) return false;
        return h().fingerMove(h().fingerPosition() + (target - probe), 0.3);
    }
    // From the vein to the microscope scene: the fill, the microscope taken and carried through the fade.
    P023_2* toMicroscope(P023* game) {
        // The finger may be lifted as soon as the needle is on the vein, since the filling goes on
        // without it. It takes about 4.8 s, within the 6 s allowed below.
        if (!needleOnVein(game) || !h().fingerUp()) return nullptr;
        if (!h().waitUntil([&] { return game->getSecondToolFlag(); }, 6.0)) return nullptr;
        // The flag turns true before the microscope can be picked up, so the hand is given time to
        // bring it in. Reading the tool too early could return the tube.
        h().wait(1.3);
        LayerExpand* microscope = game->getHandLayer()->getToolLayer();
        if (!microscope || !h().fingerDown(centreOf(microscope))) return nullptr;
        // The results of the drag and the lift are not checked, because the scene changes under
        // the finger. The layer lookup at the end decides: it gives null if the microscope scene
        // was not reached.
        h().fingerMove(h().fingerPosition() + eng::Point(-200, 50), 0.7);
        h().fingerUp();
        h().step(2);
        return layer<P023_2>();
    }
};

// Follows the tube from the hand to the vein, through the filling and off the screen. 48 ticks in
// 4.8 s make one tick every 0.1 s.
TEST_F(P023Test, TheTubeFillsInFortyEightTicksWithThreeHemospasts) {
    P023* game = play();
    ASSERT_TRUE(game);
    EXPECT_EQ(plays("sound/dub/23_n.mp3"), 1);
    LayerExpand* tube = game->getHandLayer()->getToolLayer();
    ASSERT_TRUE(tube && game->getBlood());
    EXPECT_FLOAT_EQ(game->getBlood()->getScaleY(), 0.0f);
    // With the anchor at the bottom edge, a growing vertical scale makes the blood rise from the
    // bottom of the tube instead of spreading from its middle.
    EXPECT_TRUE(at(game->getBlood()->getAnchorPoint(), eng::Point(0.5f, 0)));
    ASSERT_TRUE(needleOnVein(game));
    const double hit = h().now();
    EXPECT_EQ(vein(game)->getDiseaseStatus(), DISEASE_STATUS_DONE);
    // Contact takes the tube away from the finger, so it can glide to its exact place while the
    // touch is still down.
    EXPECT_FALSE(tube->moveAble);
    ASSERT_TRUE(h().fingerUp());
    h().wait(0.35);
    // Settled: the needle's tip on the vein.
    const eng::Point tip = tube->getParent()->convertToWorldSpace(tube->getPosition() + game->getTouchOffset());
    EXPECT_TRUE(tip.fuzzyEquals(vein(game)->getParent()->convertToWorldSpace(vein(game)->getPosition()), 0.5f));
    EXPECT_FALSE(vein(game)->isVisible());
    ASSERT_TRUE(h().waitUntil([&] { return game->getSecondToolFlag(); }, 6.0));
    EXPECT_NEAR(h().now() - hit, 4.8, 0.05);
    EXPECT_EQ(game->getFillTicks(), 48);
    EXPECT_FLOAT_EQ(game->getBlood()->getScaleY(), 0.95f);
    EXPECT_EQ(plays("Hemospast"), 3);
    // Three more seconds cover the tube's way out and the microscope's arrival. They would also
    // show a tick or sound timer that was still running after the 48th tick.
    h().wait(3.0);
    EXPECT_EQ(plays("Hemospast"), 3) << "the sound stops with the tube";
    EXPECT_EQ(game->getFillTicks(), 48);
    // A point 100 units up the tube is tested instead of its origin, so a tube with its upper part
    // still showing would fail.
    EXPECT_LT(tube->convertToWorldSpace(eng::Point(0, 100)).y, 0) << "the tube has left the screen";
    ASSERT_TRUE(game->getHandLayer()->getToolLayer());
    EXPECT_NE(game->getHandLayer()->getToolLayer(), tube);
    // The blood sample doesn't finish the treatment; the finish belongs to the microscope scene.
    EXPECT_FALSE(game->getFinishStarted());
}

// One finger takes the microscope in the room and is still down when the new scene appears. The
// test checks that this old touch leaves nothing behind that would keep the lens from taking a new
// one.
TEST_F(P023Test, TheMicroscopeTakenWithTheFingerHeldLeavesTheLensTheNextTouch) {
    P023* game = play();
    ASSERT_TRUE(game);
    ASSERT_TRUE(needleOnVein(game));
    ASSERT_TRUE(h().fingerUp());
    ASSERT_TRUE(h().waitUntil([&] { return game->getSecondToolFlag(); }, 6.0));
    h().wait(1.3);
    LayerExpand* microscope = game->getHandLayer()->getToolLayer();
    ASSERT_TRUE(microscope);
    ASSERT_TRUE(h().fingerDown(centreOf(microscope)));
    EXPECT_TRUE(bannerHidden()) << "the banner goes as the microscope is taken";
    // Through the fade and beyond, the first finger keeps moving.
    ASSERT_TRUE(h().fingerMove(h().fingerPosition() + eng::Point(-300, 40), 0.8));
    EXPECT_EQ(h().sceneName(), "P023_2");
    ASSERT_TRUE(h().fingerUp());
    h().step(2);
    auto* micro = layer<P023_2>();
    ASSERT_TRUE(micro);
    // -1 means that no layer holds the moving touch. The value is global and outlives the room's
    // scene, so it has to be given back when the microscope goes.
    EXPECT_EQ(ZQBase::globalMovingTouchId, -1);
    EXPECT_EQ(plays("germ_"), 1);
    // The one play counted here is the room's own; a second would mean that the microscope scene
    // had spoken the opening line again.
    EXPECT_EQ(plays("sound/dub/23_n.mp3"), 1) << "no opening voice in the microscope";
    const eng::Point before = micro->getLensLayer()->getPosition();
    // The touch begins away from the lens's centre and moves by (-100, 50). The lens must move by
    // exactly that much and not jump to the finger.
    ASSERT_TRUE(h().fingerDown(eng::Point(600, 300)));
    ASSERT_TRUE(h().fingerMove(eng::Point(500, 350), 0.3));
    ASSERT_TRUE(h().fingerUp());
    EXPECT_TRUE(at(micro->getLensLayer()->getPosition(), before + eng::Point(-100, 50)));
}

class P023ModelTest : public P023Test, public ::testing::WithParamInterface<int> {};

// Plays the whole treatment for one patient model, from the vein to the Complete scene, so that a
// model whose layout puts things elsewhere is covered too.
TEST_P(P023ModelTest, TheSampleAndTheGermsAreWon) {
    P023* game = play(GetParam());
    ASSERT_TRUE(game);
    P023_2* micro = toMicroscope(game);
    ASSERT_TRUE(micro);
    ASSERT_TRUE(catchAll(h(), micro));
    EXPECT_TRUE(micro->getFinishStarted());
    ASSERT_TRUE(h().waitUntil([&] { return h().sceneName() == "Complete"; }, 4.0));
}

// Range leaves out its end, so the models run from 0 to MODEL_COUNT - 1.
INSTANTIATE_TEST_SUITE_P(EveryModel, P023ModelTest, ::testing::Range(0, MODEL_COUNT));

// ===== P023_2 alone =====================================================================================

// The microscope scene built on its own in a harness scene, with a patient record and no room.
class P023_2Test : public GameHarnessTest, public MicroscopeMoves {
protected:
    // Only the pixel tests look at what was drawn.
    void configureHarness(HarnessOptions& options) override { options.skipUnseenFrames = true; }
    // The base fixture goes first, as the rest needs its running harness. There is no room here to
    // lead on from the finish, so the scene that follows it is named by hand.
    void SetUp() override {
        GameHarnessTest::SetUp();
        Common::loadEffect();
        ZQUtils::resetClickTimes();
        DiseaseBase::setNextSceneFunction(&Complete::scene);
    }
    void TearDown() override {
        // The catalogue is a single shared instance, so it is put back to its defaults before the
        // next test can see it.
        MiniGameCatalogue::instance().restoreDefaults();
        GameHarnessTest::TearDown();
    }
    P023_2* open(int model = 0) {
        // The record is filled in and put in g_clickSprite before P023_2::scene() is called, so
        // the scene is built with this patient in place. Model 1 is the girl; the other indices
        // count as boys.
        SpritePatient* record = SpritePatient::create();
        record->setRoomType(CLICK_MEDICINE_ROOM);
        record->setDiseaseIndex(23);
        record->setModelIndex(model);
        record->setModelSex(model == 1 ? MODEL_SEX_GIRL : MODEL_SEX_BOY);
        g_clickSprite = record;
        Middle::addSoundEffect();
        eng::Director::getInstance()->replaceScene(P023_2::scene());
        // The new scene is searched after two frames, once the replacement has taken effect. The
        // game is found by its type among the scene's children, and null means it was not built.
        h().step(2);
        for (eng::Node* child : scene()->getChildren())
            if (auto* game = dynamic_cast<P023_2*>(child)) return game;
        return nullptr;
    }
    int plays(const std::string& part) {
        int n = 0;
        for (const auto& e : h().log().entries())
            n += e.type == "sound" && e.text.rfind("playEffect ", 0) == 0 && e.text.find(part) != std::string::npos;
        return n;
    }
    static eng::Color4B pixel(eng::Image* frame, eng::Point p) {
        // Window points count up from the bottom while image rows count down from the top, so y is
        // flipped. In a frame 768 high, y = 20 is row 747. The point must lie inside the frame.
        return frame->getPixel(static_cast<int>(p.x), frame->getHeight() - 1 - static_cast<int>(p.y));
    }
    static bool dark(eng::Color4B c) { return c.r < 30 && c.g < 30 && c.b < 30; }
    static bool near(eng::Color4B a, eng::Color4B b) {
        // A difference of 3 per channel is allowed for rounding in drawing. The byte channels are
        // widened to int before the subtraction, so 10 - 12 gives -2 and not a large positive
        // number. Alpha is ignored.
        return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
    }
};

// Checks the scene before anything is found: which nodes are hidden, the order and blending of the
// lens halves, the germs' first state, the render timer and the limits of the lens's movement.
TEST_F(P023_2Test, TheSceneIsBuiltAsThePartsAsk) {
    P023_2* game = open();
    ASSERT_TRUE(game);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    ZQLayer* lens = game->getLensLayer();
    ASSERT_TRUE(lens && game->getLensLeft() && game->getLensRight() && game->getRenderTexture());
    // The lens, the background and the germ layer are hidden as nodes, yet the pixel test sees
    // blood through the lens. What the player sees comes from the render texture, so showing these
    // nodes would draw them a second time.
    EXPECT_FALSE(lens->isVisible());
    EXPECT_FALSE(game->getBackground()->isVisible());
    EXPECT_FALSE(game->getLayerPList()->isVisible());
    EXPECT_TRUE(at(game->getLayerPList()->getPosition(), eng::Point(0, 0)));
    EXPECT_TRUE(at(lens->getPosition(), eng::Point(win.width / 2, win.height / 2)));
    EXPECT_EQ(game->getLensLeft()->getZOrder(), 756);
    EXPECT_EQ(game->getLensRight()->getZOrder(), 760);
    // This blending multiplies what is already drawn by the lens picture's alpha: full alpha keeps
    // the blood and zero alpha turns it black. That is why the lens has to be drawn after the
    // background.
    EXPECT_EQ(game->getLensLeft()->getBlendFunc(), (eng::BlendFunc{eng::blend::kZero, eng::blend::kSrcAlpha}));
    EXPECT_TRUE(game->getToolBar()->isEnabled());
    EXPECT_TRUE(game->getToolBar()->getItemByTag(P023_2::kBackButtonTag));
    EXPECT_LT(game->getCurtain()->getPositionX(), 0);
    for (int n = 1; n <= 5; ++n) {
        ASSERT_TRUE(germ(game, n)) << n;
        EXPECT_EQ(germ(game, n)->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
        EXPECT_FALSE(germ(game, n)->isVisible());
    }
    // The render timer draws at most once a frame.
    const int before = game->getRenderCount();
    // Ten frames must give exactly ten renders: fewer would leave the picture behind the finger,
    // and more would be wasted work.
    h().step(10);
    EXPECT_EQ(game->getRenderCount() - before, 10);
    // The lens's centre stays in the window.
    ASSERT_TRUE(h().fingerDown(eng::Point(500, 400)));
    // From the middle of the window, 2000 to the right and 2000 down is far outside. The lens must
    // stop with its centre on the bottom right corner, which is (width, 0).
    ASSERT_TRUE(h().fingerMove(eng::Point(500 + 2000, 400 - 2000), 0.3));
    ASSERT_TRUE(h().fingerUp());
    EXPECT_TRUE(at(lens->getPosition(), eng::Point(win.width, 0)));
}

// The blood through the lens, dark elsewhere, a found germ over the blood, the picture one frame behind
// the finger at most; on a 4:3 and a wide window.
class P023_2PixelTest : public P023_2Test, public ::testing::WithParamInterface<int> {
protected:
    // Captured pixels need frames that were really drawn, so the skipping set by the base fixture
    // is switched off here.
    void configureHarness(HarnessOptions& options) override {
        options.width = GetParam();
        options.skipUnseenFrames = false;
    }
};

TEST_P(P023_2PixelTest, TheBloodShowsThroughTheLensOnlyWithTheFoundGermOnTop) {
    P023_2* game = open();
    ASSERT_TRUE(game);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const eng::Point middle(win.width / 2, win.height / 2);
    // What the blood looks like: the picture's pixel under a window point (it is centred, unscaled).
    eng::Image* picture = eng::Image::createWithImageFile(std::string(HOSPITAL_ASSET_ROOT) + "/" + P023_2::kBackgroundPicture);
    ASSERT_TRUE(picture);
    auto bloodAt = [&](eng::Point p) {
        // The picture's middle lies on the window's middle, and picture rows count down from the
        // top. A point 60 right of the middle and 40 below it is the picture's column width / 2 +
        // 60 and row height / 2 + 40.
        return picture->getPixel(static_cast<int>(p.x - win.width / 2 + picture->getWidth() / 2.0f),
                                 static_cast<int>(win.height / 2 - p.y + picture->getHeight() / 2.0f));
    };
    const eng::Point inside = middle + eng::Point(60, -40);
    const eng::Point left = middle + eng::Point(-250, 0);
    const eng::Color4B blood = bloodAt(inside);
    const eng::Color4B bloodLeft = bloodAt(left);
    // If the blood were dark at this point, the checks below could not tell it from the area
    // outside the lens.
    EXPECT_FALSE(dark(blood));
    h().step();
    eng::Image* frame = h().capture();
    EXPECT_TRUE(near(pixel(frame, inside), blood));
    // The point 250 left of the middle is dark now and must show blood once the lens is centred on
    // it. The same point read twice proves that the picture moves with the lens.
    EXPECT_TRUE(dark(pixel(frame, left)));
    EXPECT_TRUE(dark(pixel(frame, eng::Point(win.width - 20, win.height - 20))));
    EXPECT_TRUE(dark(pixel(frame, eng::Point(20, 20))));

    // Dragged left: the picture follows in the same frame.
    ASSERT_TRUE(h().fingerDown(middle));
    ASSERT_TRUE(h().fingerMove(left, 0.2));
    frame = h().capture();
    EXPECT_TRUE(at(game->getLensLayer()->getPosition(), left));
    EXPECT_TRUE(near(pixel(frame, left), bloodLeft));
    EXPECT_TRUE(dark(pixel(frame, middle + eng::Point(200, 0))));

    // The lens on the first (green) germ: it shows over the blood.
    ASSERT_TRUE(lensOnto(h(), game, centreOf(germ(game, 1)), 0.3));
    // With the 0.3 s drag this makes 0.5 s, less than the 0.8 s hold that catches a germ, so the
    // germ is found but not yet caught when the frame is taken.
    h().wait(0.2);
    const eng::Point body = germ(game, 1)->convertToWorldSpace(eng::Point(15, 32));
    frame = h().capture();
    const eng::Color4B g = pixel(frame, body);
    // The blood under this point must not pass for the germ, so green has to be strong while red
    // and blue stay lower. The channels are cast to int to be printed as numbers.
    EXPECT_TRUE(g.g > 150 && g.r < 150 && g.b < 120) << int(g.r) << " " << int(g.g) << " " << int(g.b);
    // The window width is part of the file name, so the runs for the two windows don't overwrite
    // each other's picture.
    h().screenshot((fs::temp_directory_path() / ("p023_2_lens_" + std::to_string(GetParam()) + ".png")).string());
    ASSERT_TRUE(h().fingerUp());
}

// The window widths for the 4:3 and the wide run; the rest of the harness options are the same for
// both.
INSTANTIATE_TEST_SUITE_P(Windows, P023_2PixelTest, ::testing::Values(1024, 1366));

// Follows one germ through being found, left, found again and held until caught. The hold needed
// is 0.8 s without a break, and leaving early starts it over.
TEST_F(P023_2Test, AGermLeftBeforeItIsCaughtHidesAndIsFoundAgainAndOneHeldIsCaught) {
    P023_2* game = open();
    ASSERT_TRUE(game);
    SpriteDisease* first = germ(game, 1);
    const eng::Point at1 = centreOf(first);
    const eng::Point away = at1 + eng::Point(0, -150);
    const double frame = 1.0 / 60;
    // Each move in one frame, so the times count from the moment the lens arrives.
    ASSERT_TRUE(lensOnto(h(), game, away));
    ASSERT_TRUE(lensOnto(h(), game, at1, frame));
    EXPECT_EQ(first->getDiseaseStatus(), DISEASE_STATUS_TREATING);
    EXPECT_TRUE(first->isVisible());
    // Half a second is short of the 0.8 s hold, so the lens leaves while the germ is still being
    // treated.
    h().wait(0.5);
    ASSERT_TRUE(lensOnto(h(), game, away, frame));
    EXPECT_EQ(first->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
    EXPECT_FALSE(first->isVisible());
    // Leaving must undo the whole treatment. Opacity left part way or an action still running
    // would spoil the next time the germ is found.
    EXPECT_EQ(first->getOpacity(), 255);
    EXPECT_EQ(first->numberOfRunningActions(), 0u);
    // By now 1.5 s have passed since the germ was first found, well beyond 0.8 s. A catch still
    // scheduled from the first visit would have shown itself.
    h().wait(1.0);
    EXPECT_EQ(first->getDiseaseStatus(), DISEASE_STATUS_DIRTY) << "left, it is not caught later";

    // Found again and held: caught 0.8 s later, still fading on screen.
    ASSERT_TRUE(lensOnto(h(), game, at1, frame));
    EXPECT_EQ(first->getDiseaseStatus(), DISEASE_STATUS_TREATING);
    const int voices = plays("germ_");
    // The two waits close in on the catch: at 0.75 s the germ is still being treated and at 0.85 s
    // it is done. The count taken before shows that the catch adds one voice.
    h().wait(0.75);
    EXPECT_EQ(first->getDiseaseStatus(), DISEASE_STATUS_TREATING);
    h().wait(0.1);
    EXPECT_EQ(first->getDiseaseStatus(), DISEASE_STATUS_DONE);
    EXPECT_EQ(plays("germ_"), voices + 1);
    EXPECT_TRUE(first->isVisible());
    // The status changes before the fade is over, so a caught germ may still be on screen. Code
    // that needs to know whether it is caught should ask for the status, not the visibility.
    EXPECT_LT(first->getOpacity(), 255);
    // Moving off a caught germ changes nothing.
    ASSERT_TRUE(lensOnto(h(), game, away, frame));
    EXPECT_EQ(first->getDiseaseStatus(), DISEASE_STATUS_DONE);
    ASSERT_TRUE(h().fingerUp());
    EXPECT_FALSE(game->getFinishStarted());
}

// Four germs are caught first, so that the fifth alone sets off the finish. The test then tries to
// start it again by key and by direct calls, and measures how long it lasts.
TEST_F(P023_2Test, TheLastGermFinishesOnceWithoutTheBasesWaitAndEscDoesNothing) {
    P023_2* game = open();
    ASSERT_TRUE(game);
    for (int n = 1; n <= 4; ++n) {
        ASSERT_TRUE(lensOnto(h(), game, centreOf(germ(game, n))));
        ASSERT_TRUE(h().waitUntil([&] { return germ(game, n)->getDiseaseStatus() == DISEASE_STATUS_DONE; }, 1.5));
        ASSERT_TRUE(h().fingerUp());
    }
    EXPECT_FALSE(game->getFinishStarted());
    // The log's size is the index of the next entry, so the searches below skip the voices of the
    // first four germs.
    const size_t before = h().log().entries().size();
    ASSERT_TRUE(lensOnto(h(), game, centreOf(germ(game, 5))));
    ASSERT_TRUE(h().waitUntil([&] { return game->getFinishStarted(); }, 1.5));
    const uint64_t germSound = soundFrame(h(), "germ_", before);
    ASSERT_NE(germSound, 0u);
    // Equal frame numbers show that the voice, the praise and the finish sound all begin in one
    // frame. A wait in between, even a short one, would set them apart.
    EXPECT_EQ(soundFrame(h(), "33_p_b_", before), germSound) << "the last germ's voice and the praise together";
    EXPECT_EQ(soundFrame(h(), "treat_over", before), germSound) << "no wait before the finish sound";
    // The finish changes the patient's disease index from 23 to 33.
    EXPECT_EQ(g_clickSprite->getDiseaseIndex(), 33);
    EXPECT_FALSE(game->getToolBar()->isVisible());
    EXPECT_FALSE(game->getToolBar()->isEnabled());
    // The finger is still down at this moment, so the lens has to be locked or it would go on
    // following the drag during the finish.
    EXPECT_FALSE(game->getLensLayer()->moveAble);
    h().step();
    EXPECT_TRUE(game->getBackground()->isVisible());
    EXPECT_TRUE(game->getFinishParticle());
    // The render texture is clear and stays so: the background fades in over the dark.
    const int renders = game->getRenderCount();
    h().wait(0.5);
    // An unchanged count proves that the render timer has stopped. Another render would draw the
    // lens picture again over the background that is fading in.
    EXPECT_EQ(game->getRenderCount(), renders);
    ASSERT_TRUE(h().fingerUp());

    h().keyBack();
    h().step();
    // Neither the button's click nor the transition is heard, so the key did not start leaving
    // while the finish was running.
    EXPECT_EQ(plays("button"), 0);
    EXPECT_EQ(plays("transition"), 0);
    // These are called by hand although every germ is already caught. The finish must notice that
    // it has started, or its sound and its scene change would come twice.
    game->cleanAllDiseaseCallBack();
    game->checkAllDiseaseClean(false);
    EXPECT_EQ(plays("treat_over"), 1);
    // About 2.3 s have passed since the finish began, counting the 0.5 s above, and the scene must
    // still be here. It has to change within the next half second.
    h().wait(1.8);
    EXPECT_NE(h().sceneName(), "Complete");
    ASSERT_TRUE(h().waitUntil([&] { return h().sceneName() == "Complete"; }, 0.5));
    EXPECT_EQ(plays("treat_over"), 1);
}

// Leaving by the button before any germ is caught must skip the Middle scene and leave the patient
// as he or she was: the same record, jump type and disease index.
TEST_F(P023_2Test, TheBackButtonGoesStraightToTheLobbyWithTheRecordUntouched) {
    P023_2* game = open(1);
    ASSERT_TRUE(game);
    SpritePatient* record = g_clickSprite.get();
    const JumpType jump = record->getJumpType();
    eng::Node* back = game->getToolBar()->getItemByTag(P023_2::kBackButtonTag);
    h().tap(back->convertToWorldSpace(eng::Point(back->getContentSize().width / 2, back->getContentSize().height / 2)));
    EXPECT_EQ(plays("button"), 1);
    EXPECT_EQ(plays("transition"), 1);
    ASSERT_TRUE(h().waitUntil([&] { return h().sceneName() == "Welcome"; }, 1.0));
    // The log holds the scenes that were entered, so this also catches a Middle scene that was
    // shown briefly on the way to Welcome.
    for (const auto& e : h().log().entries()) EXPECT_FALSE(e.type == "scene" && e.text == "Middle");
    EXPECT_EQ(g_clickSprite.get(), record);
    EXPECT_EQ(record->getJumpType(), jump);
    EXPECT_EQ(record->getDiseaseIndex(), 23);
}

// ===== Missing assets ===================================================================================

TEST(MedicineBadAssets, MissingPiecesAreLoggedAndTheBackButtonStillLeads) {
    // One case is one damaged copy of the assets: files to remove or a layout key to rename, the
    // game to open and the log line that must appear.
    struct Case {
        const char* what;
        std::vector<std::string> remove;
        std::string renameKey;  // in the boy's P024 layout
        int disease;            // 23, 24, or 0: the microscope alone
        std::string line;
    };
    const std::vector<Case> cases = {
        {"no P023 layout", {"disease/P023/boy.plist"}, "", 23, "no layout disease/P023/boy.plist"},
        {"no P024 layout", {"disease/P024/boy.plist"}, "", 24, "no layout disease/P024/boy.plist"},
        {"no gasbag", {}, "gasbag", 24, "initEvent no child: gasbag"},
        {"no mercury", {}, "red", 24, "initEvent no child: red"},
        {"no wrapped cuff", {}, "line", 24, "onHandToolTouching no child: line"},
        {"no germ layout", {"disease/P023/worm/worm.plist"}, "", 0, "P023_2 no germ layout"},
        {"no lens", {"disease/P023/007.png", "disease/P023/008.png"}, "", 0, "P023_2 no picture: disease/P023/007.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The process id in the name keeps test programs running side by side out of each other's
        // copy. The real assets are copied and never changed.
        const fs::path root = fs::temp_directory_path() / ("medicine-assets-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::copy(HOSPITAL_ASSET_ROOT, root, fs::copy_options::recursive);
        for (const std::string& file : c.remove) fs::remove(root / file);
        if (!c.renameKey.empty()) {
            const fs::path plist = root / "disease/P024/boy.plist";
            std::ifstream in(plist);
            std::stringstream text;
            text << in.rdbuf();
            in.close();
            std::string s = text.str();
            // The key is renamed and its value kept, so the layout still loads as a whole and just
            // the lookup of this one child fails.
            const std::string key = "<key>" + c.renameKey + "</key>";
            const size_t at = s.find(key);
            // Without this check a key that had moved or changed would leave the layout whole, and
            // the case would no longer test a missing child.
            ASSERT_NE(at, std::string::npos);
            s.replace(at, key.size(), "<key>" + c.renameKey + "_gone</key>");
            // The file was read to the end and closed before it is opened here, since opening it
            // for writing empties it. The temporary stream closes at the end of the statement, so
            // the text is on disk before the game boots.
            std::ofstream(plist) << s;
        }
        resetGameState();
        HarnessOptions o;
        o.assetRoot = root.string();
        o.skipUnseenFrames = true;
        {
            // The harness lives in its own block, so it is gone before the state is reset and its
            // asset folder deleted.
            Harness h(o);
            ASSERT_TRUE(h.boot(std::make_unique<BlankApplication>())) << h.error();
            ZQBase::globalMovingTouchId = -1;
            ZQUtils::resetClickTimes();
            Common::loadEffect();
            SpritePatient* record = SpritePatient::create();
            record->setRoomType(CLICK_MEDICINE_ROOM);
            // Disease 0 is just this table's sign for opening the microscope alone; the record
            // itself still gets 23.
            record->setDiseaseIndex(c.disease ? c.disease : 23);
            record->setModelIndex(0);
            record->setJumpType(JUMP_TO_HEAL);
            g_clickSprite = record;
            Middle::addSoundEffect();
            eng::Node* back = nullptr;
            if (c.disease) {
                eng::Scene* s = Heal::scene();
                eng::Director::getInstance()->replaceScene(s);
                h.step(2);
                auto* heal = dynamic_cast<Heal*>(s->getChildren().front());
                ASSERT_TRUE(heal);
                ASSERT_TRUE(h.waitUntil([&] { return heal->getToolBar()->isEnabled(); }, 1.0));
                h.wait(1.4);
                // Play what there is: the tool onto its spot, taps on the bulb.
                auto* game = dynamic_cast<DiseaseBase*>(heal->getMiniGame());
                ASSERT_TRUE(game);
                // With a layout missing there may be no hand or no tool in it. That is no failure
                // here: the play is skipped and the back button is still tried.
                if (Hand* hand = game->getHandLayer()) {
                    if (LayerExpand* tool = hand->getToolLayer()) {
                        // The same drag and taps are used for both room games, whether or not
                        // something is there to receive them. They must not crash a game that
                        // lacks some of its parts.
                        h.drag(centreOf(tool), eng::Point(530, 260), 0.4);
                        for (int i = 0; i < 3; ++i) h.tap(eng::Point(693, 650));
                    }
                }
                back = heal->getToolBar()->getItemByTag(Heal::kBackButtonTag);
            } else {
                DiseaseBase::setNextSceneFunction(&Complete::scene);
                eng::Scene* s = P023_2::scene();
                eng::Director::getInstance()->replaceScene(s);
                h.step(2);
                auto* game = dynamic_cast<P023_2*>(s->getChildren().front());
                ASSERT_TRUE(game);
                h.drag(eng::Point(500, 400), eng::Point(200, 560), 0.4);
                h.wait(1.0);
                back = game->getToolBar()->getItemByTag(P023_2::kBackButtonTag);
            }
            // Checked after the play, because some lines are written while building the game and
            // others, such as the one for the wrapped cuff, while the tool is dragged.
            EXPECT_TRUE(h.log().contains("log", c.line));
            ASSERT_TRUE(back);
            const eng::Size size = back->getContentSize();
            h.tap(back->convertToWorldSpace(eng::Point(size.width / 2, size.height / 2)));
            // From the room the back button leads to Middle, from the microscope scene alone to
            // Welcome.
            const char* next = c.disease ? "Middle" : "Welcome";
            EXPECT_TRUE(h.waitUntil([&] { return h.sceneName() == next; }, 2.0)) << h.sceneName();
        }
        MiniGameCatalogue::instance().restoreDefaults();
        resetGameState();
        fs::remove_all(root);
    }
}

}  // namespace
}  // namespace hospital::test
