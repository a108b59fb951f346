/*
 * Opens the lobby in a harness over the asset tree, drives it with scripted fingers and direct
 * handler calls, and checks where it comes to rest. A floor is a y of the lobby layer, from 768
 * for the street through 0 for the reception down to -3072 for the roof, so moving the layer up
 * shows a lower floor. The starting floor and the title flag are globals, which the tests set
 * before the scene is made. Sounds and messages are checked through the harness's log. The closing
 * test builds its own harness for each damaged copy of the assets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/scene/Director.h"
#include "src/app/Common.h"
#include "src/app/Curtain.h"
#include "src/game/common/GameState.h"
#include "src/game/common/SpritePatient.h"
#include "src/game/lobby/LayerMoving.h"
#include "src/game/lobby/Welcome.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/skeleton/ZQSkeletonAnimation.h"
#include "src/toolkit/utils/ZQUtils.h"
#include "src/ui/YRModalDialog.h"
#include "src/ui/YRPopupMenu.h"
#include "tests/game/support/GameHarness.h"

namespace hospital::test {
namespace {

namespace fs = std::filesystem;
// One floor in points. Resting places are whole multiples: H street, 0 reception, -H ward, down to
// -4 * H at the roof.
constexpr float H = 768;

// The game's lobby over the generated assets. Frames nobody captures are not drawn.
class WelcomeTest : public ::testing::Test {
protected:
    // A failed boot ends SetUp at the ASSERT, and gtest then skips the test body but still runs
    // TearDown.
    void SetUp() override {
        resetGameState();
        HarnessOptions options;
        options.assetRoot = HOSPITAL_ASSET_ROOT;
        options.skipUnseenFrames = true;
        m_harness = std::make_unique<Harness>(options);
        ASSERT_TRUE(m_harness->boot(std::make_unique<BlankApplication>())) << m_harness->error();
        // A static outlives each test's harness, so it is put back by hand; a touch id left by one
        // test would otherwise reach the next.
        ZQBase::globalMovingTouchId = -1;
        Common::reset();
        Common::loadEffect();
    }
    void TearDown() override {
        // The title flag is static too, and several tests leave it false. It goes back to true
        // here, whatever the test did.
        Welcome::setTitleShowing(true);
        resetGameState();
        m_harness.reset();
    }
    Harness& h() { return *m_harness; }
    // Counts from the start of the log, not since the last call. A test that cares about one step
    // takes the number before it and compares afterwards.
    int soundsWith(const std::string& part) const {
        int n = 0;
        for (const auto& e : m_harness->log().entries())
            if (e.type == "sound" && e.text.find(part) != std::string::npos) ++n;
        return n;
    }

    // A lobby shown on floor y, with or without its title; two frames run.
    Welcome* open(float y, bool title) {
        // The floor and the title flag must be in place before Welcome::scene(), because the new
        // lobby opens according to them.
        g_layerPosition = eng::Point(0, y);
        Welcome::setTitleShowing(title);
        eng::Scene* s = Welcome::scene();
        if (!s) return nullptr;
        eng::Director::getInstance()->replaceScene(s);
        h().step(2);
        // The lobby is expected to be the scene's first child. Null stands for a scene without
        // children or with another kind of node in front, so callers assert on the result.
        return s->getChildren().empty() ? nullptr : dynamic_cast<Welcome*>(s->getChildren().front());
    }
    // A later lobby after its curtain has gone.
    Welcome* openReady(float y) {
        Welcome* w = open(y, false);
        // The curtain is open 0.55 s after the two frames of open(), as a later test checks; 0.6 s
        // leaves a little room.
        h().wait(0.6);
        return w;
    }
    static float lobbyY(Welcome* w) { return w->getLobbyLayer()->getPositionY(); }

    std::unique_ptr<Harness> m_harness;

    // A finger down, moving by each vertical stretch in turn, then up where it is. A stretch is cut into
    // moves of about 25 points, one a frame, so each move counts for the direction (more than 20).
    void swipe(const std::vector<float>& steps) {
        eng::Point p(512, 384);
        h().touchDown(1, p);
        h().step();
        for (float dy : steps) {
            // Cuts 59 into two moves of 29.5 and 100 into four of 25. The max keeps a short
            // stretch as one move: 10 or 20 stays whole, does not exceed 20, and so does not count
            // for the direction.
            const int n = std::max(1, static_cast<int>(std::fabs(dy) / 25));
            for (int i = 0; i < n; ++i) {
                p.y += dy / n;
                h().touchMove(1, p);
                h().step();
            }
        }
        // Lifts at the last point moved to, so the release adds no travel of its own.
        h().touchUp(1, p);
        h().step();
    }
};

// The settle rule: the offset since the last turn picks the direction, 60 points decide a floor
// change, anything within ±20 goes back with a plain move.
TEST_F(WelcomeTest, ASwipeSettlesOnTheNextFloorOnlyPastSixtyPointsAndInTheLastDirection) {
    struct Case {
        const char* what;
        float from;
        std::vector<float> steps;
        float rest;
    };
    // The two mixed swipes end 70 and 85 points from their floor, both past 60. The first still
    // goes down to -H, because its last stretch points down; the second goes home, because its
    // last stretch is only 10.
    const std::vector<Case> cases = {
        {"reception, up 59", 0, {59}, 0},
        {"reception, up 61", 0, {61}, H},
        {"reception, down 59", 0, {-59}, 0},
        {"reception, down 61", 0, {-61}, -H},
        {"ward, up 61", -H, {61}, 0},
        {"ward, down 59", -H, {-59}, -H},
        {"ward, down 61", -H, {-61}, -2 * H},
        {"reception, up 20", 0, {20}, 0},
        {"up 100 then down 30: the turn decides", 0, {100, -30}, -H},
        {"up 100, down 25, up 10: back to the floor", 0, {100, -25, 10}, 0},
        {"street, up: nothing below", H, {200}, H},
        {"roof, down: nothing above", -4 * H, {-200}, -4 * H},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Welcome* w = openReady(c.from);
        ASSERT_TRUE(w);
        swipe(c.steps);
        h().wait(0.3);
        EXPECT_FLOAT_EQ(lobbyY(w), c.rest);
        // The layer's saved position has to follow the settle. Checking only where the layer
        // stands would miss a floor change that was shown but not recorded.
        EXPECT_FLOAT_EQ(w->getLobbyLayer()->getSavedPosition().y, c.rest);
        EXPECT_FLOAT_EQ(g_layerPosition.y, c.rest) << "the floor kept for the next lobby";
    }
}

TEST_F(WelcomeTest, DraggingPastTheStreetOrTheRoofStopsAtTheEndAndRefusesTheStep) {
    for (float from : {H, -4 * H}) {
        Welcome* w = openReady(from);
        ASSERT_TRUE(w);
        // Points out of the building: up on the street, down on the roof.
        const float dir = from > 0 ? 1.f : -1.f;
        h().touchDown(1, eng::Point(512, 384));
        h().step();
        // Each move of 30 is more than 20 and the whole drag of 150 is more than 60, so between
        // the ends it would change the floor. The check sits inside the loop because the layer may
        // not give way even for one frame.
        for (int i = 1; i <= 5; ++i) {
            h().touchMove(1, eng::Point(512, 384 + dir * 30.f * static_cast<float>(i)));
            h().step();
            EXPECT_FLOAT_EQ(lobbyY(w), from) << "step " << i;
        }
        h().touchUp(1, eng::Point(512, 384 + dir * 150.f));
        h().wait(0.3);
        EXPECT_FLOAT_EQ(lobbyY(w), from);
    }
}

// A finger that stops a settle half way and lets go without moving: the layer goes on to the floor it
// was settling to, and that floor becomes the one the lobby keeps.
TEST_F(WelcomeTest, ATouchStopsASettleAndTheReleaseFinishesTheFloorChange) {
    Welcome* w = openReady(0);
    ASSERT_TRUE(w);
    swipe({100});
    h().step(3);  // settling towards the street
    const float midway = lobbyY(w);
    // Proves that the settle is really under way: past the 100 points the finger dragged, short of
    // the street. Without both bounds the rest of the test would say nothing.
    ASSERT_GT(midway, 100.f);
    ASSERT_LT(midway, H);
    h().touchDown(1, eng::Point(300, 300));
    h().step(5);
    EXPECT_FLOAT_EQ(lobbyY(w), midway) << "stopped under the finger";
    // Up at the very point of the touch, so no drag offset can choose the floor; only the
    // interrupted settle can.
    h().touchUp(1, eng::Point(300, 300));
    h().wait(0.3);
    EXPECT_FLOAT_EQ(lobbyY(w), H);
    EXPECT_FLOAT_EQ(g_layerPosition.y, H);
    EXPECT_EQ(w->getLobbyLayer()->getSavedLastPosition(), eng::Point(0, H));
}

TEST_F(WelcomeTest, TheTitleRidesToTheRoofAndBackAndRefusesDragsUntilItEnds) {
    Welcome* w = open(0, true);
    ASSERT_TRUE(w);
    ZQSprite* begin = w->getBuilding()->getSubSpriteByKey("begin");
    ASSERT_TRUE(begin);
    EXPECT_FALSE(w->getBuilding()->getSubNodeByKey("nurse")->isVisible());
    h().wait(0.5);
    EXPECT_TRUE(begin->isVisible());
    EXPECT_FLOAT_EQ(begin->getScale(), 0.5f);
    // 200 points would be a floor change in a lobby without its title.
    swipe({-200});
    h().wait(0.3);
    EXPECT_FLOAT_EQ(lobbyY(w), 0) << "no scrolling during the title";

    // The handler is called directly, so this checks the ride and not the sign's touch area.
    w->onClickBegin(begin, nullptr);
    EXPECT_TRUE(Welcome::isTitleShowing());
    h().wait(2.0);
    // Two seconds in, the layer is at the roof or within a point of it, hence the tolerance; the
    // end at 4.3 s is compared exactly.
    EXPECT_NEAR(lobbyY(w), -4 * H, 1.f);
    EXPECT_TRUE(w->getBuilding()->getSubNodeByKey("nurse")->isVisible());
    EXPECT_FALSE(begin->isVisible());
    EXPECT_FALSE(w->isReady());
    h().wait(2.3);
    EXPECT_FLOAT_EQ(lobbyY(w), 0);
    EXPECT_FALSE(Welcome::isTitleShowing());
    EXPECT_TRUE(w->isReady());
    // Counted over the whole ride, so a line spoken again on the way back would fail here.
    EXPECT_EQ(soundsWith("playEffect sound/dub/34.mp3"), 1);
    swipe({-100});
    h().wait(0.3);
    EXPECT_FLOAT_EQ(lobbyY(w), -H) << "scrolling after the title";
}

// The perch is the 118 × 75 box above the sign's upper-left corner; the bird answers only while it
// loops "bird2" and never after the start tap.
TEST_F(WelcomeTest, TheBirdAnswersAPerchTapOnlyWhilePerched) {
    Welcome* w = open(0, true);
    ASSERT_TRUE(w);
    ZQSkeletonAnimation* bird = w->getSkeletonByTag(Welcome::kBirdTag);
    ASSERT_TRUE(bird);
    EXPECT_EQ(w->getBirdState(), Welcome::kBirdLanding);
    // Taken while the bird is still landing, so sounds made before the taps do not count.
    const int chirps = soundsWith("welcome_bird");
    h().tap(eng::Point(500, 500));
    EXPECT_EQ(w->getBirdState(), Welcome::kBirdLanding) << "still landing";
    // The states go round: landing with "bird1", perched with "bird2", tapped with "bird3", then
    // landing again. The 5 s are a limit for each wait, not a fixed delay.
    ASSERT_TRUE(h().waitUntil([&] { return w->getBirdState() == Welcome::kBirdPerched; }, 5));
    EXPECT_EQ(bird->getAnimationName(0), "bird2");

    h().tap(eng::Point(420, 500));  // left of the perch
    h().tap(eng::Point(500, 560));  // above it
    EXPECT_EQ(w->getBirdState(), Welcome::kBirdPerched);
    EXPECT_EQ(soundsWith("welcome_bird"), chirps);

    h().tap(eng::Point(500, 500));
    EXPECT_EQ(w->getBirdState(), Welcome::kBirdTapped);
    EXPECT_EQ(bird->getAnimationName(0), "bird3");
    EXPECT_EQ(soundsWith("welcome_bird"), chirps + 1);
    ASSERT_TRUE(h().waitUntil([&] { return w->getBirdState() == Welcome::kBirdLanding; }, 5));
    EXPECT_EQ(bird->getAnimationName(0), "bird1");
    ASSERT_TRUE(h().waitUntil([&] { return w->getBirdState() == Welcome::kBirdPerched; }, 5));

    // Started while the bird is perched, the one state in which the following tap would have been
    // answered.
    w->onClickBegin(w->getBuilding()->getSubSpriteByKey("begin"), nullptr);
    const int afterStart = soundsWith("welcome_bird");
    h().tap(eng::Point(500, 500));
    h().wait(3);
    EXPECT_EQ(w->getBirdState(), Welcome::kBirdStarted);
    EXPECT_EQ(soundsWith("welcome_bird"), afterStart);
}

TEST_F(WelcomeTest, ALaterLobbyOpensItsCurtainOnTheFloorItLeftFromWithoutRestartingTheMusic) {
    Common::playBgMusic(1);
    // Set to something so that its release can be seen: it is still held while the curtain is
    // closed and gone once it has opened.
    g_clickSprite = SpritePatient::create();
    // Counted after the music was started and before the lobby opens, so any restart by the lobby
    // shows as a difference.
    const int tracks = soundsWith("playBackgroundMusic");
    Welcome* w = open(-2 * H, false);
    ASSERT_TRUE(w);
    EXPECT_FLOAT_EQ(lobbyY(w), -2 * H);
    EXPECT_FALSE(w->getBuilding()->getSubSpriteByKey("begin")->isVisible());
    EXPECT_TRUE(w->getBuilding()->getSubNodeByKey("nurse")->isVisible());
    EXPECT_FALSE(w->isReady());
    EXPECT_TRUE(g_clickSprite);
    h().wait(0.55);
    EXPECT_TRUE(at(w->getCurtain()->getPosition(), Curtain::openPosition()));
    EXPECT_TRUE(w->isReady());
    EXPECT_FALSE(g_clickSprite);
    EXPECT_EQ(soundsWith("playBackgroundMusic"), tracks);
}

TEST_F(WelcomeTest, TheMenuLivesOnTheRoofAndClosesWhenTheChildLeavesIt) {
    Welcome* w = openReady(-4 * H);
    ASSERT_TRUE(w);
    YRPopupMenu* menu = w->getPopMenu();
    ASSERT_TRUE(menu);
    menu->openMenu(false);
    h().wait(0.3);
    swipe({100});
    h().wait(0.5);
    EXPECT_FLOAT_EQ(lobbyY(w), -3 * H);
    EXPECT_FALSE(menu->isOpened());
}

// Lobbies over a copy of the assets with one piece taken away: a log line each, and a lobby that still
// scrolls.
TEST(WelcomeBadAssets, MissingPiecesAreLoggedAndTheLobbyStillScrolls) {
    // One damaged tree: the files to delete, whether to rename the sign's key in the layout, and a
    // piece of the log message expected for it.
    struct Case {
        const char* what;
        std::vector<std::string> remove;
        bool renameBegin;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"no building", {"welcome/welcome.plist"}, false, "no building"},
        {"no sign", {}, true, "no \"begin\" sign"},
        {"no dialog", {"infoDialog/dialog.plist"}, false, "no information dialog"},
        {"no bird", {"welcome/skeleton/bird.json"}, false, "no skeleton welcome/skeleton/bird.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path root = fs::temp_directory_path() / ("lobby-assets-" + std::to_string(::getpid()));
        // All cases of a process share this directory name, and fs::copy fails on files that
        // already exist, so whatever is left from before goes first.
        fs::remove_all(root);
        fs::copy(HOSPITAL_ASSET_ROOT, root, fs::copy_options::recursive);
        for (const std::string& file : c.remove) fs::remove(root / file);
        if (c.renameBegin) {
            const fs::path plist = root / "welcome/welcome.plist";
            std::ifstream in(plist);
            std::stringstream text;
            text << in.rdbuf();
            in.close();
            std::string s = text.str();
            const size_t at = s.find("<key>begin</key>");
            ASSERT_NE(at, std::string::npos);
            // 16 is the length of "<key>begin</key>": 5 + 5 + 6. The layout stays well formed and
            // merely has no entry under the name the lobby looks for.
            s.replace(at, 16, "<key>sign</key>");
            // The temporary stream closes at the end of this statement, so the file is complete
            // before the harness reads it.
            std::ofstream(plist) << s;
        }
        resetGameState();
        Welcome::setTitleShowing(true);
        HarnessOptions o;
        o.assetRoot = root.string();
        o.skipUnseenFrames = true;
        {
            // Lives in its own block so that the harness is gone before the asset tree under it is
            // deleted.
            Harness h(o);
            ASSERT_TRUE(h.boot(std::make_unique<BlankApplication>())) << h.error();
            ZQBase::globalMovingTouchId = -1;
            Common::reset();
            Common::loadEffect();
            eng::Scene* s = Welcome::scene();
            ASSERT_TRUE(s);
            eng::Director::getInstance()->replaceScene(s);
            h.wait(4.5);  // a title that cannot be left would keep the lobby still
            auto* w = dynamic_cast<Welcome*>(s->getChildren().front());
            ASSERT_TRUE(w);
            EXPECT_TRUE(h.log().contains("log", c.line));
            // Only a title that still waits for its start needs the handler. getBuilding() is
            // dereferenced here, so a lobby without a building must have left its title by itself.
            if (Welcome::isTitleShowing()) {
                w->onClickBegin(w->getBuilding()->getSubSpriteByKey("begin"), nullptr);
                h.wait(4.5);
            }
            h.drag(eng::Point(512, 600), eng::Point(512, 200), 0.3);
            h.wait(0.4);
            EXPECT_FLOAT_EQ(w->getLobbyLayer()->getPositionY(), -H);
            // Passes null when the lobby has no menu. Nothing is asserted afterwards; the step
            // shows that the game runs on for a second, also without the dialog's layout.
            w->onButtonClick(w->getPopMenu() ? w->getPopMenu()->getItemByTag(Welcome::kInfoTag) : nullptr);
            h.wait(1);
        }
        Welcome::setTitleShowing(true);
        resetGameState();
        fs::remove_all(root);
    }
}

}  // namespace
}  // namespace hospital::test
