// The assets of the first six surgery games: every key each game names is in every layout, and the
// geometry that makes each game winnable with the same moves for every model (the layouts of a game
// differ only in body and face).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayoutReader.h"

using namespace asset_reader;

namespace {

// Every layout of a game: the five models, or for disease 4 the five models in each colour folder.
std::vector<std::string> layoutsOf(const std::string& folder)
{
    std::vector<std::string> files;
    for (const char* model : kModels) {
        files.push_back(folder + model + ".plist");
    }
    return files;
}

bool hasKey(const Layout& layout, const std::string& key) { return layout.find(key) != nullptr; }

int spotCount(const Layout& layout)
{
    int n = 0;
    for (const Child& c : layout.children) {
        n += c.key.find("disease") != std::string::npos;
    }
    return n;
}

}  // namespace

TEST(SurgeryAssets, EveryLayoutHoldsTheKeysItsGameNames)
{
    REQUIRE_TREE();
    struct Game {
        std::string folder;
        std::vector<std::string> keys, rects;
        int spots;  // -1: any number of at least one
    };
    const std::vector<Game> games = {
        {"disease/P001/", {"disease_001", "disease_002", "bandage", "expression"}, {}, 2},
        {"disease/P002/", {"disease_001", "disease_002", "disease_003", "bandage_001", "bandage_002", "bandage_003"},
         {"Rect_001", "Rect_002", "Rect_003"}, 3},
        {"disease/P003/", {"tool"}, {}, -1},
        {"disease/P004/red/", {"disease", "expression", "saliva"}, {"Rect"}, 1},
        {"disease/P004/yellow/", {"disease", "expression", "saliva"}, {"Rect"}, 1},
        {"disease/P004/blue/", {"disease", "expression", "saliva"}, {"Rect"}, 1},
        {"disease/P005/", {"disease_001", "expression"}, {"Rect"}, 1},
    };
    for (const Game& game : games) {
        for (const std::string& file : layoutsOf(game.folder)) {
            SCOPED_TRACE(file);
            Layout layout = readLayout(kRoot / file);
            ASSERT_FALSE(layout.children.empty());
            EXPECT_EQ(layout.root["contentSize"], "{1024,768}");
            for (const std::string& key : game.keys) {
                EXPECT_TRUE(hasKey(layout, key)) << key;
            }
            for (const std::string& key : game.rects) {
                EXPECT_EQ(layout.rects.count(key), 1u) << key;
            }
            if (game.spots >= 0) {
                EXPECT_EQ(spotCount(layout), game.spots);
            } else {
                EXPECT_GE(spotCount(layout), 1);
            }
            // a face, when there is one, from the shared family whose path holds exactly one face number
            if (const Child* face = layout.find("expression")) {
                EXPECT_EQ(face->filename.rfind("model/face/", 0), 0u) << face->filename;
            }
        }
    }
    Layout fleas = readLayout(kRoot / "disease/P006/P006.plist");
    EXPECT_EQ(fleas.root["contentSize"], "{1024,768}");
    EXPECT_GE(spotCount(fleas), 3);
}

// The five layouts of a game keep spots, rectangles and props at the same points, so one play fits all.
TEST(SurgeryAssets, ModelsShareTheGeometryOfTheirGame)
{
    REQUIRE_TREE();
    for (const char* folder : {"disease/P001/", "disease/P002/", "disease/P003/", "disease/P004/red/",
                               "disease/P004/yellow/", "disease/P004/blue/", "disease/P005/"}) {
        SCOPED_TRACE(folder);
        Layout first = readLayout(kRoot / (std::string(folder) + "boy.plist"));
        for (const std::string& file : layoutsOf(folder)) {
            Layout other = readLayout(kRoot / file);
            for (const Child& c : first.children) {
                if (c.key == "body" || c.key == "expression") continue;
                const Child* same = other.find(c.key);
                ASSERT_TRUE(same) << file << ": " << c.key;
                EXPECT_EQ(same->filename, c.filename) << file << ": " << c.key;
                EXPECT_EQ(same->x, c.x) << file << ": " << c.key;
                EXPECT_EQ(same->y, c.y) << file << ": " << c.key;
            }
            EXPECT_EQ(other.rects.size(), first.rects.size()) << file;
            for (const auto& [key, r] : first.rects) {
                const Rect& o = other.rects[key];
                EXPECT_TRUE(o.x == r.x && o.y == r.y && o.w == r.w && o.h == r.h) << file << ": " << key;
            }
        }
    }
}

