// The assets of the single-room games of rooms 8 to 10: every key each game names is present, and the
// geometry that lets the games be won: candy targets and cases apart, the ambulance's targets on the
// patient and within the paddle's reach.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "LayoutReader.h"

using namespace asset_reader;

TEST(SingleRoomAssets, TheCandyRoomHasFivePatientsWithLaughsAndTargetsApart)
{
    REQUIRE_TREE();
    Layout layout = readLayout(kRoot / "disease/P029/P029.plist");
    ASSERT_FALSE(layout.children.empty());
    EXPECT_EQ(layout.root["contentSize"], "{1024,768}");
    ASSERT_TRUE(layout.find("candy"));
    std::vector<Rect> targets;
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        const Child* patient = layout.find(std::string("model_") + model);
        ASSERT_TRUE(patient);
        const std::string picture = "disease/P029/" + std::string(model) + ".png";
        EXPECT_EQ(patient->filename, picture);
        // the laughing twin of the same size, found by the "_" suffix rule
        EXPECT_EQ(pictureSize("disease/P029/" + std::string(model) + "_laugh.png"), pictureSize(picture));
        ASSERT_EQ(layout.rects.count(std::string("Rect_") + model), 1u);
        const Rect target = layout.rects[std::string("Rect_") + model];
        EXPECT_TRUE(layout.frame(*patient).overlaps(target));
        for (const Rect& other : targets) EXPECT_FALSE(other.overlaps(target));
        targets.push_back(target);
    }
    // the candy waits clear of every target, so picking it up never counts as a drop on a patient
    const Rect candy = layout.frame(*layout.find("candy"));
    for (const Rect& target : targets) EXPECT_FALSE(candy.overlaps(target));
    for (int c = 1; c <= 5; ++c) {
        EXPECT_GT(pictureSize("disease/P029/00" + std::to_string(c) + ".png").w, 0) << c;
    }
    // the bubble holds a candy
    const Size bubble = pictureSize("disease/P029/009.png");
    const Size sweet = pictureSize("disease/P029/001.png");
    EXPECT_GE(bubble.w, sweet.w);
    EXPECT_GE(bubble.h, sweet.h);
}

TEST(SingleRoomAssets, TheNursesFanOfCasesLeavesTheRightFreeForTheHands)
{
    REQUIRE_TREE();
    Layout layout = readLayout(kRoot / "disease/P030/P030.plist");
    ASSERT_FALSE(layout.children.empty());
    EXPECT_EQ(layout.root["contentSize"], "{1024,768}");
    ASSERT_TRUE(layout.find("hand"));
    const double rotations[] = {-10, 30, 70, 110, 150};
    std::vector<std::pair<double, double>> pivots;
    for (int n = 1; n <= 5; ++n) {
        const std::string name = kModels[n - 1];
        SCOPED_TRACE(name);
        const Child* bag = layout.find("disease_00" + std::to_string(n) + "_" + name);
        ASSERT_TRUE(bag);
        const Size size = pictureSize(bag->filename);
        ASSERT_GT(size.w, 0);
        // the game turns each case about its bottom centre; every corner stays left of where hands come
        const double a = rotations[n - 1] * 3.14159265358979 / 180.0;
        const double px = bag->x, py = bag->y - size.h / 2.0;
        for (double dx : {-size.w / 2.0, size.w / 2.0}) {
            for (double dy : {0.0, static_cast<double>(size.h)}) {
                const double x = px + dx * std::cos(a) + dy * std::sin(a);
                const double y = py - dx * std::sin(a) + dy * std::cos(a);
                EXPECT_LT(x, 1024 - 256) << "a corner in the hand's way";
                EXPECT_GT(y, 0);
                EXPECT_LT(y, 768);
            }
        }
        // neighbours a case's width apart at their bottoms, so a touch never lands on two
        for (const auto& [x, y] : pivots) EXPECT_GE(std::hypot(px - x, py - y), size.w);
        pivots.emplace_back(px, py);
        // the hand of this patient on the shared canvas
        EXPECT_EQ(pictureSize("model/hand/" + name + ".png"), (Size{256, 256}));
    }
}
