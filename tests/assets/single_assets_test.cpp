// The assets of the single-room games of rooms 8 to 10: every key each game names is present, and the
// geometry that lets the games be won: candy targets and cases apart, the ambulance's targets on the
// patient and within the paddle's reach.
#include <gtest/gtest.h>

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
