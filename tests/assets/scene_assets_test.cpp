// The assets of the lobby, its information dialog, the toolbar and the menu fixtures: every picture
// at its size, and the layouts' geometry the game's code relies on (slots, reception touch rectangles
// that do not overlap, the perch above the title sign, the wheel's axle, the helicopter on its pad).
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = HOSPITAL_ASSET_ROOT;

#define REQUIRE_TREE()                                                                                       \
    if (!fs::exists(kRoot / ".assetgen-files")) {                                                            \
        GTEST_SKIP() << "no generated tree in " << kRoot << " (build the 'assets' target first)";          \
    }

struct Size {
    int w = 0, h = 0;
};

Size pictureSize(const std::string& path)
{
    Size s;
    int n = 0;
    if (!stbi_info((kRoot / path).c_str(), &s.w, &s.h, &n)) {
        return {};
    }
    return s;
}

struct Point {
    double x = 0, y = 0;
};

// "{x,y}" as the layout reader takes it.
Point parsePoint(const std::string& text)
{
    Point p;
    EXPECT_EQ(std::sscanf(text.c_str(), "{%lf,%lf}", &p.x, &p.y), 2) << "bad point text '" << text << "'";
    return p;
}

// One child of a layout document, with the attributes these scenes use.
struct Child {
    std::string key;
    std::string filename;
    std::string indexType;  // plist element name of "index": "integer" when written as a number
    int index = -1;
    Point position;
    double scale = 1;
    double rotation = 0;
    bool hidden = false;
};

struct Layout {
    std::map<std::string, std::string> root;  // root scalars by key
    std::vector<Child> children;              // in document order
    bool has(const std::string& key) const
    {
        return std::any_of(children.begin(), children.end(), [&](const Child& c) { return c.key == key; });
    }
    // The child under key; a missing one fails the test and answers an empty child.
    const Child& get(const std::string& key) const
    {
        static const Child missing;
        for (const Child& c : children) {
            if (c.key == key) {
                return c;
            }
        }
        ADD_FAILURE() << "no child '" << key << "'";
        return missing;
    }
};

// Reads a layout document; fails the test when it is not one.
Layout readLayout(const std::string& path)
{
    Layout layout;
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file((kRoot / path).c_str())) << path << " is no XML document";
    pugi::xml_node dict = doc.child("plist").child("dict");
    EXPECT_TRUE(dict) << path << " has no root dictionary";
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        pugi::xml_node value = key.next_sibling();
        std::string name = key.text().get();
        if (name != "subSprite") {
            layout.root[name] = value.text().get();
            continue;
        }
        for (pugi::xml_node ck = value.child("key"); ck; ck = ck.next_sibling("key")) {
            Child child;
            child.key = ck.text().get();
            pugi::xml_node cd = ck.next_sibling();
            for (pugi::xml_node a = cd.child("key"); a; a = a.next_sibling("key")) {
                std::string attribute = a.text().get();
                pugi::xml_node v = a.next_sibling();
                std::string text = v.text().get();
                if (attribute == "filename") {
                    child.filename = text;
                } else if (attribute == "index") {
                    child.indexType = v.name();
                    child.index = std::stoi(text);
                } else if (attribute == "position") {
                    child.position = parsePoint(text);
                } else if (attribute == "scale") {
                    child.scale = std::stod(text);
                } else if (attribute == "rotation") {
                    child.rotation = std::stod(text);
                } else if (attribute == "visible") {
                    child.hidden = std::string(v.name()) == "false";
                }
            }
            layout.children.push_back(child);
        }
    }
    return layout;
}

// Every child has an explicit integer slot, the slots are 0 .. n-1, and each named picture exists.
void expectWellFormedSlots(const std::string& path, const Layout& layout)
{
    std::set<int> slots;
    for (const Child& c : layout.children) {
        SCOPED_TRACE(path + " " + c.key);
        EXPECT_EQ(c.indexType, "integer") << "every child needs an explicit index";
        slots.insert(c.index);
        if (!c.filename.empty()) {
            EXPECT_GT(pictureSize(c.filename).w, 0) << c.filename << " is missing";
        }
    }
    EXPECT_EQ(slots.size(), layout.children.size()) << path << ": two children share a slot";
    if (!slots.empty()) {
        EXPECT_EQ(*slots.begin(), 0);
        EXPECT_EQ(*slots.rbegin(), static_cast<int>(layout.children.size()) - 1);
    }
}

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
    bool overlaps(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

}  // namespace

