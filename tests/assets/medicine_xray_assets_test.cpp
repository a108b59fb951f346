// The assets of the medicine room's games: every key each game names, everything inside the x-ray
// monitor's window (the games are played through it), and the geometry that makes each game winnable.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "LayoutReader.h"

using namespace asset_reader;

namespace {

// The monitor's clear window in the centred 1024 x 768 layout frame ("disease/ray.png", 1015 x 768,
// window pixels x 47..963, y 60..700, centred in the room).
const Rect kWindow{52, 68, 915, 640};

std::vector<const Child*> keysWith(const Layout& layout, const std::string& part)
{
    std::vector<const Child*> out;
    for (const Child& c : layout.children) {
        if (c.key.find(part) != std::string::npos) {
            out.push_back(&c);
        }
    }
    return out;
}

// Every picture exists and lies inside the window; the boxes of the named children lie apart.
void expectInWindowAndApart(const Layout& layout, const std::vector<const Child*>& apart)
{
    for (const Child& c : layout.children) {
        Rect f = layout.frame(c);
        EXPECT_GT(f.w, 0) << c.key << ": " << c.filename;
        EXPECT_TRUE(kWindow.contains(f)) << c.key;
    }
    for (size_t i = 0; i < apart.size(); ++i) {
        for (size_t k = i + 1; k < apart.size(); ++k) {
            EXPECT_FALSE(layout.frame(*apart[i]).overlaps(layout.frame(*apart[k]))) << apart[i]->key << " " << apart[k]->key;
        }
    }
}

}  // namespace

TEST(MedicineXrayAssets, ChestBonesLieApartInsideTheWindow)
{
    REQUIRE_TREE();
    Layout layout = readLayout(kRoot / "disease/P018/chest/P018.plist");
    EXPECT_EQ(layout.root["contentSize"], "{1024,768}");
    std::vector<const Child*> bones = keysWith(layout, "disease");
    EXPECT_EQ(bones.size(), 6u);
    expectInWindowAndApart(layout, bones);
}

TEST(MedicineXrayAssets, EveryBrainPieceCanReachItsPlaceAndNoOther)
{
    REQUIRE_TREE();
    Layout layout = readLayout(kRoot / "disease/P019/P019.plist");
    EXPECT_EQ(layout.root["contentSize"], "{1024,768}");
    // The game's drag box for a piece's centre.
    const Rect clamp{100, 128, 830, 519};
    std::vector<const Child*> pieces = keysWith(layout, "error");
    ASSERT_EQ(pieces.size(), 6u);
    expectInWindowAndApart(layout, pieces);
    for (const Child* piece : pieces) {
        SCOPED_TRACE(piece->key);
        const std::string n = piece->key.substr(5);
        const Child* place = layout.find("disease" + n);
        ASSERT_TRUE(place);
        ASSERT_EQ(layout.rects.count("Rect" + n), 1u);
        const Rect& rect = layout.rects["Rect" + n];
        // The piece starts inside the box and off its rectangle, and meets it on its place, whose
        // centre the box allows.
        EXPECT_TRUE(clamp.contains({piece->x, piece->y, 0, 0}));
        EXPECT_FALSE(layout.frame(*piece).overlaps(rect));
        EXPECT_TRUE(clamp.contains({place->x, place->y, 0, 0}));
        Child there = *piece;
        there.x = place->x;
        there.y = place->y;
        EXPECT_TRUE(layout.frame(there).overlaps(rect));
        // On any other place it does not fit.
        for (const Child* other : keysWith(layout, "disease")) {
            if (other == place) continue;
            there.x = other->x;
            there.y = other->y;
            EXPECT_FALSE(layout.frame(there).overlaps(rect)) << other->key;
        }
    }
}