TEST(SurgeryAssets, InjectionSpotsLieApartUnderThePlaster)
{
    REQUIRE_TREE();
    Layout layout = readLayout(kRoot / "disease/P001/boy.plist");
    ASSERT_TRUE(hasKey(layout, "disease_001") && hasKey(layout, "disease_002") && hasKey(layout, "bandage"));
    Rect target = layout.frame(*layout.find("disease_001"));
    Rect hole = layout.frame(*layout.find("disease_002"));
    Rect bandage = layout.frame(*layout.find("bandage"));
    EXPECT_GE(target.w, 40);
    EXPECT_GE(hole.w, 40);
    EXPECT_GE(hole.h, 40);
    // one probe can never be in both
    EXPECT_FALSE(target.overlaps(hole));
    EXPECT_TRUE(bandage.overlaps(target));
    EXPECT_TRUE(bandage.overlaps(hole));
    // the plaster lands on the bandage's lower-left: the same size covers it exactly
    EXPECT_EQ(pictureSize("disease/P002/001.png"), pictureSize(layout.find("bandage")->filename));
}

TEST(SurgeryAssets, EachPlasterRectangleMeetsOnlyItsCut)
{
    REQUIRE_TREE();
    Layout layout = readLayout(kRoot / "disease/P002/boy.plist");
    Rect cuts[3];
    for (int k = 0; k < 3; ++k) {
        std::string n = "00" + std::to_string(k + 1);
        const Child* cut = layout.find("disease_" + n);
        const Child* partner = layout.find("bandage_" + n);
        ASSERT_TRUE(cut && partner) << n;
        cuts[k] = layout.frame(*cut);
        // the partner is centred on its cut, so the plaster turned about its centre covers it
        EXPECT_EQ(partner->x, cut->x);
        EXPECT_EQ(partner->y, cut->y);
    }
    for (int k = 0; k < 3; ++k) {
        const Rect& rect = layout.rects["Rect_00" + std::to_string(k + 1)];
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(rect.overlaps(cuts[j]), j == k) << "Rect_00" << k + 1 << " and cut " << j + 1;
        }
    }
    for (const char* plaster : {"disease/P002/001.png", "disease/P002/002.png", "disease/P002/003.png"}) {
        Size s = pictureSize(plaster);
        EXPECT_GT(s.w, 0) << plaster;
        EXPECT_LE(s.h, 50) << plaster;
        // the plate puts them at x 80 of its 220
        EXPECT_LE(80 + s.w, 220) << plaster;
    }
}

TEST(SurgeryAssets, SplintersPliersAndTheHandsSplinter)
{
    REQUIRE_TREE();
    Layout layout = readLayout(kRoot / "disease/P003/boy.plist");
    std::vector<Rect> splinters;
    for (const Child& c : layout.children) {
        if (c.key.find("disease") == std::string::npos) continue;
        EXPECT_EQ(pictureSize(c.filename), (Size{40, 40})) << c.key;
        splinters.push_back(layout.frame(c));
    }
    for (size_t i = 0; i < splinters.size(); ++i) {
        for (size_t j = i + 1; j < splinters.size(); ++j) {
            EXPECT_FALSE(splinters[i].overlaps(splinters[j])) << i << " and " << j;
        }
    }
    const Child* pliers = layout.find("tool");
    ASSERT_TRUE(pliers);
    Size open = pictureSize(pliers->filename);
    EXPECT_GE(open.w, 280);
    EXPECT_LE(open.w, 320);
    EXPECT_EQ(pictureSize("disease/P003/pliers_close.png"), open);
    EXPECT_EQ(pliers->filename.find('_'), std::string::npos) << "the closed twin's suffix needs a plain name";
    // the jaws' tip, 133 left of the centre, is drawn
    Pixels pixels = readPixels(pliers->filename);
    ASSERT_GT(pixels.w, 0);
    EXPECT_GT(pixels.alpha(open.w / 2 - 133 + 2, open.h / 2 - 12), 0);
    EXPECT_GT(pictureSize("disease/P003/blizzard/002.png").w, 0);
}