TEST(SceneAssets, PicturesHaveTheirSizes)
{
    REQUIRE_TREE();
    struct Case {
        const char* path;
        int minW, minH, maxW, maxH;
    } cases[] = {
        // lobby building: floors wide enough for 20:9 screens, within common texture limits
        {"welcome/bg/street.png", 1708, 768, 2048, 768},
        {"welcome/bg/reception.png", 1708, 768, 2048, 768},
        {"welcome/bg/ward1.png", 1708, 768, 2048, 768},
        {"welcome/bg/ward2.png", 1708, 768, 2048, 768},
        {"welcome/bg/ward3.png", 1708, 768, 2048, 768},
        {"welcome/bg/roof.png", 1708, 768, 2048, 768},
        {"welcome/begin.png", 600, 300, 600, 300},
        {"welcome/nurse.png", 143, 414, 2048, 2048},
        {"welcome/floor/001.png", 826, 659, 2048, 2048},
        {"welcome/floor/002.png", 546, 567, 2048, 2048},
        {"welcome/floor/003.png", 946, 296, 2048, 2048},
        {"welcome/floor/004.png", 643, 585, 2048, 2048},
        {"welcome/clod.png", 100, 50, 600, 400},
        {"welcome/doorknob.png", 30, 38, 30, 38},
        // ambulance and helicopter
        {"welcome/car/001.png", 618, 337, 1024, 768},
        {"welcome/car/wheel.png", 221, 205, 221, 205},
        // ward patients: narrow enough to stay on screen at x 950
        {"model/small/001.png", 60, 120, 140, 300},
        {"model/small/002.png", 60, 120, 140, 300},
        {"model/small/003.png", 60, 120, 140, 300},
        {"model/small/004.png", 60, 120, 140, 300},
        {"model/small/005.png", 60, 120, 140, 300},
        // information dialog: scaled 1.3 it must fit 1024 x 768
        {"infoDialog/bg.png", 560, 420, 787, 590},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Size s = pictureSize(c.path);
        ASSERT_GT(s.w, 0) << "missing or not a PNG";
        EXPECT_GE(s.w, c.minW);
        EXPECT_GE(s.h, c.minH);
        EXPECT_LE(s.w, c.maxW);
        EXPECT_LE(s.h, c.maxH);
    }
    // Frame pairs swap every few hundredths of a second: both frames of a pair have one size.
    const char* pairs[][2] = {{"welcome/car/002.png", "welcome/car/003.png"},
                              {"welcome/airplane/light/001.png", "welcome/airplane/light/002.png"},
                              {"welcome/airplane/rotor/001.png", "welcome/airplane/rotor/002.png"},
                              {"welcome/airplane/rotor2/001.png", "welcome/airplane/rotor2/002.png"},
                              {"button/menu.png", "button/menu_opened.png"},
                              {"button/music_on.png", "button/music_off.png"}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair[0]);
        Size a = pictureSize(pair[0]), b = pictureSize(pair[1]);
        ASSERT_GT(a.w, 0);
        EXPECT_EQ(a.w, b.w);
        EXPECT_EQ(a.h, b.h);
    }
}

TEST(SceneAssets, BuildingHasItsFloorsSlotsAndKeys)
{
    REQUIRE_TREE();
    Layout building = readLayout("welcome/welcome.plist");
    EXPECT_EQ(building.root["contentSize"], "{1024,4608}");
    expectWellFormedSlots("welcome/welcome.plist", building);
    for (const Child& c : building.children) {
        EXPECT_LT(c.index, 100) << c.key << ": the ward patients go at z-order 100";
        EXPECT_EQ(c.key.find("disease"), std::string::npos) << c.key;
    }
    for (const char* key : {"begin", "nurse", "floor_001", "floor_002", "floor_003", "floor_004", "clod", "doorknob"}) {
        EXPECT_TRUE(building.has(key)) << "missing " << key;
    }
    // One floor picture centred on each 768-point band, bottom to top.
    const char* floors[] = {"welcome/bg/street.png", "welcome/bg/reception.png", "welcome/bg/ward1.png",
                            "welcome/bg/ward2.png", "welcome/bg/ward3.png", "welcome/bg/roof.png"};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(floors[k]);
        auto it = std::find_if(building.children.begin(), building.children.end(),
                               [&](const Child& c) { return c.filename == floors[k]; });
        ASSERT_NE(it, building.children.end());
        EXPECT_DOUBLE_EQ(it->position.x, 512);
        EXPECT_DOUBLE_EQ(it->position.y, 384 + 768 * k);
        EXPECT_FALSE(it->hidden);
    }
    // The sign waits hidden and upside down: the title's 180-degree spin ends upright.
    const Child& begin = building.get("begin");
    EXPECT_TRUE(begin.hidden);
    EXPECT_DOUBLE_EQ(begin.rotation, 180);
    EXPECT_FALSE(building.get("nurse").hidden);
    // The cloud starts out of sight left of a 20:9 screen, in the sky above the roof.
    const Child& clod = building.get("clod");
    Size cloud = pictureSize(clod.filename);
    EXPECT_LE(clod.position.x + cloud.w / 2.0 + (1708 - 1024) / 2.0, 0);
    EXPECT_GE(clod.position.y, 4608 - 768 / 2);
    EXPECT_LE(clod.position.y, 4608);
}

