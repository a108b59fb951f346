// The five tools (P026) in room 5: their order, points and lines, a tool that treats only its own
// silhouette within its rectangle, and the empty hand after the fifth.
#include <gtest/gtest.h>

#include <string>

#include "src/toolkit/sprite/ZQSprite.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/game/minigames/P026.h"
#include "tests/game/single_room/SingleRoomFixture.h"

namespace hospital::test {
namespace {

// Silhouette k's middle, in layout points.
const Point kSilhouette[] = {{150, 520}, {430, 600}, {420, 450}, {160, 260}, {450, 250}};

// Each pass of the loop handles one tool from the hand to its silhouette. The passes depend on
// each other, because the hand only receives tool k + 1 once tool k has been placed.
TEST_F(SingleRoomTest, ToolsComeInTheirOrderAtTheirPointsAndTheFifthLeavesTheHandEmpty) {
    P026* game = play<P026>(5, 26);
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->getPointCollisionFlag());
    Hand* hand = game->getHandLayer();
    ASSERT_TRUE(hand);
    const char* pictures[] = {"disease/P026/007.png", "disease/P026/005.png", "disease/P026/003.png",
                              "disease/P026/006.png", "disease/P026/004.png"};
    const Point points[] = {{100, 10}, {0, 30}, {70, 100}, {100, 10}, {30, 90}};
    for (int k = 0; k < P026::kTools; ++k) {
        SCOPED_TRACE(k);
        // Fetched anew in each pass, since the hand holds a different tool after every placement.
        LayerExpand* tool = hand->getToolLayer();
        ASSERT_TRUE(tool);
        EXPECT_EQ(tool->getParent(), hand);
        EXPECT_EQ(tool->getTag(), P026::kToolTag);
        auto* picture = dynamic_cast<ZQSprite*>(tool->getChildByTag(LayerExpand::kPictureTag));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->getSpriteFileName(), pictures[k]);
        EXPECT_EQ(tool->getContentSize(), picture->getContentSize());
        EXPECT_TRUE(at(tool->getPosition(), points[k]));
        h().wait(1.3);  // the hand brings it

        // Sound counts run on through the whole test, so each pass compares with the count it
        // found at its start.
        const int pickups = plays("PickupTool");
        const Point from = centreOf(tool);
        const Point onSpot = world(game, kSilhouette[k]);
        down(from);
        EXPECT_EQ(plays("PickupTool"), pickups + 1);
        // Picking up takes the tool out of the hand's children. From here on its position is in
        // another node's space, which is why the final check converts through world space.
        ASSERT_NE(tool->getParent(), hand);
        moveHeld(from, onSpot, 20);
        // Keys count from 1 while k counts from 0, so k = 0 gives disease_001.
        auto* spot = dynamic_cast<SpriteDisease*>(game->getLayerPList()->getSubNodeByKey("disease_00" + std::to_string(k + 1)));
        ASSERT_EQ(spot->getDiseaseStatus(), DISEASE_STATUS_DONE);
        EXPECT_EQ(game->getToolsPlaced(), k + 1);
        if (k + 1 < P026::kTools) {
            // Checked while the finger is still down: the next tool is dealt when the treatment
            // happens, not when the finger lifts.
            EXPECT_NE(hand->getToolLayer(), tool) << "the next tool at once";
        }
        up(onSpot);
        // Read after the release, so the one further PlaceTool has to come during the 0.3 seconds
        // that follow, when the tool arrives.
        const int places = plays("PlaceTool");
        h().wait(0.3);
        EXPECT_EQ(plays("PlaceTool"), places + 1);
        const eng::Size size = spot->getContentSize();
        // The tool's position is its lower left corner and the silhouette's is its middle, hence
        // the half size taken off before the point goes from layout to world to game space.
        EXPECT_TRUE(tool->getPosition().fuzzyEquals(
            game->convertToNodeSpace(game->getLayerPList()->convertToWorldSpace(spot->getPosition() - Point(size.width / 2, size.height / 2))), 0.01f));
        EXPECT_EQ(plays("sound/dub/26_n_"), k + 1) << "a line on each arrival";
    }
    // The lines alternate, whichever came first.
    std::string order;
    // Builds one digit for each line played, in log order. A match at position 0 makes this a
    // prefix test, and the digit tells which of the two recordings it was.
    for (const auto& e : h().log().entries())
        if (e.type == "sound" && e.text.rfind("playEffect sound/dub/26_n_", 0) == 0)
            order += e.text.find("26_n_1") != std::string::npos ? '1' : '2';
    // Five arrivals give five digits. Both patterns are accepted because the first line may be
    // either one.
    EXPECT_TRUE(order == "12121" || order == "21212") << order;
    EXPECT_EQ(game->getNextTool(), P026::kTools);
    for (eng::Node* child : hand->getChildren()) EXPECT_FALSE(dynamic_cast<LayerExpand*>(child)) << "the hand stays empty";
    EXPECT_TRUE(game->getFinishStarted());
    EXPECT_EQ(plays("25_n_") + plays("33_p_"), 0) << "no praise";
    EXPECT_TRUE(h().waitUntil([&] { return h().sceneName() == "Complete"; }, 4.0));
}

