// The assets of the surgery games of diseases 7 to 12: every key each game names is in every layout,
// the five layouts of a game share their geometry, and the rules that keep each game winnable (which
// rectangle meets which spot, the salve area, swellings apart, the tools' working points).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LayoutReader.h"

using namespace asset_reader;

namespace {

// Every layout of the folder holds the keys and rectangles and that many spots (−1: at least two), and
// the five differ only in body and face. Returns the boy's layout.
Layout checkLayouts(const std::string& folder, const std::vector<std::string>& keys,
                    const std::vector<std::string>& rects, int spots)
{
    Layout first = readLayout(kRoot / (folder + "boy.plist"));
    for (const char* model : kModels) {
        const std::string file = folder + model + ".plist";
        SCOPED_TRACE(file);
        Layout layout = readLayout(kRoot / file);
        EXPECT_FALSE(layout.children.empty());
        EXPECT_EQ(layout.root["contentSize"], "{1024,768}");
        for (const std::string& key : keys) {
            EXPECT_TRUE(layout.find(key)) << key;
        }
        for (const std::string& key : rects) {
            EXPECT_EQ(layout.rects.count(key), 1u) << key;
        }
        int n = 0;
        for (const Child& c : layout.children) {
            n += c.key.find("disease") != std::string::npos;
            EXPECT_GT(pictureSize(c.filename).w, 0) << c.key << ": " << c.filename;
            if (c.key == "body" || c.key == "expression") continue;
            const Child* same = first.find(c.key);
            EXPECT_TRUE(same && same->filename == c.filename && same->x == c.x && same->y == c.y) << c.key;
        }
        if (spots >= 0) {
            EXPECT_EQ(n, spots);
        } else {
            EXPECT_GE(n, 2);
        }
        EXPECT_EQ(layout.rects.size(), first.rects.size());
        for (const auto& [key, r] : first.rects) {
            const Rect& o = layout.rects[key];
            EXPECT_TRUE(o.x == r.x && o.y == r.y && o.w == r.w && o.h == r.h) << key;
        }
    }
    return first;
}

inline std::vector<Rect> spotFrames(const Layout& layout)
{
    std::vector<Rect> frames;
    for (const Child& c : layout.children) {
        if (c.key.find("disease") != std::string::npos) {
            frames.push_back(layout.frame(c));
        }
    }
    return frames;
}

inline Rect frameOf(const Layout& layout, const std::string& key)
{
    const Child* c = layout.find(key);
    EXPECT_TRUE(c) << key;
    return c ? layout.frame(*c) : Rect{};
}

inline void expectFiles(const char* folder, const std::vector<const char*>& names)
{
    for (const char* name : names) {
        EXPECT_TRUE(fs::exists(kRoot / (std::string(folder) + name + ".mp3"))) << folder << name;
    }
}

}  // namespace

TEST(SurgeryRubAssets, P007SmudgesAndTheSwab)
{
    REQUIRE_TREE();
    Layout layout = checkLayouts("disease/P007/", {"disease_001", "disease_002", "disease_003", "expression"}, {}, 3);
    // smudges big enough to rub, apart from each other
    std::vector<Rect> mud = spotFrames(layout);
    for (size_t i = 0; i < mud.size(); ++i) {
        EXPECT_GE(mud[i].w, 60);
        EXPECT_GE(mud[i].h, 60);
        for (size_t j = i + 1; j < mud.size(); ++j) EXPECT_FALSE(mud[i].overlaps(mud[j])) << i << " and " << j;
    }
    // the swab's cotton tip at the left edge, 30 to 32 up (it serves disease 12 too)
    Pixels swab = readPixels("disease/P007/001.png");
    ASSERT_GT(swab.w, 0);
    EXPECT_GT(swab.alpha(1, swab.h - 31), 0);
    expectFiles("sound/disease/", {"swab"});
    expectFiles("sound/dub/", {"7_n_b", "7_n_g"});
}

TEST(SurgeryRubAssets, P010SpotsInsideTheSalveAreaAndTheTube)
{
    REQUIRE_TREE();
    Layout layout = checkLayouts("disease/P010/", {"disease_001", "expression"}, {}, -1);
    const Rect area{293, 163, 358, 298};
    for (const Rect& spot : spotFrames(layout)) {
        EXPECT_TRUE(area.contains(spot)) << spot.x << " " << spot.y;
    }
    // the tube: a plain name for its "_open" twin, the nozzle at the bottom centre, which the 120°
    // turn about the centre takes to (-20, 95)
    const Size tube = pictureSize("disease/P011/003.png");
    ASSERT_GT(tube.w, 0);
    EXPECT_EQ(pictureSize("disease/P011/003_open.png"), tube);
    Pixels open = readPixels("disease/P011/003_open.png");
    EXPECT_GT(open.alpha(tube.w / 2, tube.h - 2), 0);
    const double cosine = -0.5, sine = 0.8660254;
    const double down = -tube.h / 2.0;
    EXPECT_NEAR(tube.w / 2.0 + down * sine, -20, 1.5);
    EXPECT_NEAR(tube.h / 2.0 + down * cosine, 95, 1.5);
    EXPECT_GT(pictureSize("disease/P011/001.png").w, 0);
    expectFiles("sound/dub/", {"10_n_b", "10_n_g"});
}