TEST(SurgeryAssets, PillGamesMouthRectanglesMeetTheirSpots)
{
    REQUIRE_TREE();
    for (const char* colour : {"red", "yellow", "blue"}) {
        Layout layout = readLayout(kRoot / (std::string("disease/P004/") + colour + "/girl.plist"));
        ASSERT_TRUE(hasKey(layout, "disease")) << colour;
        EXPECT_NE(layout.find("disease")->filename.find(colour), std::string::npos) << colour;
        EXPECT_TRUE(layout.rects["Rect"].overlaps(layout.frame(*layout.find("disease")))) << colour;
    }
    for (const char* pill : {"disease/P004/001.png", "disease/P004/002.png", "disease/P004/003.png"}) {
        Size s = pictureSize(pill);
        EXPECT_GT(s.w, 0) << pill;
        EXPECT_LE(140 + s.w, 220) << pill;
    }
    Layout five = readLayout(kRoot / "disease/P005/dragon.plist");
    ASSERT_TRUE(hasKey(five, "disease_001"));
    const Rect& rect = five.rects["Rect"];
    // a point probe must be able to sit in both at once
    EXPECT_TRUE(five.frame(*five.find("disease_001")).contains(rect));
    Size pill = pictureSize("disease/P005/002.png");
    EXPECT_GT(pill.w, 0);
    EXPECT_LE(pill.w, 40);
    EXPECT_LE(pill.h, 70);
}

TEST(SurgeryAssets, FleasAndTheCleaner)
{
    REQUIRE_TREE();
    Layout layout = readLayout(kRoot / "disease/P006/P006.plist");
    for (const Child& c : layout.children) {
        if (c.key.find("disease") == std::string::npos) continue;
        EXPECT_EQ(pictureSize(c.filename), (Size{30, 30})) << c.key;
        EXPECT_TRUE((Rect{25, 25, 974, 718}.contains(layout.frame(c)))) << c.key << " jitters off the frame";
    }
    // the nozzle box (9, -2, 19, 37) at the cleaner's lower left is drawn
    Pixels cleaner = readPixels("disease/P006/003.png");
    ASSERT_GT(cleaner.w, 0);
    EXPECT_GT(cleaner.alpha(18, cleaner.h - 10), 0);
    EXPECT_LE(cleaner.w, 300);
}

TEST(SurgeryAssets, TheSyringeFitsItsFortyByTwoHundredTool)
{
    REQUIRE_TREE();
    Size liquid = pictureSize("disease/P012/004.png");
    Size plunger = pictureSize("disease/P012/005.png");
    Size barrel = pictureSize("disease/P012/006.png");
    ASSERT_GT(liquid.w, 0);
    ASSERT_GT(plunger.w, 0);
    ASSERT_GT(barrel.w, 0);
    // centred on x 20, within the tool's 40 points
    EXPECT_LE(liquid.w, 40);
    EXPECT_LE(plunger.w, 40);
    EXPECT_LE(barrel.w, 40);
    // the barrel centred at y 90 puts the needle's tip near y 145, under the probe after the turn
    EXPECT_NEAR(90 + barrel.h / 2.0, 145, 10);
    // the liquid hangs from y 90 inside the barrel, the plunger's stopper meets it
    EXPECT_LE(liquid.h, barrel.h / 2.0 + 5);
    EXPECT_LE(30 + plunger.h / 2.0, 90 - liquid.h + 20);
}

TEST(SurgeryAssets, SoundsAndVoiceLinesExist)
{
    REQUIRE_TREE();
    for (const char* effect : {"inject", "Band-aid", "catch_item", "blanket_off", "plier", "glass", "PickupPill",
                               "PlacePill", "eat", "swallow", "spit", "cleaner", "Flea"}) {
        EXPECT_TRUE(fs::exists(kRoot / (std::string("sound/disease/") + effect + ".mp3"))) << effect;
    }
    for (const char* line : {"1_n", "2_n", "3_n_b", "3_n_g", "3_p_b_1_r", "3_p_b_2_r", "3_p_g_1_r", "3_p_g_2_r", "4_n",
                             "4_p_b", "4_p_g", "5_n", "6_n"}) {
        EXPECT_TRUE(fs::exists(kRoot / (std::string("sound/dub/") + line + ".mp3"))) << line;
    }
    // the opening of disease 3 is the sexed line: a plain "3_n" would be chosen and stay silent
    EXPECT_FALSE(fs::exists(kRoot / "sound/dub/3_n.mp3"));
    for (const char* glow : {"red", "yellow", "blue"}) {
        EXPECT_TRUE(fs::exists(kRoot / (std::string("particles/") + glow + ".plist"))) << glow;
    }
}