// The tool is led along a path that avoids its own rectangle, since merely crossing it on the way
// would count as treatment and spoil the check.
TEST_F(SingleRoomTest, AToolTreatsOnlyItsOwnSilhouetteAndOnlyWithinItsRectangle) {
    P026* game = play<P026>(5, 26);
    ASSERT_TRUE(game);
    h().wait(1.3);
    LayerExpand* tool = game->getHandLayer()->getToolLayer();
    ASSERT_TRUE(tool);
    auto* first = dynamic_cast<SpriteDisease*>(game->getLayerPList()->getSubNodeByKey("disease_001"));
    auto* third = dynamic_cast<SpriteDisease*>(game->getLayerPList()->getSubNodeByKey("disease_003"));
    // Within this test the name hides the at() helper that compares two positions.
    const Point at = centreOf(tool);
    down(at);
    // The stethoscope (160 × 200) over the top strip of its silhouette (y 605 … 620), above Rect1,
    // brought there along the top.
    const Point above = world(game, Point(600, 605 + 100));
    // Held by its centre at y 705, a tool 200 high has its lower edge at 605, so it covers the
    // silhouette's top strip from 605 to 620 while staying above Rect1.
    const Point strip = world(game, Point(150, 605 + 100));
    moveHeld(at, above, 20);
    moveHeld(above, strip, 20);
    h().step(5);
    EXPECT_EQ(first->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
    // Over the hammer's silhouette: not its own.
    const Point wrong = world(game, kSilhouette[2]);
    // Moves sideways at the same height, y 705, before coming down at x 420. A straight line to
    // the third silhouette could pass through the first tool's own rectangle.
    moveHeld(strip, world(game, Point(420, 705)), 20);
    moveHeld(world(game, Point(420, 705)), wrong, 20);
    EXPECT_EQ(third->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
    EXPECT_EQ(game->getToolsPlaced(), 0);
    // The counter already stands at 1 because the first tool has been dealt. A wrongly accepted
    // treatment would have dealt another and made it 2.
    EXPECT_EQ(game->getNextTool(), 1);
    up(wrong);
    EXPECT_EQ(plays("PlaceTool"), 0);
}

// The third case removes the picture of the second tool. Its log line is expected although no tool
// is touched, so the pictures have to be looked for before their turn comes.
INSTANTIATE_TEST_SUITE_P(P026, SingleRoomBadAssets,
                         ::testing::Values(BadCase{"P026Layout", 5, 26, "disease/P026/P026.plist", nullptr, nullptr, "no layout disease/P026/P026.plist"},
                                   BadCase{"P026Rect", 5, 26, nullptr, "disease/P026/P026.plist", "Rect3", "no rectangle Rect3"},
                                   BadCase{"P026Tool", 5, 26, "disease/P026/005.png", nullptr, nullptr, "no tool picture disease/P026/005.png"}),
                         [](const ::testing::TestParamInfo<BadCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace hospital::test