TEST(SurgeryRubAssets, P011OneBigRash)
{
    REQUIRE_TREE();
    Layout layout = checkLayouts("disease/P011/", {"disease", "expression"}, {}, 1);
    const Rect rash = frameOf(layout, "disease");
    EXPECT_GE(rash.w, 120);
    EXPECT_GE(rash.h, 120);
    expectFiles("sound/dub/", {"11_n_b", "11_n_g"});
}

TEST(SurgeryRubAssets, P012TheHiddenMarkLiesClearOfTheCutAndItsRectangles)
{
    REQUIRE_TREE();
    Layout cut = checkLayouts("disease/P012/", {"disease_001", "disease_002", "gauze", "expression"},
                              {"Rect_001", "Rect_002"}, 2);
    const Rect wound = frameOf(cut, "disease_001");
    const Rect mark = frameOf(cut, "disease_002");
    // The hidden mark is a spot from the start: neither swab nor gauze may reach it, nor the needle
    // the wound. The point tools need their probe in both the spot and the rectangle.
    EXPECT_FALSE(mark.overlaps(wound));
    EXPECT_TRUE(wound.contains(cut.rects["Rect_001"]));
    EXPECT_FALSE(cut.rects["Rect_001"].overlaps(mark));
    EXPECT_TRUE(mark.contains(cut.rects["Rect_002"]));
    EXPECT_FALSE(cut.rects["Rect_002"].overlaps(wound));
    EXPECT_TRUE(frameOf(cut, "gauze").contains(wound));
    EXPECT_GT(pictureSize("disease/P012/001.png").w, 0);
    expectFiles("sound/disease/", {"swab", "Band-aid", "inject"});
    expectFiles("sound/dub/", {"12_n_b", "12_n_g"});
}

TEST(SurgeryRubAssets, P008EachRectangleMeetsOneSpotAndTheThermometerLeaves)
{
    REQUIRE_TREE();
    Layout fever = checkLayouts("disease/P008/",
                                {"disease_001", "disease_002", "iceBag_001", "arrowhead", "thermometer", "expression"},
                                {"Rect1", "Rect2"}, 2);
    const Rect forehead = frameOf(fever, "disease_001");
    const Rect mouth = frameOf(fever, "disease_002");
    EXPECT_TRUE(fever.rects["Rect1"].overlaps(forehead));
    EXPECT_FALSE(fever.rects["Rect1"].overlaps(mouth));
    EXPECT_TRUE(fever.rects["Rect2"].overlaps(mouth));
    EXPECT_FALSE(fever.rects["Rect2"].overlaps(forehead));
    // the bag lands on its outline, which is its size
    EXPECT_EQ(pictureSize("disease/P008/001.png"), pictureSize(fever.find("iceBag_001")->filename));
    EXPECT_GT(pictureSize("disease/P008/003.png").w, 0);
    // 900 down takes the thermometer off screen
    const Rect thermometer = frameOf(fever, "thermometer");
    EXPECT_LT(thermometer.y + thermometer.h - 900, 0);
    expectFiles("sound/disease/", {"PlaceTool", "Thermometer", "swallow"});
    expectFiles("sound/dub/", {"8_p_b_1_r", "8_p_b_2_r", "8_p_g_1_r", "8_p_g_2_r"});
    // disease 8 opens with its "_p" line only: a plain opening line would be chosen too
    EXPECT_FALSE(fs::exists(kRoot / "sound/dub/8_n.mp3"));
    EXPECT_FALSE(fs::exists(kRoot / "sound/dub/8_n_b.mp3"));
}

TEST(SurgeryRubAssets, P009SwellingsLieFartherApartThanTheIce)
{
    REQUIRE_TREE();
    Layout layout = checkLayouts("disease/P009/", {"disease_001", "disease_002", "disease_003", "expression"}, {}, 3);
    const Size ice = pictureSize("disease/P009/ice.png");
    ASSERT_GT(ice.w, 0);
    std::vector<Rect> swellings = spotFrames(layout);
    for (size_t i = 0; i < swellings.size(); ++i) {
        for (size_t j = i + 1; j < swellings.size(); ++j) {
            const Rect& a = swellings[i];
            const Rect& b = swellings[j];
            const double gapX = std::max(b.x - (a.x + a.w), a.x - (b.x + b.w));
            const double gapY = std::max(b.y - (a.y + a.h), a.y - (b.y + b.h));
            EXPECT_TRUE(gapX > ice.w || gapY > ice.h) << i << " and " << j;
        }
    }
    expectFiles("sound/disease/", {"catch_item"});
    expectFiles("sound/dub/", {"9_n_b", "9_n_g"});
}
