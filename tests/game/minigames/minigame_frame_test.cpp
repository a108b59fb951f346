// The tool hand in a fixture mini-game: the hand's timeline, taking and dragging the tool, the collision
// pass, the plate and the finishing sequence, on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "tests/game/minigames/MiniGameFixture.h"

namespace hospital::test {
namespace {

::testing::AssertionResult near(eng::Point actual, eng::Point expected, float within) {
    // Each axis is checked on its own and the limit is inclusive, so with within = 0.5 a point
    // that is off by 0.5 in both x and y still passes.
    if (std::fabs(actual.x - expected.x) <= within && std::fabs(actual.y - expected.y) <= within)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << actual.x << ", " << actual.y << "), expected (" << expected.x
                                         << ", " << expected.y << ")";
}

// Shared base for the hand tests. Times are offsets from loaded on the virtual clock, and most
// events are pinned by two checks, one just before and one just after the expected moment.
class HandTest : public MiniGameTest {
protected:
    static constexpr int kToolTag = 7;
    // Where the tool lies in the hand (hand space, its lower-left corner).
    const eng::Point kInHand{40, 110};

    // The ASSERTs return from this helper alone, not from the test that called it. The clock is
    // read before the hand is created, so later offsets count from the start of its timeline.
    void loadTool() {
        loaded = h().now();
        game->initHandWithFileName(FixtureGame::kTool, kInHand, kToolTag);
        hand = game->getHandLayer();
        ASSERT_TRUE(hand);
        tool = hand->getToolLayer();
        ASSERT_TRUE(tool);
    }
    // Where the hand stops after sliding in. With its anchor at the lower right, 15 past the right
    // edge leaves nearly the whole hand on screen; the resting place is 300 past it, so the slide
    // covers 285.
    eng::Point offer() const { return eng::Point(win().width + 15, win().height / 2 - 125); }
    // The tool is 100 × 100, so (50, 50) is its middle. The point is converted afresh on each call
    // and so follows the hand while it slides or turns.
    eng::Point toolCentre() const { return worldOf(tool, eng::Point(50, 50)); }
    // A running total of the prompt sound, so a test that needs the plays of one stretch takes a
    // count first and subtracts it.
    int shakes() { return plays("sound/dub/32_n.mp3"); }

