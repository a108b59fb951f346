// The assets of the single-room games: the tablets (disease 25), the five tools (26) and the gears (28).
// Every key each game names is there, and the geometry that makes each winnable: bowls that take a
// slid tablet, silhouette rectangles that meet only their own silhouette, tools that show whole in the
// nurse's hand, gears of the sizes their tables are measured for, each off its peg at the start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayoutReader.h"

using namespace asset_reader;

namespace {

bool holds(const std::string& key, const char* part) { return key.find(part) != std::string::npos; }

// The sounds and lines these games play.
TEST(SingleRoomAssets, SoundsExist)
{
    REQUIRE_TREE();
    for (const char* sound : {"sound/disease/PickupPill.mp3", "sound/disease/PlacePill.mp3", "sound/disease/pill.mp3",
                              "sound/disease/PickupTool.mp3", "sound/disease/PlaceTool.mp3", "sound/disease/Gear-1.mp3",
                              "sound/disease/Gear-2.mp3", "sound/dub/25_n_1.mp3", "sound/dub/25_n_2.mp3",
                              "sound/dub/26_n_1.mp3", "sound/dub/26_n_2.mp3", "sound/dub/28_n.mp3", "sound/dub/32_n.mp3"}) {
        EXPECT_TRUE(fs::exists(kRoot / sound)) << sound;
    }
    // An opening line for 25 or 26 would be spoken: these games have none.
    for (const char* none : {"sound/dub/25_n.mp3", "sound/dub/25_n_b.mp3", "sound/dub/26_n.mp3", "sound/dub/26_n_b.mp3"}) {
        EXPECT_FALSE(fs::exists(kRoot / none)) << none;
    }
}

TEST(SingleRoomAssets, TabletsCanBeSortedIntoTheirBowls)
{
    REQUIRE_TREE();
    Layout layout = readLayout(kRoot / "disease/P025/P025.plist");
    ASSERT_FALSE(layout.children.empty());
    EXPECT_EQ(layout.root["contentSize"], "{1024,768}");
    ASSERT_TRUE(layout.find("dish"));
    const char* colours[] = {"blue", "red", "yellow", "green"};
    for (const char* colour : colours) {
        SCOPED_TRACE(colour);
        const std::string key = std::string("Rect_") + colour;
        ASSERT_EQ(layout.rects.count(key), 1u);
        const Rect& bowl = layout.rects[key];
        // a tablet put at the top centre slides 100 down and stays inside
        EXPECT_GE(bowl.h, 100);
        int tablets = 0;
        for (const Child& c : layout.children) {
            if (!holds(c.key, colour)) {
                continue;
            }
            ++tablets;
            Rect f = layout.frame(c);
            ASSERT_GT(f.w, 0) << c.filename << " is missing";
            EXPECT_FALSE(bowl.overlaps(f)) << c.key << " starts in its bowl";
            Rect slid{bowl.x + bowl.w / 2 - f.w / 2, bowl.y + bowl.h - 100 - f.h / 2, f.w, f.h};
            EXPECT_TRUE(bowl.contains(slid)) << c.key << " would slide out of its bowl";
            EXPECT_TRUE((Rect{0, 0, 1024, 768}.contains(f))) << c.key;
        }
        EXPECT_EQ(tablets, 2);
    }
    // only the tablets hold a colour word, and they are spots
    for (const Child& c : layout.children) {
        bool coloured = false;
        for (const char* colour : colours) {
            coloured = coloured || holds(c.key, colour);
        }
        EXPECT_EQ(coloured, holds(c.key, "disease")) << c.key;
        EXPECT_GT(pictureSize(c.filename).w, 0) << c.filename;
    }
}

TEST(SingleRoomAssets, EachToolMeetsOnlyItsOwnSilhouetteAndShowsWholeInTheHand)
{
    REQUIRE_TREE();
    Layout layout = readLayout(kRoot / "disease/P026/P026.plist");
    ASSERT_FALSE(layout.children.empty());
    EXPECT_EQ(layout.root["contentSize"], "{1024,768}");
    struct Tool {
        const char* picture;
        double px, py;
    };
    const Tool tools[] = {{"disease/P026/007.png", 100, 10}, {"disease/P026/005.png", 0, 30},
                          {"disease/P026/003.png", 70, 100}, {"disease/P026/006.png", 100, 10},
                          {"disease/P026/004.png", 30, 90}};
    std::vector<Rect> spots;
    for (const Child& c : layout.children) {
        if (holds(c.key, "disease")) {
            spots.push_back(layout.frame(c));
        }
    }
    ASSERT_EQ(spots.size(), 5u);
    Size hand = pictureSize("model/hand/nurse.png");
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k + 1);
        const Child* spot = layout.find("disease_00" + std::to_string(k + 1));
        ASSERT_TRUE(spot);
        const std::string rectKey = "Rect" + std::to_string(k + 1);
        ASSERT_EQ(layout.rects.count(rectKey), 1u);
        const Rect& correct = layout.rects[rectKey];
        for (int j = 0; j < 5; ++j) {
            EXPECT_EQ(correct.overlaps(layout.frame(*layout.find("disease_00" + std::to_string(j + 1)))), j == k)
                << rectKey << " and silhouette " << j + 1;
        }
        Size tool = pictureSize(tools[k].picture);
        ASSERT_GT(tool.w, 0) << tools[k].picture;
        EXPECT_EQ(tool, pictureSize(spot->filename)) << "the tool is its silhouette's size";
        // whole in the hand offered at (W + 15, 259): x px … px + w of a w-wide hand, 15 of it off screen
        EXPECT_LE(tools[k].px + tool.w, hand.w - 15);
        EXPECT_LE(259 + tools[k].py + tool.h, 768);
        // the board stays left of the hand on a 1024-wide screen
        EXPECT_LE(layout.frame(*spot).x + layout.frame(*spot).w, 1024 + 15 - hand.w);
    }
}

