// The assets of the treatment room, the mini-game frame, the completion scene and the breath-freshener
// game: pictures at their sizes, the x-ray frame's window, the face family the happy-face rule relies
// on, and the geometry that makes the spray game and the frame's fixture playable.
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LayoutReader.h"

using namespace asset_reader;

namespace {

// The game's text replacement: the first occurrence of `from` only.
std::string replaceFirst(std::string text, const std::string& from, const std::string& to)
{
    size_t at = text.find(from);
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The happy face: the first "001", then the first "003", then the first "004" become "002".
std::string happyFace(const std::string& path)
{
    return replaceFirst(replaceFirst(replaceFirst(path, "001", "002"), "003", "002"), "004", "002");
}

size_t occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

}  // namespace

TEST(TreatmentAssets, PicturesHaveTheirSizes)
{
    REQUIRE_TREE();
    struct Case {
        std::string path;
        int minW, minH, maxW, maxH;
    };
    std::vector<Case> cases = {
        // the hands: the nurse's tools sit up to 250 wide in it; the patients' hands share one canvas
        {"model/hand/nurse.png", 300, 300, 300, 300},
        {"disease/plate.png", 200, 200, 240, 240},
        // room backgrounds, shown at 1.25: they must cover 1366 x 768
        {"disease/bg/001.png", 1120, 640, 2048, 1024},
        {"disease/bg/002.png", 1120, 640, 2048, 1024},
        {"disease/bg/003.png", 1120, 640, 2048, 1024},
        {"disease/bg/005.png", 1120, 640, 2048, 1024},
        {"disease/P026/001.png", 1120, 640, 2048, 1024},
        {"disease/P029/bg.png", 1120, 640, 2048, 1024},
        // the x-ray: the frame's anchor 0.948768 is 963 of 1015
        {"disease/ray_bg.png", 1366, 768, 2048, 1024},
        {"disease/ray.png", 1015, 768, 1015, 768},
        {"disease/scan.png", 40, 640, 40, 640},
        // completion: the rays' anchor 0.5113288 is 835 of 1633
        {"complete/001.png", 1707, 768, 2048, 1024},
        {"complete/002.png", 1633, 1633, 1633, 1633},
        {"model/nurse_complete.png", 100, 200, 600, 700},
        // the breath freshener: the puffs' anchors are fractions of these sizes
        {"disease/P015/001.png", 61, 66, 61, 66},
        {"disease/P015/002.png", 61, 79, 61, 79},
        {"disease/P015/003.png", 61, 100, 61, 100},
        {"disease/P015/004.png", 60, 120, 150, 250},
        // the frame's fixture
        {"test/minigame/spot.png", 60, 60, 60, 60},
        {"test/minigame/tool.png", 40, 40, 250, 250},
        {"test/minigame/tool1.png", 30, 30, 100, 100},
        {"test/minigame/tool2.png", 30, 30, 100, 100},
        {"test/minigame/tool3.png", 30, 30, 100, 100},
    };
    for (int i = 0; i < 5; ++i) {
        char small[64];
        std::snprintf(small, sizeof small, "model/small/%03d_complete.png", i + 1);
        cases.push_back({small, 100, 200, 600, 700});
        cases.push_back({std::string("model/hand/") + kModels[i] + ".png", 256, 256, 256, 256});
        // a body at layout x 360 stays left of 700, clear of the hand
        cases.push_back({std::string("model/body/") + kModels[i] + ".png", 300, 600, 680, 768});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Size s = pictureSize(c.path);
        ASSERT_GT(s.w, 0) << "missing or not a PNG";
        EXPECT_GE(s.w, c.minW);
        EXPECT_GE(s.h, c.minH);
        EXPECT_LE(s.w, c.maxW);
        EXPECT_LE(s.h, c.maxH);
    }
}

// The mini-game is played through the frame: its window is clear, the frame around it is not.
TEST(TreatmentAssets, XrayFrameHasAClearWindow)
{
    REQUIRE_TREE();
    Pixels frame = readPixels("disease/ray.png");
    ASSERT_EQ(frame.w, 1015);
    // clear but for the view finder's thin corner marks
    int samples = 0, clear = 0;
    for (int y = 66; y < 695; y += 7) {
        for (int x = 53; x < 958; x += 7) {
            ++samples;
            clear += frame.alpha(x, y) == 0;
            bool inner = x > 110 && x < 900 && y > 120 && y < 640;
            ASSERT_TRUE(!inner || frame.alpha(x, y) == 0) << "window pixel (" << x << ", " << y << ") is not clear";
        }
    }
    EXPECT_GE(clear, samples * 98 / 100);
    for (auto [x, y] : {std::pair{20, 384}, {990, 384}, {507, 30}, {507, 740}}) {
        EXPECT_EQ(frame.alpha(x, y), 255) << "frame pixel (" << x << ", " << y << ")";
    }
    // the rays are see-through
    Pixels rays = readPixels("complete/002.png");
    ASSERT_GT(rays.w, 0);
    int most = 0;
    for (size_t i = 3; i < rays.rgba.size(); i += 4) {
        most = std::max<int>(most, rays.rgba[i]);
    }
    EXPECT_GT(most, 0);
    EXPECT_LT(most, 255);
}

// Every expression picture is in one family whose only face number is in the file name, so the
// happy-face rule and the mouth swaps land on a picture of the same model and size.
TEST(TreatmentAssets, FaceFamilySurvivesTheFaceRules)
{
    REQUIRE_TREE();
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        const std::string base = std::string("model/face/") + model + "_";
        Size size = pictureSize(base + "001.png");
        ASSERT_GT(size.w, 0) << base << "001.png is missing";
        for (const char* face : {"002", "003", "005"}) {
            EXPECT_EQ(pictureSize(base + face + ".png"), size) << base << face << ".png";
        }
        for (const char* face : {"001", "003", "005"}) {
            std::string path = base + face + ".png";
            for (const char* digits : {"001", "003", "004", "005"}) {
                EXPECT_EQ(occurrences(path, digits), std::string(face) == digits ? 1u : 0u) << path;
            }
        }
        // happy from every face that has a happy twin; the mouth swaps 001 -> 003 -> 005 -> 001
        EXPECT_EQ(happyFace(base + "001.png"), base + "002.png");
        EXPECT_EQ(happyFace(base + "003.png"), base + "002.png");
        EXPECT_EQ(replaceFirst(base + "001.png", "001", "003"), base + "003.png");
        EXPECT_EQ(replaceFirst(base + "003.png", "003", "005"), base + "005.png");
        EXPECT_EQ(replaceFirst(base + "005.png", "005", "001"), base + "001.png");
    }

