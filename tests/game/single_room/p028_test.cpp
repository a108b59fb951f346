// The gears (P028) in room 7: their tables, the fall and bounce of a released gear, a fitted gear that
// stays, and two gears fitted one frame apart that turn and finish once.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/ParticleSystem.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/game/minigames/P028.h"
#include "tests/game/single_room/SingleRoomFixture.h"

namespace hospital::test {
namespace {

// Each place's middle, in layout points.
Point placeOf(P028* game, int n) { return game->getPlace(n)->getPosition(); }

TEST_F(SingleRoomTest, GearsGetTheirTablesAndTheOpeningLinePlays) {
    P028* game = play<P028>(7, 28);
    ASSERT_TRUE(game);
    for (int n = 1; n <= P028::kGears; ++n) {
        SpriteGear* gear = game->getGear(n);
        ASSERT_TRUE(gear) << n;
        // Gears are numbered from 1 and the tables from 0, so gear 1 reads entry 0. The same shift
        // applies to kAxle further down.
        EXPECT_EQ(gear->getCollisinRect(), P028::kCollision[n - 1]);
        EXPECT_EQ(gear->getCorrectRect(), *game->getLayerPList()->getRectByKey("Rect_00" + std::to_string(n)));
        EXPECT_EQ(gear->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
        EXPECT_TRUE(gear->moveAble);
        ASSERT_TRUE(game->getPlace(n));
        EXPECT_EQ(game->getPlace(n)->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
    }
    EXPECT_EQ(plays("sound/dub/28_n.mp3"), 1);
}

TEST_F(SingleRoomTest, AReleasedGearFallsAt700PointsASecondAndBouncesButNotFromBelowTheFloorLine) {
    P028* game = play<P028>(7, 28);
    ASSERT_TRUE(game);
    // The arguments are the centre's height and the picture's height. Half of 229 is 114.5, which
    // leaves a drop of 350, and 350 / 700 is 0.5 seconds.
    EXPECT_FLOAT_EQ(P028::landSeconds(114.5f + 350, 229), 0.5f);
    // A centre at 100 lies 14.5 under the resting height of 114.5, so the time comes out negative.
    // That sign marks a gear with nothing to fall.
    EXPECT_LT(P028::landSeconds(100, 229), 0);

    SpriteGear* gear = game->getGear(1);
    // Positions are those of the gear's centre, so half its height is where it rests on the floor.
    const float h2 = gear->getContentSize().height / 2;
    gear->setPosition(Point(150, h2 - 10));  // below the floor line
    game->gearToLand(gear);
    h().wait(1.0);
    EXPECT_TRUE(at(gear->getPosition(), Point(150, h2 - 10)));

    // From 350 above the resting height, the fall at 700 a second has covered 175 after 0.25
    // seconds and all of it after 0.5.
    gear->setPosition(Point(150, h2 + 350));
    game->gearToLand(gear);
    h().wait(0.25);
    EXPECT_NEAR(gear->getPositionY(), h2 + 175, 3);
    h().wait(0.25);
    EXPECT_NEAR(gear->getPositionY(), h2, 1);  // landed
    // The next waits follow the bounce: 20 up at 0.15 seconds after landing, down again 0.1 later,
    // 10 up after another 0.1, then at rest. The last wait is slightly longer so that the final
    // step has surely ended.
    h().wait(0.15);
    EXPECT_NEAR(gear->getPositionY(), h2 + 20, 1);
    h().wait(0.1);
    EXPECT_NEAR(gear->getPositionY(), h2, 1);
    h().wait(0.1);
    EXPECT_NEAR(gear->getPositionY(), h2 + 10, 1);
    h().wait(0.12);
    EXPECT_TRUE(at(gear->getPosition(), Point(150, h2)));
}

TEST_F(SingleRoomTest, ADroppedGearFallsAndAFittedOneStays) {
    P028* game = play<P028>(7, 28);
    ASSERT_TRUE(game);
    SpriteGear* gear = game->getGear(2);
    const float h2 = gear->getContentSize().height / 2;
    // Let go in the air between the panel and the floor.
    const Point air = world(game, Point(345, h2 + 280));
    dragHeld(centreOf(gear), air, 20);
    EXPECT_EQ(plays("Gear-1"), 1);
    EXPECT_EQ(gear->getZOrder(), P028::kDraggedZ);
    // Falling 280 at 700 a second takes 0.4 seconds and the bounce about 0.45, so 0.9 is enough
    // for the gear to come to rest.
    h().wait(0.9);
    EXPECT_NEAR(gear->getPositionY(), h2, 1);

    dragHeld(centreOf(gear), world(game, placeOf(game, 2)), 30);
    EXPECT_EQ(gear->getDiseaseStatus(), DISEASE_STATUS_DONE);
    EXPECT_EQ(game->getPlace(2)->getDiseaseStatus(), DISEASE_STATUS_DONE);
    // Long enough for a fall to show, had the release sent the fitted gear down like a dropped
    // one.
    h().wait(1.0);
    EXPECT_TRUE(at(gear->getPosition(), placeOf(game, 2)));
    EXPECT_FALSE(game->getRotationStarted());
}

TEST_F(SingleRoomTest, TwoGearsFittedOneFrameApartTurnAndFinishOnce) {
    P028* game = play<P028>(7, 28);
    ASSERT_TRUE(game);
    for (int n = 1; n <= 3; ++n) {
        dragHeld(centreOf(game->getGear(n)), world(game, placeOf(game, n)), 30);
        ASSERT_EQ(game->getGear(n)->getDiseaseStatus(), DISEASE_STATUS_DONE) << n;
    }
    h().wait(0.5);
    // Gears 4 and 5 held over their pegs, one frame apart.
    for (int n = 4; n <= 5; ++n) {
        // One finger cannot fit two gears in neighbouring frames, so the gear is set on its place
        // and the move handler is called directly, with no touch.
        SpriteGear* gear = game->getGear(n);
        gear->setPosition(placeOf(game, n));
        game->onSpriteGearMoving(gear, nullptr);
        ASSERT_EQ(gear->getDiseaseStatus(), DISEASE_STATUS_DONE) << n;
        h().step();
    }
    // The loop stepped one frame after fitting gear 5, so the moment of that fit is one frame
    // back.
    const double last = h().now() - 1.0 / 60;
    ASSERT_TRUE(h().waitUntil([&] { return game->getRotationStarted(); }, 1.0));
    EXPECT_NEAR(h().now() - last, P028::kFitSeconds, 0.03);
    const double turning = h().now();
    for (int n = 1; n <= P028::kGears; ++n) {
        SpriteGear* gear = game->getGear(n);
        EXPECT_TRUE(gear->getAnchorPoint().fuzzyEquals(P028::kAxle[n - 1], 1e-5f)) << n;
        // The picture stays where the place is: the axle moved onto the place's axle point.
        const eng::Size s = gear->getContentSize();
        // The axle is a fraction of the picture's size. Moving the anchor there from the middle
        // would shift the picture, so the position moves by the axle point less half the size; an
        // axle at 0.5, 0.5 would need no shift.
        const Point axle = Point(P028::kAxle[n - 1].x * s.width, P028::kAxle[n - 1].y * s.height);
        EXPECT_TRUE(gear->getPosition().fuzzyEquals(placeOf(game, n) + axle - Point(s.width / 2, s.height / 2), 0.01f)) << n;
    }
    h().wait(2.5);
    // 340 degrees in 5 seconds is 68 a second, hence 170 at half time.
    EXPECT_NEAR(game->getGear(1)->getRotation(), 170.f, 3.f);  // 340° in 5 s …
    h().wait(2.5);
    EXPECT_NEAR(game->getGear(1)->getRotation(), 340.f, 3.f);  // … then 20° in 0.5 s
    // Brings the total to 5.4 seconds of turning, just short of the 5.5 at which the finish may
    // start.
    h().wait(0.4);
    EXPECT_FALSE(game->getFinishStarted());
    ASSERT_TRUE(h().waitUntil([&] { return game->getFinishStarted(); }, 0.5));
    EXPECT_NEAR(h().now() - turning, P028::kCleanDelay, 0.03);
    for (int n = 1; n <= P028::kGears; ++n) EXPECT_NEAR(game->getGear(n)->getRotation(), 360.f, 0.01f) << n;
    h().wait(1.1);  // the celebration
    int particles = 0;
    // The comparison adds 1 for each child that is a particle system. A finish started twice would
    // show here as 2.
    for (eng::Node* child : game->getChildren()) particles += dynamic_cast<eng::ParticleSystem*>(child) != nullptr;
    EXPECT_EQ(particles, 1);
    ASSERT_TRUE(h().waitUntil([&] { return h().sceneName() == "Complete"; }, 4.5));
    // 5.5 seconds of turning, 1.0 until the celebration and 2.5 more until the scene changes make
    // 9.0.
    EXPECT_NEAR(h().now() - turning, 5.5 + 1.0 + 2.5, 0.1);
    // Leaves time for a second finish to show itself in the counts below, each of which must stay
    // at 1.
    h().wait(1.0);
    EXPECT_EQ(plays("Gear-2"), 1);
    EXPECT_EQ(plays("sound/dub/25_n_1.mp3") + plays("sound/dub/25_n_2.mp3"), 1);
    EXPECT_EQ(plays("treat_over"), 1);
    EXPECT_EQ(scenesNamed("Complete"), 1);
    // The index expected afterwards is 25, not the 28 with which the room was entered.
    EXPECT_EQ(g_clickSprite->getDiseaseIndex(), 25);
}

INSTANTIATE_TEST_SUITE_P(P028, SingleRoomBadAssets,
                         ::testing::Values(BadCase{"P028Layout", 7, 28, "disease/P028/P028.plist", nullptr, nullptr, "no layout disease/P028/P028.plist"},
                                   BadCase{"P028Gear", 7, 28, nullptr, "disease/P028/P028.plist", "error_003", "no gear error_003"},
                                   BadCase{"P028Rect", 7, 28, nullptr, "disease/P028/P028.plist", "Rect_004", "no rectangle Rect_004"}),
                         [](const ::testing::TestParamInfo<BadCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace hospital::test