TEST(SingleRoomAssets, GearsHaveTheirMeasuredSizesAndStartOffTheirPegs)
{
    REQUIRE_TREE();
    Layout layout = readLayout(kRoot / "disease/P028/P028.plist");
    ASSERT_FALSE(layout.children.empty());
    EXPECT_EQ(layout.root["contentSize"], "{1024,768}");
    const Size sizes[] = {{231, 229}, {150, 152}, {209, 210}, {117, 118}, {150, 152}};
    const double axles[5][2] = {{0.4891775, 0.51965064}, {0.47666666, 0.53289473}, {0.4784689, 0.5095238},
                                {0.45299146, 0.55932206}, {0.46666667, 0.53289473}};
    const Rect boxes[] = {{103, 107, 20, 23}, {61, 71, 20, 23}, {92, 98, 20, 23}, {45, 52, 20, 23}, {62, 71, 20, 23}};
    int spots = 0;
    for (const Child& c : layout.children) {
        spots += holds(c.key, "disease");
        EXPECT_GT(pictureSize(c.filename).w, 0) << c.filename;
    }
    EXPECT_EQ(spots, 5);
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        const std::string suffix = "_00" + std::to_string(n);
        const Child* gear = layout.find("error" + suffix);
        const Child* place = layout.find("disease" + suffix);
        ASSERT_TRUE(gear && place);
        ASSERT_EQ(layout.rects.count("Rect" + suffix), 1u);
        const Rect& peg = layout.rects["Rect" + suffix];
        EXPECT_GE(peg.w, 60);
        EXPECT_GE(peg.h, 60);
        EXPECT_EQ(pictureSize(gear->filename), sizes[n - 1]);
        EXPECT_EQ(pictureSize(place->filename), sizes[n - 1]);
        const Size s = sizes[n - 1];
        // the axle box of a gear on its place (centred there) lies on the peg's rectangle
        const Rect& box = boxes[n - 1];
        Rect fitted{place->x - s.w / 2.0 + box.x, place->y - s.h / 2.0 + box.y, box.w, box.h};
        EXPECT_TRUE(peg.contains(fitted));
        double ax = place->x - s.w / 2.0 + axles[n - 1][0] * s.w, ay = place->y - s.h / 2.0 + axles[n - 1][1] * s.h;
        EXPECT_TRUE((peg.contains(Rect{ax, ay, 0, 0}))) << "the peg's rectangle is round the axle";
        // loose on the floor, away from the peg
        EXPECT_DOUBLE_EQ(gear->y, s.h / 2.0) << "lying on the floor";
        Rect loose{gear->x - s.w / 2.0 + box.x, gear->y - s.h / 2.0 + box.y, box.w, box.h};
        EXPECT_FALSE(peg.overlaps(loose));
        EXPECT_TRUE((Rect{0, 0, 1024, 768}.contains(layout.frame(*gear))));
    }
    const Child* floor = layout.find("floor");
    ASSERT_TRUE(floor);
    EXPECT_LE(layout.frame(*floor).y, 0) << "the floor lies along the bottom edge";
}

}  // namespace