TEST(SceneAssets, ReceptionTouchRectanglesLieOnTheirPicturesAndDoNotOverlap)
{
    REQUIRE_TREE();
    Layout building = readLayout("welcome/welcome.plist");
    // Node-space touch rectangles the game gives the reception patients (from the lower-left, y up).
    struct Case {
        const char* key;
        Rect local;
    } cases[] = {{"floor_001", {323, 158, 503, 501}}, {"floor_002", {316, 375, 230, 192}},
                 {"floor_003", {864, 232, 82, 64}},   {"floor_004", {437, 299, 206, 286}},
                 {"nurse", {10, -2, 133, 416}}};
    std::vector<std::pair<std::string, Rect>> world;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const Child& child = building.get(c.key);
        Size s = pictureSize(child.filename);
        ASSERT_GT(s.w, 0);
        EXPECT_DOUBLE_EQ(child.scale, 1);
        EXPECT_DOUBLE_EQ(child.rotation, 0);
        if (std::string(c.key) != "nurse") {
            // the item is drawn inside its rectangle (the nurse's reaches 2 points below her feet)
            EXPECT_LE(c.local.x + c.local.w, s.w);
            EXPECT_LE(c.local.y + c.local.h, s.h);
        }
        Rect r{child.position.x - s.w / 2.0 + c.local.x, child.position.y - s.h / 2.0 + c.local.y, c.local.w,
               c.local.h};
        // inside the reception band of the 1024-wide frame, which every screen shows
        EXPECT_GE(r.x, 0);
        EXPECT_LE(r.x + r.w, 1024);
        EXPECT_GE(r.y, 768);
        EXPECT_LE(r.y + r.h, 1536);
        world.emplace_back(c.key, r);
    }
    for (size_t i = 0; i < world.size(); ++i) {
        for (size_t j = i + 1; j < world.size(); ++j) {
            EXPECT_FALSE(world[i].second.overlaps(world[j].second))
                << world[i].first << " and " << world[j].first << " would both start a game";
        }
    }
}

TEST(SceneAssets, TitlePerchHoldsTheBird)
{
    REQUIRE_TREE();
    Layout building = readLayout("welcome/welcome.plist");
    const Child& begin = building.get("begin");
    Size s = pictureSize(begin.filename);
    ASSERT_GT(s.w, 0);
    // On the reception floor (lobby layer at 0) building (x, y) shows at (x, y - 768) on a 1024 screen;
    // the title shows the sign at scale 0.5 and the bird's skeleton at (500, 500).
    double x = begin.position.x, y = begin.position.y - 768, w = s.w * 0.5, h = s.h * 0.5;
    Rect perch{x - w / 2, y + h / 2, 118, 75};
    EXPECT_TRUE(perch.x <= 500 && 500 <= perch.x + perch.w && perch.y <= 500 && 500 <= perch.y + perch.h)
        << "perch at (" << perch.x << ", " << perch.y << ")";
}

TEST(SceneAssets, AmbulanceParksAtTheDoorAndTurnsItsWheelsAboutTheirAxles)
{
    REQUIRE_TREE();
    Layout car = readLayout("welcome/car.plist");
    EXPECT_EQ(car.root["contentSize"], "{1024,768}");
    expectWellFormedSlots("welcome/car.plist", car);
    const Child& body = car.get("car");
    Size s = pictureSize(body.filename);
    ASSERT_GT(s.w, 0);
    EXPECT_NEAR(body.position.x - s.w / 2.0, 202, 10);
    EXPECT_NEAR(body.position.x + s.w / 2.0, 822, 10);
    EXPECT_EQ(car.get("light").filename, "welcome/car/002.png");
    for (const char* key : {"wheel1", "wheel2"}) {
        EXPECT_EQ(car.get(key).filename, "welcome/car/wheel.png") << key;
    }
    // The game turns the wheel about the anchor (0.47511312, 0.5121951): the tyre must be centred there.
    int w = 0, h = 0, n = 0;
    std::unique_ptr<unsigned char, decltype(&stbi_image_free)> pixels(
        stbi_load((kRoot / "welcome/car/wheel.png").c_str(), &w, &h, &n, 4), stbi_image_free);
    ASSERT_TRUE(pixels);
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (pixels.get()[4 * (y * w + x) + 3] > 200) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    double axleX = 0.47511312 * w, axleY = (1 - 0.5121951) * h;  // pixel rows count from the top
    EXPECT_NEAR((left + right + 1) / 2.0, axleX, 2);
    EXPECT_NEAR((top + bottom + 1) / 2.0, axleY, 2);
}