    // the rule applied to the "expression" child of every generated layout
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kRoot)) {
        // Fixtures meant to be refused live in a "bad" folder; their own tests read them.
        if (entry.path().extension() != ".plist" || entry.path().string().find("/bad/") != std::string::npos) {
            continue;
        }
        // Fixtures meant to be refused live in a "bad" folder.
        if (entry.path().generic_string().find("/bad/") != std::string::npos) {
            continue;
        }
        Layout layout = readLayout(entry.path());
        const Child* face = layout.find("expression");
        if (!face) {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        Size size = pictureSize(face->filename);
        ASSERT_GT(size.w, 0) << face->filename << " is missing";
        std::string happy = happyFace(face->filename);
        EXPECT_NE(happy, face->filename) << "no face number in " << face->filename;
        EXPECT_EQ(pictureSize(happy), size) << happy << " is missing or of another size";
        ++checked;
    }
    EXPECT_GE(checked, 1) << "no layout with an \"expression\" child";
}

TEST(TreatmentAssets, BreathFreshenerIsPlayable)
{
    REQUIRE_TREE();
    Layout layout = readLayout(kRoot / "disease/P015/P015.plist");
    ASSERT_FALSE(layout.children.empty());
    EXPECT_EQ(layout.root["contentSize"], "{1024,768}");

    // the keys the game moves anchors on, in slot order, and nothing else holding their digits
    const char* spots[] = {"001", "002", "003"};
    std::vector<const Child*> puffs;
    for (const Child& c : layout.children) {
        bool digits = c.key.find("001") != std::string::npos || c.key.find("002") != std::string::npos ||
                      c.key.find("003") != std::string::npos;
        EXPECT_EQ(digits, c.key.find("disease") != std::string::npos) << c.key;
        if (digits) {
            puffs.push_back(&c);
        }
    }
    ASSERT_EQ(puffs.size(), 3u);

    // each puff's pivot touches the mouth, so it shrinks back into it
    const Child* mouth = layout.find("closeup");
    ASSERT_TRUE(mouth);
    Pixels mouthPixels = readPixels(mouth->filename);
    ASSERT_GT(mouthPixels.w, 0);
    Rect mouthFrame = layout.frame(*mouth);
    const double pivots[3][2] = {{10, 35}, {51, 38}, {52, 49}};
    std::vector<Rect> frames;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(puffs[i]->key);
        EXPECT_NE(puffs[i]->key.find(spots[i]), std::string::npos) << "spots out of slot order";
        Rect f = layout.frame(*puffs[i]);
        ASSERT_GT(f.w, 0) << puffs[i]->filename << " is missing";
        frames.push_back(f);
        double px = f.x + pivots[i][0] - mouthFrame.x;
        double py = mouthFrame.h - (f.y + pivots[i][1] - mouthFrame.y);  // picture rows count down
        ASSERT_TRUE(px >= 0 && py >= 0 && px < mouthPixels.w && py < mouthPixels.h) << "pivot off the mouth";
        EXPECT_EQ(mouthPixels.alpha(static_cast<int>(px), static_cast<int>(py)), 255) << "pivot off the mouth";
        EXPECT_TRUE((Rect{0, 0, 1024, 768}.contains(f))) << "puff off the 1024 x 768 frame";
    }
    // no 30 x 45 nozzle box meets two puffs
    for (int i = 0; i < 3; ++i) {
        for (int j = i + 1; j < 3; ++j) {
            const Rect& a = frames[i];
            const Rect& b = frames[j];
            double gapX = std::max(a.x, b.x) - std::min(a.x + a.w, b.x + b.w);
            double gapY = std::max(a.y, b.y) - std::min(a.y + a.h, b.y + b.h);
            EXPECT_TRUE(gapX >= 30 || gapY >= 45) << "puffs " << i + 1 << " and " << j + 1 << " too close";
        }
    }

    // the spray blows from its emitter (120, 184) over the collision box (70, 120, 30, 45) of the tool
    pugi::xml_document spray;
    ASSERT_TRUE(spray.load_file((kRoot / "particles/spray.plist").c_str()));
    std::map<std::string, double> p;
    for (pugi::xml_node key = spray.child("plist").child("dict").child("key"); key; key = key.next_sibling("key")) {
        p[key.text().get()] = key.next_sibling().text().as_double();
    }
    const double pi = std::acos(-1.0);
    double toBox = std::atan2(142.5 - 184, 85 - 120) * 180 / pi + 360;  // about 230 degrees
    EXPECT_LE(std::fabs(p["angle"] - toBox), p["angleVariance"]) << "the mist misses the collision box";
    EXPECT_GE(p["speed"] * p["particleLifespan"], std::hypot(85 - 120, 142.5 - 184));
    // the bottle fits its 250 x 250 tool at (100, 0)
    Size bottle = pictureSize("disease/P015/004.png");
    EXPECT_LE(100 + bottle.w, 250);
    EXPECT_LE(bottle.h, 250);
}

