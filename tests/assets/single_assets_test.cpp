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
    const Child* candyChild = layout.find("candy");
    ASSERT_TRUE(candyChild);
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
    const Rect candy = layout.frame(*candyChild);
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

TEST(SingleRoomAssets, TheAmbulanceTargetsLieOnThePatientWithinThePaddlesReach)
{
    REQUIRE_TREE();
    // the paddle's anchor fractions and the cable's probe box, as the game uses them
    const double ax = 0.09558824, ay = 0.6978998;
    const Rect probe{103, 356, 77, 153};
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        Layout layout = readLayout(kRoot / ("disease/P031/" + std::string(model) + ".plist"));
        ASSERT_FALSE(layout.children.empty());
        EXPECT_EQ(layout.root["contentSize"], "{1024,768}");
        for (const char* key : {"model", "expression", "machine", "line", "oxygen"}) {
            EXPECT_TRUE(layout.find(key)) << key;
        }
        ASSERT_EQ(layout.rects.count("Rect_line"), 1u);
        ASSERT_EQ(layout.rects.count("Rect_oxygen"), 1u);
        const Child* body = layout.find("model");
        ASSERT_TRUE(body);
        EXPECT_EQ(body->filename, "disease/P031/" + std::string(model) + ".png");
        const Size size = pictureSize(body->filename);
        const Rect picture{0, 0, static_cast<double>(size.w), static_cast<double>(size.h)};
        // both targets in the model picture's own space, on it
        const Rect chest = layout.rects["Rect_line"];
        EXPECT_TRUE(picture.contains(chest));
        EXPECT_TRUE(picture.contains(layout.rects["Rect_oxygen"]));
        const Child* face = layout.find("expression");
        const Child* line = layout.find("line");
        const Child* machine = layout.find("machine");
        ASSERT_TRUE(face && line && machine);
        EXPECT_EQ(face->filename, "model/face/" + std::string(model) + "_001.png");
        // the chest after the -90 degree turn at (798, 413): some anchor position of the paddle inside
        // its clamp puts the probe box on it
        const double cx = 798 - (chest.y + chest.h / 2 - size.h / 2.0);
        const double cy = 413 + (chest.x + chest.w / 2 - size.w / 2.0);
        const Size paddle = pictureSize(line->filename);
        const double px = cx - (probe.x + probe.w / 2 - ax * paddle.w);
        const double py = cy - (probe.y + probe.h / 2 - ay * paddle.h);
        EXPECT_GE(px, 100);
        EXPECT_LE(px, 1100);
        EXPECT_GE(py, 100);
        EXPECT_LE(py, 868);
        // the probe box lies on the cable picture, and the paddle frames share its canvas
        EXPECT_LE(probe.x + probe.w, paddle.w);
        EXPECT_LE(probe.y + probe.h, paddle.h);
        for (const char* frame : {"002", "003", "004", "004_light"}) {
            EXPECT_EQ(pictureSize("disease/P031/" + std::string(frame) + ".png"), paddle) << frame;
        }
        EXPECT_EQ(machine->filename, "disease/P031/002.png");
    }
}
