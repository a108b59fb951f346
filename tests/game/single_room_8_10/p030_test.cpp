// Cases to hands: the hand that comes for its case, the voice throttle, the delivery in the middle of
// the drag, the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/game/common/GameState.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/game/minigames/P030.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "tests/game/single_room_8_10/SingleRoomFixture.h"

namespace hospital::test {
namespace {

// Models are numbered 0 to 4, and a hand and its case share the number. The tests find a case by
// that number, drag it to the palm, and then read the case's status and the logged voice lines.
class P030Test : public SingleRoomTest {
protected:
    // The room, with the first hand arrived.
    P030* game() {
        P030* g = play<P030>(9);
        // The wait lets the hand finish coming in, since palm() depends on where it is. A null
        // game is passed on for the test's own ASSERT_TRUE to report.
        if (g) h().wait(0.7);
        return g;
    }
    SpriteDisease* bag(P030* g, int model) {
        // The model counts from 0 but the key from 1, so model 0 looks for a key starting with
        // disease_001_.
        const std::string key = "disease_00" + std::to_string(model + 1) + "_" + modelLayoutName(model);
        return dynamic_cast<SpriteDisease*>(g->getLayerPList()->getSubNodeByKey(key));
    }
    // The middle of the waiting hand's collision rectangle, on screen.
    eng::Point palm(P030* g) {
        Hand* hand = g->getHandLayer();
        // The rectangle is in the hand's own coordinates, so its middle has to be converted before
        // a touch can aim at it. It is worked out afresh on each call because hands move and are
        // replaced.
        const eng::Rect r = hand->getCollisionRect();
        return hand->convertToWorldSpace(eng::Point(r.getMidX(), r.getMidY()));
    }
    // The next model, wrapping from 4 to 0, so it never matches a waiting hand numbered 0 to 4.
    int wrongOf(P030* g) { return (g->getHandModel() + 1) % 5; }
    // Voice lines of this game started after the log entry index.
    std::vector<double> linesSince(size_t from) {
        std::vector<double> times;
        const auto& entries = h().log().entries();
        for (size_t i = from; i < entries.size(); ++i)
            if (entries[i].type == "sound" && entries[i].text.find("sound/dub/30_p_") != std::string::npos)
                times.push_back(entries[i].time);
        return times;
    }
};

TEST_F(P030Test, EachHandComesForItsOwnCaseAndSetsTheVoice) {
    P030* g = game();
    ASSERT_TRUE(g);
    const int first = g->getHandModel();
    ASSERT_GE(first, 0);
    Hand* hand = g->getHandLayer();
    ASSERT_TRUE(hand);
    EXPECT_EQ(hand->getZOrder(), P030::kHandZ);
    EXPECT_FALSE(hand->getPromptVoiceFlag());
    EXPECT_EQ(hand->getHandSprite()->getSpriteFileName(), P030::creatHandFileName(first));
    // The record's sex follows the hand: model 1 is the girl, the others are boys.
    EXPECT_EQ(g_clickSprite->getModelSex(), first == 1 ? MODEL_SEX_GIRL : MODEL_SEX_BOY);
    EXPECT_TRUE(at(hand->getCollisionRect().origin, P030::handRect(first).origin));
    EXPECT_FLOAT_EQ(bag(g, 2)->getRotation(), 70.0f);
    EXPECT_TRUE(at(bag(g, 2)->getAnchorPoint(), eng::Point(0.5f, 0)));
    // waiting, it shakes in silence
    const size_t mark = h().log().entries().size();
    // Longer than the 3000 ms voice throttle, so the throttle alone could not explain the silence.
    h().wait(4.5);
    EXPECT_EQ(linesSince(mark).size(), 0u);
    EXPECT_EQ(plays("32_n"), 0);
}

TEST_F(P030Test, AWrongCaseOverTheHandSpeaksAtMostOncePer3000Ms) {
    P030* g = game();
    ASSERT_TRUE(g);
    SpriteDisease* wrong = bag(g, wrongOf(g));
    const size_t mark = h().log().entries().size();
    const eng::Point over = palm(g);
    down(centre(wrong));
    moveTo(over);
    // held over the hand, wiggling, for 7 s
    for (int i = 0; i < 70; ++i) {
        // Seventy moves of 6 frames at 60 frames a second make the 7 s. Shifting 4 to either side
        // keeps move events coming while the case stays over the palm.
        moveTo(over + eng::Point(static_cast<float>(i % 2 ? 4 : -4), 0), 6);
    }
    const std::vector<double> times = linesSince(mark);
    // One line on arrival, one after 3 s and one after 6 s; a fourth would need more than 9 s.
    ASSERT_EQ(times.size(), 3u);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_GT(times[i] - times[i - 1], 3.0);
    EXPECT_EQ(wrong->getDiseaseStatus(), DISEASE_STATUS_DIRTY) << "the case stays with the child";
    up();
    h().wait(0.35);
    EXPECT_TRUE(at(wrong->getPosition(), wrong->getSavedPosition()));
    EXPECT_FLOAT_EQ(wrong->getRotation(), wrong->getSavedRotate());
}

TEST_F(P030Test, ARightCaseSoonAfterAWrongOneIsDeliveredWithOnlyTheCaseSound) {
    P030* g = game();
    ASSERT_TRUE(g);
    const int who = g->getHandModel();
    // The wrong case speaks and so starts the throttle. The 0.4 s that follows lets it glide home,
    // yet stays far inside the 3000 ms, so the right case arrives while the voice is still held
    // back.
    drag(centre(bag(g, wrongOf(g))), palm(g));
    h().wait(0.4);
    const size_t mark = h().log().entries().size();
    SpriteDisease* right = bag(g, who);
    drag(centre(right), palm(g));
    EXPECT_EQ(linesSince(mark).size(), 0u) << "within 3000 ms of the wrong one";
    EXPECT_EQ(right->getDiseaseStatus(), DISEASE_STATUS_DONE);
    // The case becomes a child of the hand, which is how it travels away with it.
    EXPECT_EQ(right->getParent(), g->getHandLayer());
    int cases = 0;
    const auto entries = h().log().entries();
    for (size_t i = mark; i < entries.size(); ++i) {
        const auto& e = entries[i];
        if (e.type == "sound" && e.text.find("playEffect sound/disease/case.mp3") != std::string::npos) ++cases;
    }
    EXPECT_EQ(cases, 2) << "picked up, delivered";
    // the hand leaves with it and the next patient's hand comes
    h().wait(0.7);
    EXPECT_NE(g->getHandModel(), who);
    // The hand fetched here is the new one, and it must come empty.
    EXPECT_FALSE(g->getHandLayer()->getChildByTag(P030::kCaseInHandTag));
}

TEST_F(P030Test, TheCaseTakenDuringItsDragLeavesTheTouchHarmless) {
    P030* g = game();
    ASSERT_TRUE(g);
    const int who = g->getHandModel();
    SpriteDisease* right = bag(g, who);
    down(centre(right));
    moveTo(palm(g));
    // The status is already done with the finger still down: the delivery happens on the move, not
    // on release.
    ASSERT_EQ(right->getDiseaseStatus(), DISEASE_STATUS_DONE);
    // the finger goes on while the hand leaves with the case and drops it (0.5 s)
    for (int i = 0; i < 10; ++i) moveTo(palm(g) + eng::Point(-20.0f * static_cast<float>(i), 10), 6);
    up();
    h().wait(0.5);
    EXPECT_NE(g->getHandModel(), who);
    // The id is back at -1 although the case was taken from its drag halfway; the pick-up below
    // then shows that a new drag can start.
    EXPECT_EQ(ZQBase::globalMovingTouchId, -1);
    // another case can be picked up at once
    SpriteDisease* next = bag(g, g->getHandModel());
    drag(centre(next), palm(g));
    EXPECT_EQ(next->getDiseaseStatus(), DISEASE_STATUS_DONE);
}

TEST_F(P030Test, FiveDeliveriesWithdrawTheArmAndFinishWithoutPraise) {
    P030* g = game();
    ASSERT_TRUE(g);
    eng::Node* arm = g->getLayerPList()->getSubNodeByKey("hand");
    ASSERT_TRUE(arm);
    // The resting position, taken before any delivery so that the final withdrawal can be measured
    // from it.
    const float armX = arm->getPositionX();
    std::vector<int> served;
    for (int n = 0; n < 5; ++n) {
        const int who = g->getHandModel();
        ASSERT_GE(who, 0) << n;
        served.push_back(who);
        EXPECT_EQ(g_clickSprite->getModelSex(), who == 1 ? MODEL_SEX_GIRL : MODEL_SEX_BOY);
        drag(centre(bag(g, who)), palm(g));
        h().wait(4.0);  // beyond the voice throttle: each delivery speaks its "r" line
    }
    // With all five served there is no next hand, which the model number reports as -1.
    EXPECT_EQ(g->getHandModel(), -1);
    for (bool s : MODEL_GET_CALL) EXPECT_TRUE(s);
    EXPECT_NEAR(arm->getPositionX(), armX - P030::kArmAwayDistance, 0.01f);
    EXPECT_TRUE(g->getFinishStarted());
    // Five lines in all and five ending in _r.mp3 together mean that each delivery spoke once and
    // that no wrong-case line slipped in.
    EXPECT_EQ(plays("30_p_"), 5);
    EXPECT_EQ(plays("_r.mp3"), 5);
    EXPECT_EQ(plays("33_p"), 0) << "no praise";
    EXPECT_TRUE(h().waitUntil([&] { return h().sceneName() == "Complete"; }, 4.0));
}

}  // namespace
}  // namespace hospital::test
