// The tablets (P025) in room 4: their colours and bowls, a tablet on the wrong bowl, one let go during
// its slide, and the eighth sorted, in any order, starting the finish.
#include <gtest/gtest.h>

#include <string>

#include "src/game/disease/SpriteDisease.h"
#include "src/game/minigames/P025.h"
#include "tests/game/single_room/SingleRoomFixture.h"

namespace hospital::test {
namespace {

// The finishing test walks this list from index 7 down to 0, so disease_red_1 is the tablet whose
// slide ends the game there. Each of the four colours stands here twice, which is what makes the
// count of eight sounds add up.
const char* const kTabletKeys[] = {"disease_red_1",    "disease_green_1", "disease_blue_1",  "disease_yellow_1",
                                   "disease_yellow_2", "disease_blue_2",  "disease_green_2", "disease_red_2"};

// The bowl's middle in layout points.
Point bowlOf(PillColor color) {
    switch (color) {
        case PILL_COLOR_BLUE: return {167, 505};
        case PILL_COLOR_RED: return {397, 505};
        case PILL_COLOR_YELLOW: return {627, 505};
        // Green has no case of its own and arrives here. The four middles share y 505 and lie 230
        // apart in x (167, 397, 627, 857).
        default: return {857, 505};
    }
}

TEST_F(SingleRoomTest, TabletsTakeTheColourOfTheirKeyAndItsBowl) {
    P025* game = play<P025>(4, 25);
    ASSERT_TRUE(game);
    struct Case {
        const char* key;
        PillColor color;
        const char* rect;
    };
    // Both suffixes, _1 and _2, occur among the keys, so a tablet that took its colour from the
    // number rather than the word would fail.
    for (const Case& c : {Case{"disease_blue_1", PILL_COLOR_BLUE, "Rect_blue"}, Case{"disease_red_2", PILL_COLOR_RED, "Rect_red"},
                          Case{"disease_yellow_1", PILL_COLOR_YELLOW, "Rect_yellow"},
                          Case{"disease_green_2", PILL_COLOR_GREEN, "Rect_green"}}) {
        SpriteTablet* tablet = game->getTablet(c.key);
        ASSERT_TRUE(tablet) << c.key;
        EXPECT_EQ(tablet->getPillColor(), c.color) << c.key;
        EXPECT_EQ(tablet->getCorrectRect(), *game->getLayerPList()->getRectByKey(c.rect)) << c.key;
        EXPECT_EQ(tablet->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
        EXPECT_TRUE(tablet->moveAble);
        EXPECT_TRUE(tablet->isSpriteLoaded());
    }
    EXPECT_FALSE(game->getLayerPList()->getSubSpriteByKey("dish")->moveAble);
    EXPECT_EQ(plays("sound/dub/25_n"), 0) << "no opening voice";
}

// Status and position are read at each stage of one drag, because a wrong bowl must change
// neither: the tablet stays dirty while over it and ends where it started.
TEST_F(SingleRoomTest, ABlueTabletDroppedOnTheRedBowlGoesBackIn0Point2Seconds) {
    P025* game = play<P025>(4, 25);
    ASSERT_TRUE(game);
    SpriteTablet* tablet = game->getTablet("disease_blue_1");
    const Point start = tablet->getPosition();
    const Point from = centreOf(tablet);
    down(from);
    EXPECT_EQ(plays("PickupPill"), 1);
    moveHeld(from, world(game, bowlOf(PILL_COLOR_RED)), 20);
    EXPECT_EQ(tablet->getZOrder(), P025::kDraggedZ);
    EXPECT_EQ(tablet->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
    up(world(game, bowlOf(PILL_COLOR_RED)));
    EXPECT_EQ(plays("PlacePill"), 1);
    // About half of the 0.2 second return has passed here, so the tablet must still be well above
    // its start. A tablet that jumped straight back would fail the next check.
    h().wait(0.1);
    EXPECT_GT(tablet->getPosition().y, start.y + 50) << "still on its way";
    // With the frame stepped in up() this makes roughly 0.24 seconds since the release, just past
    // the 0.2 the return takes.
    h().wait(0.12);
    EXPECT_TRUE(at(tablet->getPosition(), start));
    EXPECT_EQ(plays("sound/disease/pill.mp3"), 0);
}

TEST_F(SingleRoomTest, ATabletLetGoDuringItsSlideStaysInItsBowl) {
    P025* game = play<P025>(4, 25);
    ASSERT_TRUE(game);
    SpriteTablet* tablet = game->getTablet("disease_blue_1");
    const eng::Rect bowl = tablet->getCorrectRect();
    const Point from = centreOf(tablet);
    const Point to = world(game, bowlOf(PILL_COLOR_BLUE));
    down(from);
    // A negative value means not sorted yet. Harness time is not negative, so the check after the
    // loop can tell whether the tablet ever met its bowl.
    double met = -1;
    for (int i = 1; i <= 30; ++i) {
        h().touchMove(1, from + (to - from) * (static_cast<float>(i) / 30.0f));
        h().step();
        // Only the first frame with the done status is kept. The loop sends its own moves instead
        // of calling moveHeld so that it can look at the status after every frame, since sorting
        // happens under the held finger and not on release.
        if (met < 0 && tablet->getDiseaseStatus() == DISEASE_STATUS_DONE) met = h().now();
    }
    ASSERT_GE(met, 0) << "sorted as it meets its bowl";
    EXPECT_FALSE(tablet->moveAble);
    EXPECT_EQ(tablet->getZOrder(), P025::kSortedZ);
    // The finger lets go after the tablet has already been sorted, so the release must neither
    // play PlacePill nor send the tablet back.
    up(to);  // during the slide
    EXPECT_EQ(plays("PlacePill"), 0);
    ASSERT_TRUE(h().waitUntil([&] { return plays("sound/disease/pill.mp3") > 0; }, 2.0));
    // The tolerance is one and a half frames, 0.025 seconds, because both moments are only seen at
    // frame boundaries.
    EXPECT_NEAR(h().now() - met, P025::kSlideSeconds, 1.5 / 60);
    // The slide ends on the bowl's vertical middle line, kSlideDrop under its upper edge, and not
    // at the point where the finger let go.
    EXPECT_TRUE(at(tablet->getPosition(), Point(bowl.getMidX(), bowl.getMaxY() - P025::kSlideDrop)));
    EXPECT_FALSE(game->getFinishStarted());
}

TEST_F(SingleRoomTest, TabletsSortedInAnyOrderFinishWithTheLastWithPraise) {
    P025* game = play<P025>(4, 25);
    ASSERT_TRUE(game);
    // Back to front, each taken to its bowl and let go at once.
    for (int i = 7; i >= 0; --i) {
        SpriteTablet* tablet = game->getTablet(kTabletKeys[i]);
        ASSERT_TRUE(tablet);
        dragHeld(centreOf(tablet), world(game, bowlOf(tablet->getPillColor())), 20);
        EXPECT_EQ(tablet->getDiseaseStatus(), DISEASE_STATUS_DONE) << kTabletKeys[i];
        // The last tablet skips this wait, so that the check after the loop still falls within its
        // slide, before the praise is due.
        if (i > 0) {
            h().wait(0.9);
            EXPECT_FALSE(game->getFinishStarted()) << i;
        }
    }
    EXPECT_EQ(plays("25_n_"), 0) << "the praise waits for the last slide";
    ASSERT_TRUE(h().waitUntil([&] { return game->getFinishStarted(); }, 1.0));
    // Either of two recordings may be chosen, so their counts are added: a sum of 1 means one was
    // played, once.
    EXPECT_EQ(plays("sound/dub/25_n_1.mp3") + plays("sound/dub/25_n_2.mp3"), 1);
    EXPECT_EQ(plays("sound/disease/pill.mp3"), 8);
    EXPECT_EQ(g_clickSprite->getDiseaseIndex(), 25);
    EXPECT_TRUE(h().waitUntil([&] { return h().sceneName() == "Complete"; }, 4.0));
}

// Each case uses one way of damaging the assets and leaves the other null: the first removes the
// whole layout, the second keeps it but renames one bowl's rectangle.
INSTANTIATE_TEST_SUITE_P(P025, SingleRoomBadAssets,
                         ::testing::Values(BadCase{"P025Layout", 4, 25, "disease/P025/P025.plist", nullptr, nullptr, "no layout disease/P025/P025.plist"},
                                   BadCase{"P025Rect", 4, 25, nullptr, "disease/P025/P025.plist", "Rect_red", "no rectangle Rect_red"}),
                         [](const ::testing::TestParamInfo<BadCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace hospital::test
