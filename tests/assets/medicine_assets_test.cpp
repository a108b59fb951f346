// The assets of the medicine room's hand games: every key each game names is in every model's layout,
// and the geometry that makes them winnable with the same moves for every model.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <string>

#include "LayoutReader.h"

using namespace asset_reader;

TEST(MedicineAssets, BloodPressureLayoutsHoldTheCuffTheGaugeAndTheBulb)
{
    REQUIRE_TREE();
    const Size bulb = pictureSize("disease/P024/gasbag.png");
    EXPECT_GE(bulb.w, 160);
    EXPECT_GE(bulb.h, 84);
    // The pressed twin swaps in place.
    EXPECT_EQ(pictureSize("disease/P024/gasbag_press.png"), bulb);
    EXPECT_GT(pictureSize("disease/P024/001.png").w, 0);
    for (const char* model : kModels) {
        const std::string file = std::string("disease/P024/") + model + ".plist";
        SCOPED_TRACE(file);
        Layout layout = readLayout(kRoot / file);
        int spots = 0;
        for (const Child& c : layout.children) spots += c.key.find("disease") != std::string::npos;
        EXPECT_EQ(spots, 1);
        const Child* spot = layout.find("disease_001");
        const Child* line = layout.find("line");
        const Child* bag = layout.find("gasbag");
        if (!spot || !line || !bag || !layout.find("red") || !layout.rects.count("Rect")) {
            ADD_FAILURE() << "a key the game names is missing";
            continue;
        }
        const Rect arm = layout.frame(*spot);
        EXPECT_TRUE(arm.overlaps(layout.rects["Rect"]));
        // The wrapped cuff covers the arm's spot.
        EXPECT_TRUE(layout.frame(*line).overlaps(arm));
        // The bulb's base name has no "_" and no "press": the swap adds and strips the suffix.
        const std::string base = bag->filename.substr(bag->filename.rfind('/') + 1);
        EXPECT_EQ(base.find('_'), std::string::npos);
        EXPECT_EQ(base.find("press"), std::string::npos);
        // The bulb stays clear of the nurse's hand while it offers the cuff (x from 739, y up to 559).
        const Rect bulbFrame = layout.frame(*bag);
        EXPECT_TRUE(bulbFrame.x + 86 < 739 || bulbFrame.y > 559);
    }
}
