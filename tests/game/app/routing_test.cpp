// Routing without a window: the ward rotations, the effects a hand-over registers, the scale factors
// the launch sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/app/Common.h"
#include "src/app/DiseaseRotation.h"
#include "src/app/GameApplication.h"
#include "src/app/Middle.h"
#include "src/game/common/GameState.h"
#include "src/game/common/SpritePatient.h"
#include "src/toolkit/utils/ZQUtils.h"
#include "tests/game/utils/UtilsFixture.h"

namespace hospital::test {
namespace {

// The rotation counters, the routing record and the scale factors are globals, so they are reset
// on both sides of each test. Otherwise the expected rotations would depend on which test ran
// before.
class RoutingTest : public UtilsTest {
protected:
    void SetUp() override {
        UtilsTest::SetUp();
        resetGameState();
        Common::reset();
    }
    void TearDown() override {
        resetGameState();
        UtilsTest::TearDown();
    }
    // Sets only the room, so the disease index is still -1, which is what lets the rotation hand
    // one out.
    static SpritePatient* patient(ClickSpriteType room) {
        SpritePatient* p = SpritePatient::create();
        p->setRoomType(room);
        return p;
    }
    // Needs a new record for each draw, because a record that already has a disease would just
    // return it.
    static std::vector<int> takeMany(ClickSpriteType room, int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) out.push_back(takeDiseaseFromRotation(patient(room)));
        return out;
    }
};

TEST_F(RoutingTest, EachWardRoomTakesTheNextEntryOfItsRotation) {
    // The surgery rotation has twelve entries, so the 13th draw is 6 again and the counter, which
    // holds a position and not a disease, is back at 0. The other two wards wrap after six and
    // seven entries.
    EXPECT_EQ(takeMany(CLICK_SURGERY_ROOM, 13), (std::vector<int>{6, 11, 2, 3, 5, 7, 12, 1, 4, 8, 10, 9, 6}));
    EXPECT_EQ(g_lastSurgeryIndex, 0);
    EXPECT_EQ(takeMany(CLICK_ENT_ROOM, 7), (std::vector<int>{13, 14, 15, 16, 17, 32, 13}));
    EXPECT_EQ(takeMany(CLICK_MEDICINE_ROOM, 8), (std::vector<int>{18, 19, 20, 21, 22, 23, 24, 18}));

    // A record that has its disease keeps it, and the counter does not move; nor for the same record
    // coming back.
    SpritePatient* preset = patient(CLICK_ENT_ROOM);
    preset->setDiseaseIndex(15);
    const int entBefore = g_lastEntIndex;
    EXPECT_EQ(takeDiseaseFromRotation(preset), 15);
    EXPECT_EQ(g_lastEntIndex, entBefore);
    SpritePatient* again = patient(CLICK_SURGERY_ROOM);
    // The counter stands at 0 after the wrap, so this draw takes the entry at position 1, which is
    // 11. Asking again for the same record must give the same number.
    const int first = takeDiseaseFromRotation(again);
    const int surgeryAfter = g_lastSurgeryIndex;
    EXPECT_EQ(again->getDiseaseIndex(), first);
    EXPECT_EQ(takeDiseaseFromRotation(again), first);
    EXPECT_EQ(g_lastSurgeryIndex, surgeryAfter);

    // Rooms without a rotation and no record at all take nothing.
    SpritePatient* nurse = patient(CLICK_NURSE);
    EXPECT_EQ(takeDiseaseFromRotation(nurse), -1);
    EXPECT_EQ(nurse->getDiseaseIndex(), -1);
    EXPECT_EQ(takeDiseaseFromRotation(nullptr), -1);
}

// The expected totals include the 31 common entries: surgery's 81, for example, leaves 50 for the
// always list and the room's list together.
TEST_F(RoutingTest, AHandOverRegistersTheAlwaysListAndTheListOfItsRoom) {
    struct Case {
        ClickSpriteType room;
        int entries;
        const char* key;  // one effect of the room's list
    };
    const Case cases[] = {
        {CLICK_SURGERY_ROOM, 81, "PickupPill"}, {CLICK_ENT_ROOM, 74, "sop_up"},  {CLICK_MEDICINE_ROOM, 62, "Hemospast"},
        {CLICK_FLOOR_002, 79, "PlacePill"},   {CLICK_FLOOR_003, 79, "Gear-1"}, {CLICK_FLOOR_004, 79, "case"},
        {CLICK_FLOOR_001, 79, "29_p_g_2_e"},  {CLICK_NURSE, 79, "30_n"},       {CLICK_CAR, 79, "catch_item"},
    };
    for (const Case& c : cases) {
        Common::loadEffect();
        g_clickSprite = patient(c.room);
        Middle::addSoundEffect();
        EXPECT_EQ(ZQUtils::getEffectCount(), c.entries) << c.room;
        // The common effects fill indices 0 to 30, so the first entry of the always list has index
        // 31.
        EXPECT_EQ(ZQUtils::getEffectIndexByKey("boy_haha"), Common::kCommonEffectCount) << "the always list first";
        EXPECT_NE(ZQUtils::getEffectIndexByKey(c.key), -1) << c.room;
        // A second hand-over to the same room adds nothing, except the two ENT effects added each time.
        Middle::addSoundEffect();
        // For the ENT room the total goes from 74 to 76; for the other rooms it stays as it was.
        EXPECT_EQ(ZQUtils::getEffectCount(), c.entries + (c.room == CLICK_ENT_ROOM ? 2 : 0)) << c.room;
    }
}

TEST_F(RoutingTest, TheLaunchSetsTheScaleFactorsFromTheVisibleSize) {
    struct Case {
        float width, height;
        float scaleWidth;
    };
    // With the height fixed, the visible width follows the window's shape. 2048 x 1536 has the
    // shape of 1024 x 768 and gives 1, while 2048 x 768 is twice as wide for its height and gives
    // 2.
    for (const Case& c : {Case{1024, 768, 1.0f}, Case{1366, 768, 1366.0f / 1024.0f}, Case{2048, 1536, 1.0f},
                          Case{2048, 768, 2.0f}}) {
        useView(c.width, c.height, eng::ResolutionPolicy::FIXED_HEIGHT);
        {
            // The application lives in its own block, so each pass launches a new one after the
            // last has been destroyed.
            GameApplication app;
            ASSERT_TRUE(app.applicationDidFinishLaunching());
            EXPECT_FLOAT_EQ(TO_SCALE_WIDTH, c.scaleWidth) << c.width << " x " << c.height;
            EXPECT_FLOAT_EQ(TO_SCALE_HEIGHT, 1.0f);
            EXPECT_EQ(director()->getAnimationInterval(), 1.0 / 60.0);
            EXPECT_EQ(ZQUtils::getEffectCount(), Common::kCommonEffectCount);
            // Ends this launch's director run before the next pass sets another window size.
            director()->end();
        }
        resetGameState();
    }
}

}  // namespace
}  // namespace hospital::test
