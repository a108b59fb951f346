// The assets of the medicine room's hand games and the microscope: every key each game names is in
// every model's layout, the geometry that makes them winnable with the same moves for every model, the
// lens's shape and the germs' places.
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

TEST(MedicineAssets, BloodSampleLayoutsHoldTheVein)
{
    REQUIRE_TREE();
    for (const char* picture : {"disease/P023/002.png", "disease/P023/003.png", "disease/P023/004.png"})
        EXPECT_GT(pictureSize(picture).w, 0) << picture;
    EXPECT_EQ(pictureSize("disease/P023/003.png"), (Size{20, 100}));
    for (const char* model : kModels) {
        const std::string file = std::string("disease/P023/") + model + ".plist";
        SCOPED_TRACE(file);
        Layout layout = readLayout(kRoot / file);
        int spots = 0;
        for (const Child& c : layout.children) spots += c.key.find("disease") != std::string::npos;
        EXPECT_EQ(spots, 1);
        const Child* vein = layout.find("disease_001");
        if (!vein) {
            ADD_FAILURE() << "no vein";
            continue;
        }
        // The tube settles with its foot 100 below the vein: still on screen.
        EXPECT_GT(vein->y - 100, 0);
    }
}

TEST(MedicineAssets, TheLensIsRoundOnTheSeamAndTheGermsLieApart)
{
    REQUIRE_TREE();
    const Size blood = pictureSize("disease/P023/006.png");
    EXPECT_GE(blood.w, 1707);
    EXPECT_GE(blood.h, 768);
    const Pixels left = readPixels("disease/P023/007.png");
    const Pixels right = readPixels("disease/P023/008.png");
    ASSERT_EQ(left.w, 1400);
    ASSERT_EQ(left.h, 1536);
    ASSERT_EQ(right.w, 1400);
    ASSERT_EQ(right.h, 1536);
    // Opaque inside, a softer rim, clear outside radius 180, on both halves.
    EXPECT_EQ(left.alpha(1399, 768), 255);
    EXPECT_EQ(right.alpha(0, 768), 255);
    EXPECT_EQ(left.alpha(1400 - 150, 768), 255);
    EXPECT_EQ(right.alpha(150, 768), 255);
    EXPECT_GT(left.alpha(1400 - 175, 768), 0);
    EXPECT_LT(left.alpha(1400 - 175, 768), 255);
    EXPECT_EQ(left.alpha(1400 - 190, 768), 0);
    EXPECT_EQ(right.alpha(190, 768), 0);
    EXPECT_EQ(left.alpha(1399, 768 - 190), 0);
    EXPECT_EQ(left.alpha(0, 0), 0);
    EXPECT_EQ(right.alpha(1399, 1535), 0);

    Layout germs = readLayout(kRoot / "disease/P023/worm/worm.plist");
    ASSERT_EQ(germs.children.size(), 5u);
    const Rect window{0, 0, 1024, 768};
    for (size_t i = 0; i < germs.children.size(); ++i) {
        const Child& g = germs.children[i];
        SCOPED_TRACE(g.key);
        EXPECT_NE(g.key.find("disease"), std::string::npos);
        const Rect r = germs.frame(g);
        EXPECT_GE(r.w, 40);
        EXPECT_GE(r.h, 40);
        EXPECT_TRUE(window.contains(r));
        // The 57 x 68 detector never covers two germs at once.
        for (size_t j = i + 1; j < germs.children.size(); ++j) {
            const Rect o = germs.frame(germs.children[j]);
            const Rect grown{r.x - 57, r.y - 68, r.w + 114, r.h + 136};
            EXPECT_FALSE(grown.overlaps(o)) << germs.children[j].key;
        }
    }
}
