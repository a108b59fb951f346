// The breath freshener: what the spray shrinks, and when; the finish into the completion scene.
#include <gtest/gtest.h>

#include <string>

#include "src/game/disease/SpriteDisease.h"
#include "src/game/minigames/P015.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "tests/game/treatment/TreatmentFixture.h"

namespace hospital::test {
namespace {

// Where the spray's centre goes so that its nozzle box covers each puff, and a place with none.
const eng::Point kInHand(904, 439);
// In puff order, so puff n is reached with index n - 1.
const eng::Point kOnPuff[] = {{760, 377.5f}, {380, 427.5f}, {380, 277.5f}};
const eng::Point kEmptyAir(880, 150);

// Tests call play() to get the game with the spray ready, then act as one finger, touch id 1:
// down(), moveHeld(), up(). Each helper runs a frame after every touch event, so the game handles
// a position before the next one arrives, and the shrinking can be counted in frames.
class P015Test : public TreatmentTest {
protected:
    // The room with the spray offered in the hand.
    P015* play() {
        Heal* heal = enterRoom(2, 15);
        if (!heal || !openCurtain(heal)) return nullptr;
        m_heal = heal;
        // Long enough for the hand to finish sliding in; at 0.9 s it is still moving, which a
        // later test makes use of.
        h().wait(1.4);
        return dynamic_cast<P015*>(heal->getMiniGame());
    }
    // Builds the layout key from the number, so 1 gives disease_001. The fixed zeros suit single
    // digits only.
    SpriteDisease* puff(P015* game, int n) {
        return dynamic_cast<SpriteDisease*>(game->getLayerPList()->getSubNodeByKey("disease_00" + std::to_string(n)));
    }
    eng::Node* particles(P015* game) {
        return game->getToolLayer() ? game->getToolLayer()->getChildByTag(P015::kParticleTag) : nullptr;
    }
    // The finger down at from, moved to to over the frames, still down.
    void moveHeld(eng::Point from, eng::Point to, int frames) {
        // Starts at 1 because the finger is already at from, and ends exactly on to. Going from
        // the hand to the first puff in 20 frames moves 7.2 left and 3.075 down each time.
        for (int i = 1; i <= frames; ++i) {
            h().touchMove(1, from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
            h().step();
        }
    }
    void down(eng::Point p) {
        h().touchDown(1, p);
        h().step();
    }
    void up(eng::Point p) {
        h().touchUp(1, p);
        h().step();
    }

    Heal* m_heal = nullptr;
};

TEST_F(P015Test, TheGameIsBuiltAsTheRoomAsks) {
    P015* game = play();
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->getPointCollisionFlag());
    EXPECT_TRUE(game->getParitcleFlag());
    EXPECT_TRUE(at(game->getCollisionRect().origin, eng::Point(70, 120)));
    // Scaling works about the anchor, so these off-centre values fix the point towards which each
    // puff shrinks.
    const eng::Point anchors[] = {{0.163934f, 0.530303f}, {0.836065f, 0.481013f}, {0.852459f, 0.49f}};
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(puff(game, n)) << n;
        EXPECT_EQ(puff(game, n)->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
        EXPECT_TRUE(at(puff(game, n)->getAnchorPoint(), anchors[n - 1])) << n;
    }
    EXPECT_GT(plays("cough"), 0);
}

TEST_F(P015Test, SprayingEmptyAirShrinksNothing) {
    P015* game = play();
    ASSERT_TRUE(game);
    down(kInHand);
    moveHeld(kInHand, kEmptyAir, 20);
    h().step(60);
    eng::Node* spray = particles(game);
    ASSERT_TRUE(spray);
    // Shows that the spray is really on; without this the unchanged scales below could simply mean
    // that nothing was sprayed.
    EXPECT_TRUE(spray->isVisible());
    for (int n = 1; n <= 3; ++n) EXPECT_FLOAT_EQ(puff(game, n)->getScaleX(), 1.0f) << n;
    up(kEmptyAir);
    EXPECT_FALSE(spray->isVisible());
}

TEST_F(P015Test, AHeldSprayShrinksLettingGoStopsAndANewTouchResumes) {
    P015* game = play();
    ASSERT_TRUE(game);
    SpriteDisease* spot = puff(game, 1);
    down(kInHand);
    moveHeld(kInHand, kOnPuff[0], 20);
    EXPECT_EQ(spot->getDiseaseStatus(), DISEASE_STATUS_TREATING);
    // The nozzle may cover the puff before the finger arrives, so the loss is measured from here
    // and not from 1.0. Thirty frames at about 0.01 each take off 0.30, and the tolerance leaves
    // room for one tick more or less.
    const float arrived = spot->getScaleX();
    h().step(30);  // held still
    EXPECT_NEAR(spot->getScaleX(), arrived - 0.30f, 0.015f);

    up(kOnPuff[0]);
    const float released = spot->getScaleX();
    h().step(30);
    EXPECT_FLOAT_EQ(spot->getScaleX(), released);
    EXPECT_EQ(spot->getDiseaseStatus(), DISEASE_STATUS_TREATING) << "letting go does not reset the puff";

    down(kOnPuff[0]);
    h().step(1);
    EXPECT_LT(spot->getScaleX(), released) << "a new touch resumes at once";

    // Moved away, the half-shrunk puff keeps its width.
    moveHeld(kOnPuff[0], kEmptyAir, 10);
    // Read only after the move is over, since the puff can go on shrinking during the first
    // frames, while the nozzle still covers it.
    const float away = spot->getScaleX();
    h().step(30);
    EXPECT_FLOAT_EQ(spot->getScaleX(), away);
    EXPECT_GT(away, 0.0f);
    up(kEmptyAir);
}

TEST_F(P015Test, APuffIsGoneAfterNinetyOneTicks) {
    P015* game = play();
    ASSERT_TRUE(game);
    SpriteDisease* spot = puff(game, 1);
    int ticks = 0;
    float last = spot->getScaleX();
    // Counts a frame only if the width fell during it, so frames before contact and after the end
    // add nothing.
    auto count = [&] {
        if (spot->getScaleX() < last) ++ticks;
        last = spot->getScaleX();
    };
    down(kInHand);
    // Written out instead of calling moveHeld(), because the shrinking can begin on the way and
    // every frame has to be counted.
    for (int i = 1; i <= 20; ++i) {
        h().touchMove(1, kInHand + (kOnPuff[0] - kInHand) * (static_cast<float>(i) / 20.0f));
        h().step();
        count();
    }
    // The limit of 200 frames ends the loop even if the puff never reaches done.
    for (int i = 0; i < 200 && spot->getDiseaseStatus() != DISEASE_STATUS_DONE; ++i) {
        h().step();
        count();
    }
    // At the rate of about 0.01 a tick, 91 ticks account for only 0.91 of the width, yet the scale
    // is 0 here: the remainder goes in one jump at the end.
    EXPECT_EQ(ticks, 91);
    EXPECT_FLOAT_EQ(spot->getScaleX(), 0.0f);
    h().step(10);
    EXPECT_FLOAT_EQ(spot->getScaleX(), 0.0f) << "the timer ticks on without effect";
    EXPECT_EQ(puff(game, 2)->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
    up(kOnPuff[0]);
}

TEST_F(P015Test, OfTwoPuffsReportedInOneStepTheLaterShrinks) {
    P015* game = play();
    ASSERT_TRUE(game);
    down(kInHand);
    moveHeld(kInHand, kEmptyAir, 10);
    // The contacts are reported by hand while the spray is over empty air, so no real contact
    // competes with them. The second call replaces the current spot, and no frame runs between the
    // two, so puff 2 keeps its full width.
    game->onHandToolTouching(puff(game, 2), nullptr);
    game->onHandToolTouching(puff(game, 3), nullptr);
    EXPECT_EQ(game->getCurrentSpot(), puff(game, 3));
    h().step(10);
    EXPECT_LT(puff(game, 3)->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(puff(game, 2)->getScaleX(), 1.0f);
    up(kEmptyAir);
}

TEST_F(P015Test, TouchedWhileTheHandSlidesInTheHissStopsWhenTheTouchEnds) {
    Heal* heal = enterRoom(2, 15);
    // Does not use play(), whose longer wait would let the hand arrive first.
    ASSERT_TRUE(heal && openCurtain(heal));
    auto* game = dynamic_cast<P015*>(heal->getMiniGame());
    ASSERT_TRUE(game);
    h().wait(0.9);  // the hand is on its way
    eng::Node* tool = game->getHandLayer()->getChildByTag(10);
    ASSERT_TRUE(tool && tool->isVisible());
    // Converted after the wait, because the tool is moving and an earlier position would miss it.
    const eng::Point centre = tool->convertToWorldSpace(eng::Point(165, 100));
    // Other sounds may have been stopped already, so the check below looks for an increase over
    // this count.
    const int stops = soundsWith("stopEffect");
    down(centre);
    EXPECT_GT(plays("Breath_freshener"), 0);
    EXPECT_NE(game->getSprayEffect(), ZQUtils::kNoSound);
    up(centre);
    EXPECT_GT(soundsWith("stopEffect"), stops);
    EXPECT_EQ(game->getSprayEffect(), ZQUtils::kNoSound);
}

TEST_F(P015Test, TheThirdPuffGoneFinishesIntoTheCompletionSceneAndTheBackKeyWaits) {
    P015* game = play();
    ASSERT_TRUE(game);
    // The finger stays down for all three puffs, and this variable remembers where it is so that
    // each move starts from there. Inside this test the name hides the at() comparison helper.
    eng::Point at = kInHand;
    down(at);
    for (int n = 1; n <= 3; ++n) {
        moveHeld(at, kOnPuff[n - 1], 20);
        at = kOnPuff[n - 1];
        ASSERT_TRUE(h().waitUntil([&] { return puff(game, n)->getDiseaseStatus() == DISEASE_STATUS_DONE; }, 2.0)) << n;
    }
    // Both later times count from the frame in which the third puff was found done: the closing
    // sound after about 1 s and the completion scene after about 3.5 s.
    const double done = h().now();
    EXPECT_TRUE(game->getFinishStarted());
    EXPECT_TRUE(game->getFadeToolFlag());
    EXPECT_GT(plays("33_p_b_"), 0) << "praise at once";
    up(at);
    h().keyBack();  // the finish has disabled the toolbar
    h().step();
    EXPECT_EQ(plays("sound/button.mp3"), 0);
    ASSERT_TRUE(h().waitUntil([&] { return plays("treat_over") > 0; }, 2.0));
    EXPECT_NEAR(h().now() - done, 1.0, 0.1);
    ASSERT_TRUE(h().waitUntil([&] { return h().sceneName() == "Complete"; }, 4.0));
    EXPECT_NEAR(h().now() - done, 3.5, 0.15);
}

}  // namespace
}  // namespace hospital::test