TEST(MedicineXrayAssets, EveryLimbBoneHasItsPartnerAndAGoodPicture)
{
    REQUIRE_TREE();
    for (const char* file : {"disease/P021/P021_hand.plist", "disease/P021/P021_foot.plist"}) {
        SCOPED_TRACE(file);
        Layout layout = readLayout(kRoot / file);
        EXPECT_EQ(layout.root["contentSize"], "{1024,768}");
        std::vector<const Child*> bones = keysWith(layout, "disease");
        ASSERT_EQ(bones.size(), 4u);
        expectInWindowAndApart(layout, bones);
        int left = 0;
        for (const Child* bone : bones) {
            const bool up = bone->key.find("up") != std::string::npos;
            std::string partner = bone->key;
            partner.replace(partner.find(up ? "up" : "down"), up ? 2 : 4, up ? "down" : "up");
            const Child* other = layout.find(partner);
            ASSERT_TRUE(other) << bone->key;
            // Halves of one bone: the up half above, in line when both are straight.
            EXPECT_EQ(other->x, bone->x) << bone->key;
            EXPECT_EQ(up, bone->y > other->y) << bone->key;
            left += bone->key.find("Left") != std::string::npos;
        }
        EXPECT_EQ(left, 2);
        for (const char* good : {"goodLeft", "goodRight"}) {
            EXPECT_TRUE(layout.find(good)) << good;
        }
        // Each good picture covers its pair: left on the left-limb pair.
        const Child* goodLeft = layout.find("goodLeft");
        const Child* goodRight = layout.find("goodRight");
        ASSERT_TRUE(goodLeft && goodRight);
        for (const Child* bone : bones) {
            const Child* good = bone->key.find("Left") != std::string::npos ? goodLeft : goodRight;
            EXPECT_TRUE(layout.frame(*good).overlaps(layout.frame(*bone))) << bone->key;
        }
    }
}

namespace {

// One attribute of a layout child as written ("" when absent).
std::string childAttribute(const fs::path& file, const std::string& key, const std::string& name)
{
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str())) {
        return "";
    }
    pugi::xml_node dict = doc.child("plist").child("dict");
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        if (std::string(k.text().get()) != "subSprite") continue;
        for (pugi::xml_node ck = k.next_sibling().child("key"); ck; ck = ck.next_sibling("key")) {
            if (key != ck.text().get()) continue;
            for (pugi::xml_node a = ck.next_sibling().child("key"); a; a = a.next_sibling("key")) {
                if (name == a.text().get()) return a.next_sibling().text().get();
            }
        }
    }
    return "";
}

}  // namespace

TEST(MedicineXrayAssets, PillsAndTargetsLieOnTheVesselsOfTheMask)
{
    REQUIRE_TREE();
    const fs::path file = kRoot / "disease/P020/P020.plist";
    Layout layout = readLayout(file);
    EXPECT_EQ(layout.root["contentSize"], "{1024,768}");
    for (const char* key : {"002", "pill_left", "pill_middle", "pill_right", "disease_left", "disease_middle",
                            "disease_right"}) {
        EXPECT_TRUE(layout.find(key)) << key;
    }
    const Child* node = layout.find("002");
    ASSERT_TRUE(node);
    // The mask is the node's own picture, 616 x 710, opaque only on the vessels.
    EXPECT_EQ(node->filename, "disease/P020/002.png");
    EXPECT_EQ(pictureSize("disease/P020/002.png"), (Size{616, 710}));
    Pixels mask = readPixels("disease/P020/002.png");
    ASSERT_EQ(mask.w, 616);
    const double scale = std::stod(childAttribute(file, "002", "scale").empty() ? "1" : childAttribute(file, "002", "scale"));
    // The node on screen, inside the monitor's window.
    EXPECT_TRUE(kWindow.contains({node->x - 308 * scale, node->y - 355 * scale, 616 * scale, 710 * scale}));
    auto onPath = [&](double x, double y) {
        const int px = static_cast<int>(308 + (x - node->x) / scale);
        const int py = static_cast<int>(710 - (355 + (y - node->y) / scale));
        return px > 0 && px < 616 && py > 0 && py < 710 && mask.alpha(px, py) > 0;
    };
    int opaque = 0;
    for (int y = 0; y < 710; ++y) {
        for (int x = 0; x < 616; ++x) opaque += mask.alpha(x, y) > 0;
    }
    // Vessels, not the whole picture.
    EXPECT_GT(opaque, 616 * 710 / 20);
    EXPECT_LT(opaque, 616 * 710 / 3);
    for (const char* key : {"pill_left", "pill_middle", "pill_right", "disease_left", "disease_middle", "disease_right"}) {
        const Child* c = layout.find(key);
        ASSERT_TRUE(c) << key;
        EXPECT_TRUE(onPath(c->x, c->y)) << key;
        EXPECT_TRUE(kWindow.contains(layout.frame(*c))) << key;
    }
    // Vessels at least 40 points wide: across the middle of each branch.
    EXPECT_TRUE(onPath(512 - 20 * scale, 560) && onPath(512 + 20 * scale, 560));
}
