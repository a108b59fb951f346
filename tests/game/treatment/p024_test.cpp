// Blood pressure: the cuff put on inside its own drag, the bulb's taps, the full column's finish.
#include <gtest/gtest.h>

#include <string>

#include "src/game/disease/SpriteDisease.h"
#include "src/game/minigames/P024.h"
#include "src/toolkit/base/ZQBase.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "tests/game/treatment/TreatmentFixture.h"

namespace hospital::test {
namespace {

class P024Test : public TreatmentTest {
protected:
    // The room with the cuff offered in the hand.
    P024* play(int model = 0) {
        // 24 is the disease index that selects this game. The wait after the curtain gives the
        // hand time to offer the cuff; null means that the room or the game could not be reached.
        Heal* heal = enterRoom(3, 24, model);
        if (!heal || !openCurtain(heal)) return nullptr;
        h().wait(1.4);
        return dynamic_cast<P024*>(heal->getMiniGame());
    }
    static eng::Point centre(eng::Node* node) {
        const eng::Size s = node->getContentSize();
        return node->convertToWorldSpace(eng::Point(s.width / 2, s.height / 2));
    }
    SpriteDisease* arm(P024* game) {
        return dynamic_cast<SpriteDisease*>(game->getLayerPList()->getSubNodeByKey("disease_001"));
    }
    eng::Node* line(P024* game) { return game->getLayerPList()->getSubNodeByKey("line"); }
    // The middle of the bulb, the right part of its picture.
    eng::Point bulb(P024* game) { return game->getGasbag()->convertToWorldSpace(eng::Point(123, 42)); }
    float mercury(P024* game) { return game->getMercury()->getScaleY(); }
    // Takes the cuff and drags it onto the arm; the finger stays down.
    bool cuffOnHeld(P024* game) {
        LayerExpand* cuff = game->getHandLayer()->getToolLayer();
        // The finger stays down on purpose: the cuff is put on during the drag itself, and the
        // tests look at the state before the touch ends.
        if (!cuff || !h().fingerDown(centre(cuff))) return false;
        return h().fingerMove(centre(arm(game)), 0.4);
    }
};

TEST_F(P024Test, TheGameIsBuiltAsTheRoomAsks) {
    P024* game = play();
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->getPointCollisionFlag());
    LayerExpand* cuff = game->getHandLayer()->getToolLayer();
    ASSERT_TRUE(cuff);
    EXPECT_EQ(cuff->getTag(), P024::kToolTag);
    EXPECT_TRUE(at(cuff->getPosition(), eng::Point(60, -130)));
    EXPECT_TRUE(cuff->getCorrectFlag());
    ZQSprite* red = game->getMercury();
    ASSERT_TRUE(red);
    EXPECT_TRUE(at(red->getAnchorPoint(), eng::Point(0.5f, 0)));
    // The column starts at 0.2 and stands on its bottom edge, so it grows upwards. Each tap adds
    // 0.05, which makes 16 taps to reach 1.0.
    EXPECT_FLOAT_EQ(red->getScaleY(), 0.2f);
    EXPECT_FALSE(line(game)->isVisible());
    EXPECT_EQ(plays("sound/dub/24_n_b.mp3"), 1);
    EXPECT_EQ(plays("Hemospast"), 0);
}

// The bulb is already on screen but must not react until the cuff is on: no sound, no pressed
// picture and no rise of the mercury.
TEST_F(P024Test, TapsBeforeTheCuffDoNothing) {
    P024* game = play();
    ASSERT_TRUE(game);
    for (int i = 0; i < 3; ++i) h().tap(bulb(game));
    h().wait(0.2);
    EXPECT_FLOAT_EQ(mercury(game), 0.2f);
    EXPECT_EQ(plays("blood_pressure"), 0);
    EXPECT_EQ(game->getGasbag()->getSpriteFileName(), "disease/P024/gasbag.png");
}

TEST_F(P024Test, TheCuffLeavesInItsOwnDragAndTheBulbTakesTheNextTap) {
    P024* game = play();
    ASSERT_TRUE(game);
    // The cuff is taken off its parent during the drag. Holding a reference keeps it alive, so
    // that its parent and visibility can still be read afterwards.
    eng::RefPtr<LayerExpand> cuff(game->getHandLayer()->getToolLayer());
    ASSERT_TRUE(cuffOnHeld(game));
    EXPECT_TRUE(game->getCuffOn());
    EXPECT_EQ(arm(game)->getDiseaseStatus(), DISEASE_STATUS_DONE);
    EXPECT_EQ(cuff->getParent(), nullptr);
    EXPECT_FALSE(cuff->isVisible());
    EXPECT_EQ(game->getToolLayer(), nullptr);
    EXPECT_EQ(ZQBase::globalMovingTouchId, -1) << "the removed cuff let go of the touch";
    // The first finger is still down and moving: nothing claims it, and a second finger taps the bulb.
    ASSERT_TRUE(h().fingerMove(h().fingerPosition() + eng::Point(40, 20), 0.2));
    // A second finger with its own id taps while the first is still down. The mercury goes from
    // 0.2 to 0.25, so the old touch doesn't block the bulb.
    h().touchDown(5, bulb(game));
    h().step();
    h().touchUp(5, bulb(game));
    h().step();
    EXPECT_FLOAT_EQ(mercury(game), 0.25f);
    ASSERT_TRUE(h().fingerUp());
    h().wait(0.3);
    EXPECT_TRUE(line(game)->isVisible());
    // The wrapped cuff fades in, so full opacity is checked after the first finger has been lifted
    // and 0.3 s have passed.
    EXPECT_EQ(line(game)->getOpacity(), 255);
    h().tap(bulb(game));
    EXPECT_FLOAT_EQ(mercury(game), 0.30f);
    EXPECT_FALSE(game->getFinishStarted());
}

// Quick taps count for the mercury even while the bulb is still squeezed, but they don't start the
// sound or the picture change again.
TEST_F(P024Test, TapsOnTheSqueezedBulbRaiseTheMercuryWithoutRestartingTheSound) {
    P024* game = play();
    ASSERT_TRUE(game);
    ASSERT_TRUE(cuffOnHeld(game));
    ASSERT_TRUE(h().fingerUp());
    ZQSprite* bag = game->getGasbag();
    h().tap(bulb(game));
    EXPECT_EQ(plays("blood_pressure"), 1);
    h().wait(0.1);
    EXPECT_EQ(bag->getSpriteFileName(), "disease/P024/gasbag_press.png");
    const int stops = soundsWith("stopAllEffect");
    h().tap(bulb(game));
    h().tap(bulb(game));
    // Three taps give 0.2 + 3 x 0.05 = 0.35, although the sound has been played once.
    EXPECT_FLOAT_EQ(mercury(game), 0.35f);
    EXPECT_EQ(plays("blood_pressure"), 1);
    EXPECT_EQ(soundsWith("stopAllEffect"), stops);
    // Once the bulb has its normal picture back, the next tap plays the sound a second time and
    // raises the column to 0.40.
    h().wait(0.5);
    EXPECT_EQ(bag->getSpriteFileName(), "disease/P024/gasbag.png");
    h().tap(bulb(game));
    EXPECT_EQ(plays("blood_pressure"), 2);
    EXPECT_FLOAT_EQ(mercury(game), 0.40f);
}

class P024ModelTest : public P024Test, public ::testing::WithParamInterface<int> {};

TEST_P(P024ModelTest, TheSixteenthTapFinishes) {
    P024* game = play(GetParam());
    ASSERT_TRUE(game);
    ASSERT_TRUE(cuffOnHeld(game));
    ASSERT_TRUE(h().fingerUp());
    for (int i = 1; i <= 15; ++i) {
        h().tap(bulb(game));
        // The pause lets the bulb spring back, so each tap plays its own sound and 16 taps can be
        // counted as 16 plays.
        h().wait(0.6);
    }
    // After 15 taps the column is at 0.2 + 15 x 0.05 = 0.95. The next one fills it to 1.0 and
    // starts the finish at once.
    EXPECT_LT(mercury(game), 1.0f);
    EXPECT_FALSE(game->getFinishStarted());
    h().tap(bulb(game));
    EXPECT_FLOAT_EQ(mercury(game), 1.0f);
    EXPECT_TRUE(game->getFinishStarted());
    EXPECT_FALSE(game->getGasbag()->clickAble);
    EXPECT_EQ(plays("blood_pressure"), 16);
    h().wait(0.6);
    // The bulb has had time to spring back, so silence here means that the finish has locked it,
    // not that it is still squeezed.
    h().tap(bulb(game));
    EXPECT_EQ(plays("blood_pressure"), 16);
    ASSERT_TRUE(h().waitUntil([&] { return h().sceneName() == "Complete"; }, 5.0));
}

INSTANTIATE_TEST_SUITE_P(EveryModel, P024ModelTest, ::testing::Range(0, MODEL_COUNT));

}  // namespace
}  // namespace hospital::test