TEST(TreatmentAssets, FixtureLayoutHasSpotsAndACorrectRectangle)
{
    REQUIRE_TREE();
    Layout layout = readLayout(kRoot / "test/minigame/minigame.plist");
    ASSERT_FALSE(layout.children.empty());
    const Child* body = layout.find("body");
    ASSERT_TRUE(body);
    ASSERT_TRUE(layout.find("expression"));
    EXPECT_LE(layout.frame(*body).x + layout.frame(*body).w, 700) << "the body reaches under the hand";
    std::vector<Rect> spots;
    for (const char* key : {"disease_001", "disease_002", "disease_003"}) {
        const Child* spot = layout.find(key);
        ASSERT_TRUE(spot) << key;
        EXPECT_EQ(pictureSize(spot->filename), (Size{60, 60})) << key;
        spots.push_back(layout.frame(*spot));
    }
    ASSERT_EQ(layout.rects.count("Rect"), 1u);
    const Rect& correct = layout.rects["Rect"];
    // it overlaps the first spot only, and leaves part of it outside
    EXPECT_TRUE(correct.overlaps(spots[0]));
    EXPECT_FALSE(correct.contains(spots[0]));
    EXPECT_FALSE(correct.overlaps(spots[1]));
    EXPECT_FALSE(correct.overlaps(spots[2]));
    // the first two close enough for one wide tool, the third apart
    EXPECT_LE(spots[1].x - (spots[0].x + spots[0].w), 40);
    EXPECT_FALSE((Rect{spots[0].x - 40, spots[0].y - 40, 200, 140}.overlaps(spots[2])));
}

// The sounds the room, the frame, the completion and the spray game play, and none that would change
// which voice line is chosen.
TEST(TreatmentAssets, SoundsExist)
{
    REQUIRE_TREE();
    std::vector<std::string> sounds = {
        "sound/disease/x_ray_on.mp3", "sound/patient/x_ray.mp3", "sound/transition.mp3", "sound/button.mp3",
        "sound/disease/victory.mp3", "sound/disease/treat_over.mp3", "sound/disease/cough.mp3",
        "sound/disease/Breath_freshener.mp3", "sound/background2.mp3", "sound/dub/32_n.mp3",
        "sound/dub/15_n_b.mp3", "sound/dub/15_n_g.mp3"};
    for (const char* sex : {"b", "g"}) {
        for (const char* n : {"1", "2"}) {
            sounds.push_back(std::string("sound/dub/33_p_") + sex + "_" + n + "_r.mp3");
        }
    }
    const char* keys[] = {"boy", "girl", "vampire", "saucerman", "dragon"};
    for (const char* key : keys) {
        for (const char* kind : {"_haha", "_pain"}) {
            sounds.push_back(std::string("sound/patient/") + key + "/" + key + kind + ".mp3");
        }
    }
    for (const std::string& path : sounds) {
        EXPECT_TRUE(fs::is_regular_file(kRoot / path) && fs::file_size(kRoot / path) > 0) << path;
    }
    // an unsexed opening line would be chosen before "15_n_b" / "15_n_g" and is registered by no list
    EXPECT_FALSE(fs::exists(kRoot / "sound/dub/15_n.mp3"));
}