    double loaded = 0;
    Hand* hand = nullptr;
    LayerExpand* tool = nullptr;
};

TEST_F(HandTest, TheHandRestsOutsideThenBringsTheToolAndShakesEveryFourSeconds) {
    struct Case {
        const char* name;
        bool prompt, plate;
        int sounds;       // "32_n" by 9.3 s
        bool shakes;      // the hand turns at 5.35 s
    };
    const Case cases[] = {
        {"tool", true, false, 2, true},
        {"silent", false, false, 0, true},
        {"plate", true, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the fixture for each case. The framework has already called SetUp once and will
        // call TearDown once more at the end, so the calls stay paired. Pointers kept from the
        // previous case are dead after this.
        TearDown();
        SetUp();
        Hand* h0 = nullptr;
        if (c.plate) {
            ZQLayer* plate = ZQLayer::create();
            LayerExpand* item = LayerExpand::create();
            item->setContentSize(eng::Size(60, 60));
            plate->addChild(item);
            game->initHandWithPlate(plate, eng::Point(40, 100), 5);
            loaded = h().now();
            h0 = game->getHandLayer();
        } else {
            loadTool();
            h0 = hand;
        }
        ASSERT_TRUE(h0);
        h0->setPromptVoiceFlag(c.prompt);
        const int before = shakes();
        // At rest: entirely beyond the right edge, anchor (1, 0).
        EXPECT_TRUE(at(h0->getPosition(), eng::Point(win().width + 300, win().height / 2 - 125)));
        EXPECT_TRUE(at(h0->getSavedPosition(), h0->getPosition()));
        // The plate branch never sets tool, so it may be looked at only in the cases that went
        // through loadTool.
        if (!c.plate) {
            waitUntil(loaded, 0.65);
            EXPECT_FALSE(tool->isVisible());
            waitUntil(loaded, 0.75);
            EXPECT_TRUE(tool->isVisible());
        }
        waitUntil(loaded, 1.15);
        EXPECT_FALSE(h0->getHandOverFlag());
        EXPECT_EQ(game->count("handOver"), 0);
        waitUntil(loaded, 1.22);
        EXPECT_TRUE(at(h0->getPosition(), offer()));
        EXPECT_TRUE(h0->getHandOverFlag());
        EXPECT_EQ(game->count("handOver"), 1);
        waitUntil(loaded, 5.15);
        EXPECT_EQ(shakes() - before, 0);
        EXPECT_EQ(h0->getRotation(), 0.f);
        waitUntil(loaded, 5.35);
        // The silent case still turns the hand, so the prompt flag governs the sound and not the
        // movement; with a plate neither happens.
        EXPECT_EQ(h0->getRotation() != 0.f, c.shakes);
        // Only the first shake is due by now, so a case expecting 2 sounds in the end must show
        // exactly 1 here and again at 9.15 s.
        EXPECT_EQ(shakes() - before, c.sounds ? 1 : 0);
        waitUntil(loaded, 9.15);
        EXPECT_EQ(shakes() - before, c.sounds ? 1 : 0);
        waitUntil(loaded, 9.3);
        EXPECT_EQ(shakes() - before, c.sounds);
    }
}

TEST_F(HandTest, ATouchDuringTheSlideInStaysInTheHandAndItsEndReachesTheGame) {
    loadTool();
    // The tool has been visible since about 0.7 s and the hand arrives at about 1.2 s, so 0.9 s
    // falls while the tool can be touched but has not yet been handed over.
    waitUntil(loaded, 0.9);
    ASSERT_FALSE(hand->getHandOverFlag());
    ASSERT_TRUE(h().fingerDown(toolCentre()));
    // Neither "handOver" nor "after" is recorded: the touch is accepted, but the tool is not
    // taken.
    EXPECT_EQ(game->trace, (std::vector<std::string>{"touchAble"}));
    EXPECT_EQ(tool->getParent(), hand);
    EXPECT_EQ(tool->getZOrder(), Hand::kTouchedToolZ);
    EXPECT_TRUE(tool->clickAble);
    EXPECT_FALSE(tool->moveAble);
    ASSERT_TRUE(h().fingerUp());
    EXPECT_EQ(game->trace, (std::vector<std::string>{"touchAble", "touchEnd"}));
    EXPECT_EQ(tool->getParent(), hand);
    // The touch must not interrupt the slide, so the hand still arrives on its usual schedule.
    waitUntil(loaded, 1.25);
    EXPECT_TRUE(at(hand->getPosition(), offer()));
}

TEST_F(HandTest, TheToolIsTakenAndDraggedInOneTouchAtRestAndMidShake) {
    // 1.3 s is just after the arrival, 5.45 s is inside the first shake.
    for (double when : {1.3, 5.45}) {
        SCOPED_TRACE(when);
        TearDown();
        SetUp();
        loadTool();
        waitUntil(loaded, when);
        if (when > 5) {
            ASSERT_NE(hand->getRotation(), 0.f) << "mid-shake";
        }
        // Taken from the current pose, so in the mid-shake round the finger lands on the turned
        // tool.
        const eng::Point finger = toolCentre();
        ASSERT_TRUE(h().fingerDown(finger));
        const double taken = h().now();
        // Taking moves the tool from the hand to the game, which lets it stay behind when the hand
        // withdraws.
        EXPECT_EQ(tool->getParent(), game);
        EXPECT_EQ(tool->getZOrder(), Hand::kTouchedToolZ);
        EXPECT_EQ(tool->touchPriority, -100);
        EXPECT_TRUE(tool->moveAble);
        EXPECT_EQ(game->getToolLayer(), tool);
        // "handOver" comes from the end of the slide, before the finger touched anything; the
        // touch itself adds "touchAble" and then "after".
        EXPECT_EQ(game->trace, (std::vector<std::string>{"handOver", "touchAble", "after"}));
        // Taking the tool in mid-shake puts the hand back to its saved angle at once instead of
        // leaving it tilted.
        EXPECT_EQ(hand->getRotation(), hand->getSavedHandRotation());
        // Read after the take, when the tool already hangs on the game, so the drag is measured
        // from its new place in the tree.
        const eng::Point corner = worldOf(tool);
        const eng::Point delta(-420, -130);
        ASSERT_TRUE(h().fingerMove(finger + delta, 0.4));
        EXPECT_TRUE(near(worldOf(tool), corner + delta, 0.5f));
        ASSERT_TRUE(h().fingerUp());
        EXPECT_EQ(game->count("touchEnd"), 1);
        EXPECT_TRUE(near(worldOf(tool), corner + delta, 0.5f)) << "dropped where the finger left it";
        // The hand's way back is timed from the take, not from the release. The drag has used 0.4
        // s of it, so these checks fall about 0.05 s and 0.15 s after the finger stopped.
        waitUntil(taken, 0.45);
        EXPECT_EQ(game->count("regain"), 0);
        waitUntil(taken, 0.55);
        EXPECT_TRUE(at(hand->getPosition(), hand->getSavedPosition()));
        EXPECT_EQ(game->count("regain"), 1);
        // A later touch on the dropped tool goes through the forwarder; the shake never comes back.
        h().tap(toolCentre());
        EXPECT_EQ(game->count("touchAble"), 2);
        const int sounds = shakes();
        // Longer than the 4 s between shakes, so a shake still scheduled would be heard at least
        // once.
        h().wait(5);
        EXPECT_EQ(shakes(), sounds);
    }
}

TEST_F(HandTest, AParticleEffectOnTheToolKeepsRunningOnlyWithTheParticleFlag) {
    for (bool flag : {true, false}) {
        SCOPED_TRACE(flag);
        TearDown();
        SetUp();
        game->setParticleFlag(flag);
        loadTool();
        eng::ParticleSystem* particles = eng::ParticleSystem::create("particles/white.plist");
        ASSERT_TRUE(particles);
        tool->addChild(particles, 5);
        waitUntil(loaded, 1.3);
        ASSERT_TRUE(h().fingerDown(toolCentre()));
        // The change of parent is what puts the effect at risk, so the test insists that it
        // happened before it compares times.
        ASSERT_EQ(tool->getParent(), game);
        const float elapsed = particles->getElapsed();
        h().wait(0.5);
        // With the flag the effect must gain more than 0.4 s during the 0.5 s wait, which leaves
        // room for frame steps; without it the time must not move at all.
        if (flag)
            EXPECT_GT(particles->getElapsed(), elapsed + 0.4f);
        else
            EXPECT_EQ(particles->getElapsed(), elapsed);
        h().fingerUp();
    }
}

// The collision pass of one drag step, on the fixture layout: spots disease_001 (570–630, 270–330),
// disease_002 (650–710, 270–330), disease_003 (370–430, 120–180); "Rect" (560, 260, 60, 60).
TEST_F(HandTest, TheCollisionPassReportsHitsAndDeparturesInKeyOrder) {
    const char* keys[] = {"disease_001", "disease_002", "disease_003"};
    using S = DiseaseStatus;
    constexpr S D = DISEASE_STATUS_DIRTY, T = DISEASE_STATUS_TREATING, C = DISEASE_STATUS_DONE;
    struct Case {
        const char* name;
        // In point mode the tested point is the tool's corner plus the offset; otherwise the
        // collision rectangle is tested for overlap. pointCorrect decides whether point mode also
        // respects the correct rectangle.
        bool pointMode, pointCorrect, correctRect;
        eng::Point at;          // the tool's lower-left corner, layout space
        eng::Rect collision;    // zero: the tool's content (100 × 100)
        eng::Point offset;
        std::vector<S> before;
        int hidden;             // index of a hidden spot, −1 for none
        std::vector<std::string> trace;
        std::vector<S> after;   // empty: as before
    };
    // Worked numbers: "two spots" covers 600–700 by 250–350 and so overlaps both upper spots. With
    // "Rect", which ends at x = 620, the second spot (from 650) is no longer reported, yet it
    // stays TREATING: a spot under the tool but refused by the rectangle is not left either.
    // "Leave" is reported for TREATING spots alone and makes them DIRTY, while a hit by itself
    // changes no status.
    const Case cases[] = {
        {"point hit", true, false, false, {600, 300}, {}, {}, {D, D, D}, -1, {"touching disease_001"}, {}},
        {"point hit by the offset", true, false, false, {550, 250}, {}, {50, 50}, {D, D, D}, -1,
         {"touching disease_001"}, {}},
        {"point miss", true, false, false, {800, 600}, {}, {}, {D, D, D}, -1, {}, {}},
        {"leave from 2", true, false, false, {800, 600}, {}, {}, {T, D, T}, -1,
         {"leave disease_001", "leave disease_003"}, {D, D, D}},
        {"in the spot, outside the correct rectangle", true, true, true, {625, 325}, {}, {}, {T, D, D}, -1, {}, {}},
        {"the same without the point-correct flag", true, false, true, {625, 325}, {}, {}, {T, D, D}, -1,
         {"touching disease_001"}, {}},
        {"inside the correct rectangle", true, true, true, {600, 300}, {}, {}, {D, D, D}, -1,
         {"touching disease_001"}, {}},
        {"clean spots are never reported", true, false, false, {600, 300}, {}, {}, {C, C, C}, -1, {}, {}},
        {"a hidden spot is hit", true, false, false, {400, 150}, {}, {}, {D, D, D}, 2, {"touching disease_003"}, {}},
        {"rectangle hit", false, false, false, {540, 240}, {}, {}, {D, D, D}, -1, {"touching disease_001"}, {}},
        {"two spots in one step", false, false, false, {600, 250}, {}, {}, {D, D, D}, -1,
         {"touching disease_001", "touching disease_002"}, {}},
        {"a correct rectangle narrows the hits", false, false, true, {600, 250}, {}, {}, {D, T, D}, -1,
         {"touching disease_001"}, {}},
        {"on the spot, off the correct rectangle", false, false, true, {621, 321}, {0, 0, 20, 20}, {}, {T, D, D},
         -1, {}, {}},
        {"rectangle miss leaves", false, false, false, {900, 600}, {0, 0, 20, 20}, {}, {T, T, D}, -1,
         {"leave disease_001", "leave disease_002"}, {D, D, D}},
    };
    // Gives the game a hand without a tool; the cases call the pass directly with their own probe,
    // so no timeline or touch is involved.
    game->creatHand();
    hand = game->getHandLayer();
    ASSERT_TRUE(hand);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 3; ++i) {
            // The cases share one layout, so status and visibility are set for every spot each
            // time, or an earlier case would leak into the next.
            spot(keys[i])->setDiseaseStatus(c.before[i]);
            spot(keys[i])->setVisible(i != c.hidden);
        }
        game->setPointCollisionFlag(c.pointMode);
        game->setPointCorrectRectFlag(c.pointCorrect);
        game->setTouchOffset(c.offset);
        LayerExpand* probe = LayerExpand::create();
        probe->setContentSize(eng::Size(100, 100));
        probe->setCollisinRect(c.collision);
        if (c.correctRect) probe->setCorrectRect(*layout()->getRectByKey("Rect"));
        // The cases are written in layout space, but the probe is a child of the game, so the
        // point goes through world space into the game's own.
        probe->setPosition(game->convertToNodeSpace(layoutToWorld(c.at)));
        game->addChild(probe, 100);
        game->trace.clear();
        hand->onHandToolMoving(probe, nullptr);
        EXPECT_EQ(game->trace, c.trace);
        // The pass makes the tool it was given the game's current tool, even when it hits nothing.
        EXPECT_EQ(game->getToolLayer(), probe);
        const std::vector<S>& after = c.after.empty() ? c.before : c.after;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(spot(keys[i])->getDiseaseStatus(), after[i]) << keys[i];
        probe->removeFromParent(true);
        // The pass left the game pointing at the probe, which has just been removed. The check on
        // the loose hand below also relies on this being null.
        game->setToolLayer(nullptr);
    }

