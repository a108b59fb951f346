// The completion scene: the picture of the patient, the rising, leaving once by tap or timer, and the
// routing record it marks done.
#include <gtest/gtest.h>

#include <string>

#include "src/game/complete/Complete.h"
#include "src/toolkit/layer/ZQLayer.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "tests/game/treatment/TreatmentFixture.h"

namespace hospital::test {
namespace {

// Each test puts a record in g_clickSprite, or clears it, before enter() swaps the scene in, then
// drives the harness clock. A departure is checked in two stages: handOvers() counts the
// transition sound that starts it, and left() looks at the scene name, which changes later.
class CompleteTest : public TreatmentTest {
protected:
    Complete* enter() {
        eng::Director::getInstance()->replaceScene(Complete::scene());
        h().step(2);
        return layer<Complete>();
    }
    // Counts over the whole log, so a result still at 1 after a long wait proves that no second
    // departure followed the first.
    int handOvers() { return plays("sound/transition.mp3"); }
    // Either name will do, because the Middle scene passes on to Welcome and a poll may catch
    // either one.
    bool left() { return h().sceneName() == "Middle" || h().sceneName() == "Welcome"; }
};

TEST_F(CompleteTest, ThePatientPictureFollowsTheModel) {
    struct Case {
        int model;
        const char* picture;
    };
    // The file number is the model index plus one: 0 gives 001 and 4 gives 005. The outer cases,
    // -1 and 5, lie just outside that range and fall back to the nurse.
    for (const Case& c : {Case{-1, "model/nurse_complete.png"}, Case{0, "model/small/001_complete.png"},
                          Case{1, "model/small/002_complete.png"}, Case{4, "model/small/005_complete.png"},
                          Case{5, "model/nurse_complete.png"}}) {
        newRecord(2, 15, c.model);
        Complete* complete = enter();
        ASSERT_TRUE(complete);
        EXPECT_EQ(complete->getPatient()->getSpriteFileName(), c.picture) << "model " << c.model;
        EXPECT_TRUE(complete->getPatient()->isSpriteLoaded()) << c.picture;
    }
}

TEST_F(CompleteTest, WithoutRecordTheNurseCheersAndTheSceneStillLeaves) {
    g_clickSprite = nullptr;
    Complete* complete = enter();
    ASSERT_TRUE(complete);
    EXPECT_EQ(complete->getPatient()->getSpriteFileName(), "model/nurse_complete.png");
    EXPECT_TRUE(h().waitUntil([&] { return h().sceneName() == "Welcome"; }, 5.0));
}

TEST_F(CompleteTest, ThePatientRisesToTheMiddleAndTheTimerLeavesOnce) {
    // Holds a reference, since the record is read again after the scene change, when nothing else
    // need be keeping it alive.
    eng::RefPtr<SpritePatient> record(newRecord(2, 15, 0));
    Complete* complete = enter();
    ASSERT_TRUE(complete);
    EXPECT_GT(plays("victory"), 0);
    ZQSprite* patient = complete->getPatient();
    EXPECT_LT(patient->getPosition().y, 0);
    h().wait(0.3 + 0.8 + 0.05);
    EXPECT_TRUE(at(patient->getPosition(), eng::Point(512, 384)));
    EXPECT_EQ(handOvers(), 0);
    EXPECT_TRUE(h().waitUntil([&] { return handOvers() > 0; }, 2.0));
    // An absolute clock reading, so it holds only while no frames are run before enter().
    EXPECT_NEAR(h().now(), 3.0, 0.1) << "3 s after the scene was made (the clock starts at boot)";
    EXPECT_TRUE(h().waitUntil([&] { return left(); }, 1.0));
    EXPECT_EQ(record->getJumpType(), JUMP_TO_WELCOME);
    EXPECT_EQ(record->getCompleteState(), COMPLETE_DONE);
    h().wait(3);
    EXPECT_EQ(handOvers(), 1);
}

TEST_F(CompleteTest, ATapLeavesOnceAndStopsTheRaysAndTheTimer) {
    newRecord(2, 15, 0);
    Complete* complete = enter();
    ASSERT_TRUE(complete);
    h().wait(0.5);
    // Shows that the rays were turning before the tap; otherwise finding no running actions
    // afterwards would prove nothing.
    const float turned = complete->getRaysA()->getRotation();
    EXPECT_NE(turned, 0.0f);
    h().tap(eng::Point(300, 300));
    h().step();
    EXPECT_EQ(handOvers(), 1);
    EXPECT_EQ(complete->getRaysA()->numberOfRunningActions(), 0u);
    EXPECT_EQ(complete->getRaysB()->numberOfRunningActions(), 0u);
    EXPECT_FALSE(complete->getClickLayer()->isEnabled());
    EXPECT_TRUE(h().waitUntil([&] { return left(); }, 1.0));
    h().wait(3);
    EXPECT_EQ(handOvers(), 1);
    // Each matching log line adds one, so a tap and a timer that both routed onwards would give 2.
    int middles = 0;
    for (const std::string& line : logSince(0)) middles += line.find("Middle: room") != std::string::npos;
    EXPECT_EQ(middles, 1);
}

TEST_F(CompleteTest, ATapRightAfterAnAcceptedClickIsIgnoredButTheTimerLeaves) {
    newRecord(2, 15, 0);
    Complete* complete = enter();
    ASSERT_TRUE(complete);
    // Takes the shared click gate, which SetUp has reset so that this call is accepted. The tap
    // half a second later then falls inside the blocked span.
    ASSERT_TRUE(ZQUtils::canClick(2000));  // a click accepted elsewhere just now
    h().wait(0.5);
    h().tap(eng::Point(300, 300));
    h().wait(0.6);
    EXPECT_EQ(handOvers(), 0);
    EXPECT_EQ(h().sceneName(), "Complete");
    EXPECT_TRUE(h().waitUntil([&] { return handOvers() > 0; }, 3.0));
    EXPECT_TRUE(h().waitUntil([&] { return left(); }, 1.0));
    EXPECT_EQ(handOvers(), 1);
}

}  // namespace
}  // namespace hospital::test