TEST(SceneAssets, HelicopterStandsOnTheRoofPad)
{
    REQUIRE_TREE();
    Layout plane = readLayout("welcome/airplane/airplane.plist");
    expectWellFormedSlots("welcome/airplane/airplane.plist", plane);
    // rotor1's place plays the "rotor2/" frames and rotor2's the "rotor/" frames.
    std::map<std::string, std::string> files{{"light", "welcome/airplane/light/001.png"},
                                             {"rotor1", "welcome/airplane/rotor2/001.png"},
                                             {"rotor2", "welcome/airplane/rotor/001.png"}};
    for (const auto& [key, file] : files) {
        EXPECT_EQ(plane.get(key).filename, file) << key;
    }
    double lowest = 0;
    for (const Child& c : plane.children) {
        Size s = pictureSize(c.filename);
        EXPECT_LE(c.position.y + s.h / 2.0, 0) << c.key << " reaches above local y 0";
        lowest = std::min(lowest, c.position.y - s.h / 2.0);
    }
    // Landed, local y shows at roof-screen 484 + y: the skids stand on the pad drawn around y 230.
    EXPECT_NEAR(484 + lowest, 240, 30);
}

TEST(SceneAssets, InformationDialogButtonsTakeSlotsZeroToThree)
{
    REQUIRE_TREE();
    Layout dialog = readLayout("infoDialog/dialog.plist");
    EXPECT_EQ(dialog.root["filename"], "infoDialog/bg.png");
    expectWellFormedSlots("infoDialog/dialog.plist", dialog);
    std::map<std::string, int> buttons{{"btnClose", 0}, {"btnLikeUs", 1}, {"btnContactUs", 2}, {"btnRateForUs", 3}};
    Size bg = pictureSize("infoDialog/bg.png");
    for (const Child& c : dialog.children) {
        SCOPED_TRACE(c.key);
        if (buttons.contains(c.key)) {
            EXPECT_EQ(c.index, buttons[c.key]);
            std::string twin = c.filename.substr(0, c.filename.size() - 4) + "_selected.png";
            EXPECT_FALSE(fs::exists(kRoot / twin)) << "the dialog's buttons have no pressed look";
        } else {
            EXPECT_GE(c.index, 4);
        }
        // on the background (the close button may stick out over its corner)
        EXPECT_GE(c.position.x, 0);
        EXPECT_LE(c.position.x, bg.w);
        EXPECT_GE(c.position.y, 0);
        EXPECT_LE(c.position.y, bg.h);
    }
    for (const auto& [key, slot] : buttons) {
        EXPECT_TRUE(dialog.has(key)) << "missing " << key;
    }
}

TEST(SceneAssets, MenuFixturesGoodAndBad)
{
    REQUIRE_TREE();
    pugi::xml_document good, broken, bare;
    ASSERT_TRUE(good.load_file((kRoot / "test/menu/menu.plist").c_str()));
    EXPECT_STREQ(good.child("plist").child("dict").child("key").text().get(), "menuItems");
    ASSERT_TRUE(fs::is_regular_file(kRoot / "test/menu/bad/malformed.plist"));
    EXPECT_FALSE(broken.load_file((kRoot / "test/menu/bad/malformed.plist").c_str())) << "must not parse";
    ASSERT_TRUE(bare.load_file((kRoot / "test/menu/nomenu.plist").c_str()));
    for (pugi::xml_node key = bare.child("plist").child("dict").child("key"); key; key = key.next_sibling("key")) {
        EXPECT_STRNE(key.text().get(), "menuItems");
    }
}

TEST(SceneAssets, EveryPictureALayoutNamesExists)
{
    REQUIRE_TREE();
    // A missing picture makes an empty sprite of size 0 x 0 that can never be tapped.
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kRoot)) {
        if (entry.path().extension() != ".plist") {
            continue;
        }
        pugi::xml_document doc;
        if (!doc.load_file(entry.path().c_str())) {
            continue;  // the broken fixture
        }
        for (pugi::xpath_node hit : doc.select_nodes("//key[text()='filename']")) {
            std::string file = hit.node().next_sibling().text().get();
            EXPECT_TRUE(fs::is_regular_file(kRoot / file)) << entry.path() << " names " << file;
            ++checked;
        }
    }
    EXPECT_GT(checked, 20);
}