    // A hand outside a mini-game does no pass.
    Hand* loose = Hand::create(DiseaseBase::kNurseHand);
    ASSERT_TRUE(loose);
    LayerExpand* probe = LayerExpand::create();
    probe->setContentSize(eng::Size(100, 100));
    game->addChild(probe);
    game->trace.clear();
    loose->onHandToolMoving(probe, nullptr);
    EXPECT_TRUE(game->trace.empty());
    EXPECT_EQ(game->getToolLayer(), nullptr);
}

TEST_F(HandTest, APlateToolReturnsUnlessUsedUp) {
    ZQLayer* plate = ZQLayer::create();
    LayerExpand* items[3] = {};
    for (int i = 0; i < 3; ++i) {
        items[i] = LayerExpand::create();
        items[i]->setContentSize(eng::Size(60, 60));
        ZQSprite* picture = ZQSprite::create("test/minigame/tool" + std::to_string(i + 1) + ".png");
        picture->setAnchorPoint(eng::Point(0, 0));
        items[i]->addChild(picture);
        items[i]->setPosition(eng::Point(10 + 70.f * static_cast<float>(i), 20));
        // The z-order equals the index, which is why the first item must return to 0 after a drag.
        plate->addChild(items[i], i);
    }
    plate->addChild(eng::Sprite::create("disease/plate.png"), -1);  // not a tool: left alone
    game->initHandWithPlate(plate, eng::Point(20, 100), 5);
    loaded = h().now();
    hand = game->getHandLayer();
    ASSERT_TRUE(hand);
    EXPECT_TRUE(hand->getHandToolPlateFlag());
    // The tools start as DIRTY; DONE is the mark of a used-up tool, which is not sent home.
    for (LayerExpand* item : items) EXPECT_EQ(item->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
    waitUntil(loaded, 1.3);

    LayerExpand* one = items[0];
    const eng::Point home = one->getPosition();
    // The second round shows that a returned tool can be taken again from the same place.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const eng::Point finger = worldOf(one, eng::Point(30, 30));
        ASSERT_TRUE(h().fingerDown(finger));
        EXPECT_EQ(one->getParent(), plate) << "plate tools never change parent";
        EXPECT_EQ(one->getZOrder(), Hand::kTouchedToolZ);
        ASSERT_TRUE(h().fingerMove(finger + eng::Point(-300, -50), 0.3));
        EXPECT_TRUE(near(worldOf(one, eng::Point(30, 30)), finger + eng::Point(-300, -50), 0.5f));
        EXPECT_EQ(game->getToolLayer(), one);
        ASSERT_TRUE(h().fingerUp());
        const double dropped = h().now();
        // Unlike a single tool, which stays the game's tool after a tap, a plate tool is given up
        // on release.
        EXPECT_EQ(game->getToolLayer(), nullptr);
        // Dragging is off while the tool travels home and on again once it has arrived, within
        // 0.35 s.
        EXPECT_FALSE(one->moveAble);
        EXPECT_EQ(one->getZOrder(), 0);
        waitUntil(dropped, 0.35);
        EXPECT_TRUE(at(one->getPosition(), home));
        EXPECT_TRUE(one->moveAble);
    }

    LayerExpand* two = items[1];
    const eng::Point finger = worldOf(two, eng::Point(30, 30));
    ASSERT_TRUE(h().fingerDown(finger));
    ASSERT_TRUE(h().fingerMove(finger + eng::Point(-300, 0), 0.2));
    const eng::Point droppedAt = two->getPosition();
    // Set while the finger still holds the tool, because the release is where the choice between
    // returning and staying is made.
    two->setDiseaseStatus(DISEASE_STATUS_DONE);
    // The two rounds above may have recorded touch ends of their own, so the release is judged
    // against this count and not against zero.
    const size_t ends = static_cast<size_t>(game->count("touchEnd"));
    ASSERT_TRUE(h().fingerUp());
    h().wait(0.5);
    EXPECT_TRUE(at(two->getPosition(), droppedAt));
    EXPECT_EQ(game->getToolLayer(), nullptr);
    EXPECT_EQ(static_cast<size_t>(game->count("touchEnd")), ends) << "a used-up tool is the game's";
    EXPECT_EQ(game->count("regain"), 0) << "the plate stays in the hand";
}

class FinishTest : public HandTest {
protected:
    // Takes the tool and puts it down, so the game has a tool layer.
    void takeTool() {
        loadTool();
        waitUntil(loaded, 1.3);
        // One tap is enough: the press takes the tool, and the release leaves it as the game's
        // tool.
        h().tap(toolCentre());
        ASSERT_EQ(game->getToolLayer(), tool);
    }
    // Changes statuses only; the finish does not begin until a test asks the game to check them.
    void cleanAll() {
        for (const char* key : {"disease_001", "disease_002", "disease_003"})
            spot(key)->setDiseaseStatus(DISEASE_STATUS_DONE);
    }
    int bridge13() const {
        int n = 0;
        // h() is not const, hence the cast. The && binds tighter than the ?:, so an entry counts
        // only when both type and code match.
        for (const auto& e : const_cast<FinishTest*>(this)->h().log().entries())
            n += e.type == "bridge" && e.code == 13 ? 1 : 0;
        return n;
    }
};

TEST_F(FinishTest, TheFinishRunsOnceFromTheLastSpotToTheCompletionScene) {
    takeTool();
    cleanAll();
    eng::Scene* before = scene();
    YRToolbar* toolbar = room->getToolBar();
    // With true the tool fades out as well; ADirectCleanLeavesTheToolVisibleButUndraggable covers
    // false.
    game->checkAllDiseaseClean(true);
    const double clean = h().now();
    EXPECT_FALSE(toolbar->isVisible());
    EXPECT_FALSE(toolbar->isEnabled());
    EXPECT_FALSE(tool->moveAble);
    EXPECT_EQ(bridge13(), 1);
    EXPECT_EQ(g_clickSprite->getDiseaseIndex(), 33);
    EXPECT_EQ(plays("sound/dub/33_p_b_"), 1);
    waitUntil(clean, 0.25);
    EXPECT_FALSE(tool->isVisible()) << "faded out in 0.2 s";

    // Later all-cleans change nothing.
    game->checkAllDiseaseClean(false);
    game->cleanAllDiseaseCallBack();
    // The praise starts at once, but the cheering sounds and the new face come 1 s after the
    // clean, between this check and the one at 1.05 s.
    waitUntil(clean, 0.95);
    EXPECT_EQ(plays("treat_over"), 0);
    EXPECT_EQ(layout()->getSubSpriteByKey("expression")->getSpriteFileName(), "model/face/boy_001.png");
    waitUntil(clean, 1.05);
    EXPECT_EQ(plays("treat_over"), 1);
    EXPECT_EQ(plays("boy_haha"), 1);
    EXPECT_EQ(layout()->getSubSpriteByKey("expression")->getSpriteFileName(), "model/face/boy_002.png");
    EXPECT_TRUE(layout()->getSubSpriteByKey("expression")->isSpriteLoaded());
    eng::ParticleSystem* particles = game->getFinishParticle();
    ASSERT_TRUE(particles);
    EXPECT_EQ(particles->getParent(), game);
    EXPECT_EQ(particles->getZOrder(), DiseaseBase::kFinishParticleZ);
    EXPECT_EQ(game->count("before"), 1);
    // Tried again in the middle of the sequence, after the earlier repeats at its start; the
    // counts at the end prove that neither restarted it.
    game->cleanAllDiseaseAndNextScene();
    game->checkAllDiseaseClean(true);
    waitUntil(clean, 3.45);
    EXPECT_TRUE(particles->isActive());
    EXPECT_EQ(scene(), before);
    EXPECT_EQ(soundsWith("stopAllEffects"), 0);
    // Holds a reference so that the effect can still be asked whether it is active after the game
    // may have let go of it.
    eng::RefPtr<eng::ParticleSystem> keep(particles);
    waitUntil(clean, 3.55);
    EXPECT_FALSE(particles->isActive());
    EXPECT_EQ(soundsWith("stopAllEffects"), 1);
    waitUntil(clean, 4.2);
    EXPECT_EQ(h().sceneName(), "FixtureComplete");
    // Longer than the 3.5 s from the clean to the change of scene, so a second run set off by the
    // repeated calls would show up in the counts.
    h().wait(4);
    EXPECT_EQ(h().sceneName(), "FixtureComplete");
    EXPECT_EQ(plays("treat_over"), 1);
    EXPECT_EQ(plays("sound/dub/33_p_"), 1);
    EXPECT_EQ(plays("boy_haha"), 1);
    EXPECT_EQ(bridge13(), 1);
}

TEST_F(FinishTest, ThePraiseDependsOnTheDisease) {
    struct Case {
        int disease, after;
        const char* voice;  // "" for none
    };
    // Indexes 1 and 24 end as 33, 25 and 28 end as 25, each with its own voice; 26, 29 and 30 keep
    // their index and stay silent.
    const Case cases[] = {
        {1, 33, "sound/dub/33_p_b_"}, {24, 33, "sound/dub/33_p_b_"}, {25, 25, "sound/dub/25_n_"},
        {28, 25, "sound/dub/25_n_"}, {26, 26, ""}, {29, 29, ""}, {30, 30, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disease);
        TearDown();
        SetUp();
        g_clickSprite->setDiseaseIndex(c.disease);
        cleanAll();
        game->checkAllDiseaseClean(false);
        EXPECT_EQ(g_clickSprite->getDiseaseIndex(), c.after);
        // Adds up both voice families, so a line from the wrong family fails the case even when
        // the right one is also played.
        EXPECT_EQ(plays("sound/dub/33_p_") + plays("sound/dub/25_n_"), *c.voice ? 1 : 0);
        if (*c.voice) {
            EXPECT_EQ(plays(c.voice), 1);
        }
        // The finish starts in the silent cases too, and without any tool having been loaded.
        EXPECT_TRUE(game->getFinishStarted());
    }
}

TEST_F(FinishTest, ADirectCleanLeavesTheToolVisibleButUndraggable) {
    takeTool();
    cleanAll();
    game->checkAllDiseaseClean(false);
    h().wait(0.5);
    EXPECT_TRUE(tool->isVisible());
    EXPECT_FALSE(tool->moveAble);
}

}  // namespace
}  // namespace hospital::test
