// The assets of the ear, nose and throat games 13, 14, 16 and 17: every key each game names, the masks
// the size of their nodes with the pieces, starts and exits on their paths, and the geometry the scripts
// rely on being the same for every model and every look.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayoutReader.h"

using namespace asset_reader;

namespace {

// Checks the pictures, masks and layouts of the ear, nose and throat games against what play
// needs. Each test reads its own files from the asset tree, so the tests share no state beyond
// this list and can run in any order. Mask tests turn a layout point into a picture pixel with
// pixelOf, then ask isCanal or isPassage about it, while rectMeetsPath repeats that over a
// rectangle. The first look here is the reference whose positions the others must match.
const char* const kEarLooks[] = {"disease/P014/P014.plist", "disease/P014/P014_2.plist", "disease/P014/P014_3.plist"};

// A picture child's frame, and a layout point as a pixel of that picture (rows from the top).
struct PixelPoint {
    int x = -1, y = -1;
};
// Layout y grows upwards but picture rows count down, so the row is measured from the frame's top:
// in a frame 688 high, a point 100 above the bottom edge gives row 588. One layout point counts as
// one pixel, so a mask read with the result must have the size of the node's frame. The result may
// lie outside the picture; the callers' tests go through inside().
PixelPoint pixelOf(const Layout& layout, const Child& node, double x, double y)
{
    Rect f = layout.frame(node);
    return {static_cast<int>(x - f.x), static_cast<int>(f.h - (y - f.y))};
}

bool inside(const Pixels& p, PixelPoint at) { return at.x >= 0 && at.y >= 0 && at.x < p.w && at.y < p.h; }

// The colour must match exactly and be opaque, so a blended edge pixel is not canal.
bool isCanal(const Pixels& p, PixelPoint at)
{
    if (!inside(p, at)) return false;
    // Four bytes per pixel, row after row: in a mask 896 wide, pixel (10, 2) starts at byte (2 *
    // 896 + 10) * 4 = 7208. The bounds check above must come first.
    const unsigned char* c = &p.rgba[(static_cast<size_t>(at.y) * p.w + at.x) * 4];
    return c[0] == 252 && c[1] == 128 && c[2] == 119 && c[3] == 255;
}

// Any colour and any opacity above zero counts, so soft edges belong to the passage, unlike in
// isCanal.
bool isPassage(const Pixels& p, PixelPoint at) { return inside(p, at) && p.alpha(at.x, at.y) > 0; }

// Some mask pixel inside the layout rectangle passes the test.
template <class Test>
bool rectMeetsPath(const Layout& layout, const Child& node, const Pixels& mask, const Rect& r, Test test)
{
    // Samples every second point, starting one in from the lower-left corner: a width of 10 gives
    // offsets 1, 3, 5, 7 and 9. A path one pixel wide can slip between samples, and a rectangle at
    // most 1 wide or high has none and answers false.
    for (double y = r.y + 1; y < r.y + r.h; y += 2)
        for (double x = r.x + 1; x < r.x + r.w; x += 2)
            if (test(mask, pixelOf(layout, node, x, y))) return true;
    return false;
}

}  // namespace

TEST(EntAssets, EveryLayoutHoldsTheKeysItsGameNames)
{
    REQUIRE_TREE();
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        Layout eyes = readLayout(kRoot / (std::string("disease/P013/") + model + ".plist"));
        for (const char* key : {"body", "expression", "disease_001", "disease_002"}) EXPECT_TRUE(eyes.find(key)) << key;
        Layout nose = readLayout(kRoot / (std::string("disease/P017/") + model + ".plist"));
        for (const char* key : {"body", "expression", "nosebleed", "disease_001", "disease_002"})
            EXPECT_TRUE(nose.find(key)) << key;
        // Keys are unique in the map, so each count is 0 or 1 and a sum of 2 needs both
        // rectangles.
        EXPECT_EQ(nose.rects.count("Rect1") + nose.rects.count("Rect2"), 2u);
        for (const Layout* l : {&eyes, &nose}) {
            for (const Child& c : l->children) EXPECT_GT(pictureSize(c.filename).w, 0) << c.filename;
        }
    }
    for (const char* file : kEarLooks) {
        SCOPED_TRACE(file);
        Layout ear = readLayout(kRoot / file);
        EXPECT_TRUE(ear.find("maze") && ear.find("cerumen"));
        EXPECT_EQ(ear.rects.count("Rect"), 1u);
        // This searches the text of the key itself: "disease" may not occur anywhere in it.
        for (const Child& c : ear.children) EXPECT_EQ(c.key.find("disease"), std::string::npos) << c.key;
    }
    Layout throat = readLayout(kRoot / "disease/P016/P016.plist");
    for (const char* key : {"throat", "bone", "disease1", "disease2", "disease3", "disease4", "disease5"})
        EXPECT_TRUE(throat.find(key)) << key;
    EXPECT_EQ(throat.rects.count("Rect1"), 1u);
    for (const char* picture : {"disease/P013/001.png", "disease/P013/001_open.png", "disease/P017/002.png",
                                "particles/tear.png", "particles/note.png"})
        EXPECT_GT(pictureSize(picture).w, 0) << picture;
    for (const char* particles : {"particles/tear.plist", "particles/music.plist"})
        EXPECT_TRUE(fs::exists(kRoot / particles)) << particles;
}

TEST(EntAssets, TheDropperAndTheEyes)
{
    REQUIRE_TREE();
    // The dropper's tip, its point (31, 140), is pixel (31, 10) of a 150-point picture: a drawn pixel.
    Pixels dropper = readPixels("disease/P013/001.png");
    // The tip's row is 150 - 140 = 10 only at this height, so another height stops the test.
    ASSERT_EQ(dropper.h, 150);
    EXPECT_GT(dropper.alpha(31, 12), 0);
    Layout boy = readLayout(kRoot / "disease/P013/boy.plist");
    for (const char* model : kModels) {
        Layout eyes = readLayout(kRoot / (std::string("disease/P013/") + model + ".plist"));
        for (const char* key : {"disease_001", "disease_002"}) {
            SCOPED_TRACE(std::string(model) + " " + key);
            Rect eye = eyes.frame(*eyes.find(key));
            // The eye's top edge may be at most 768 - 250 = 518.
            EXPECT_LE(eye.y + eye.h + 250, 768) << "250 points free above the eye for the dropper";
            EXPECT_EQ(eyes.find(key)->x, boy.find(key)->x);
            EXPECT_EQ(eyes.find(key)->y, boy.find(key)->y);
        }
        EXPECT_FALSE(eyes.frame(*eyes.find("disease_001")).overlaps(eyes.frame(*eyes.find("disease_002"))));
    }
}

TEST(EntAssets, TheEarMaskServesEveryLookWithTheWaxAndTheExitOnTheCanal)
{
    REQUIRE_TREE();
    Pixels mask = readPixels("disease/P014/003.png");
    // The scan and every pixelOf lookup below rely on this size.
    ASSERT_EQ(mask.w, 896);
    ASSERT_EQ(mask.h, 688);
    // Hard edges: every pixel is the canal or clear.
    int canal = 0;
    for (int y = 0; y < mask.h; ++y)
        for (int x = 0; x < mask.w; ++x) {
            const bool on = isCanal(mask, {x, y});
            canal += on;
            // A pixel that is not canal must be fully clear. The ASSERT stops at the first bad one
            // instead of reporting up to 896 * 688 failures.
            if (!on) {
                ASSERT_EQ(mask.alpha(x, y), 0) << x << "," << y;
            }
        }
    // An entirely clear mask would pass the scan, so the count has to show some canal.
    EXPECT_GT(canal, 0);
    Layout first = readLayout(kRoot / kEarLooks[0]);
    for (const char* file : kEarLooks) {
        SCOPED_TRACE(file);
        Layout ear = readLayout(kRoot / file);
        const Child* maze = ear.find("maze");
        const Child* wax = ear.find("cerumen");
        // Must precede the uses below: the pointers are dereferenced, and rects[] would insert a
        // missing key.
        ASSERT_TRUE(maze && wax && ear.rects.count("Rect"));
        EXPECT_EQ(pictureSize(maze->filename), (Size{896, 688}));
        // Only the wax's position point is tested, not its whole frame.
        EXPECT_TRUE(isCanal(mask, pixelOf(ear, *maze, wax->x, wax->y))) << "the wax starts on the canal";
        EXPECT_TRUE(rectMeetsPath(ear, *maze, mask, ear.rects["Rect"], isCanal)) << "the exit is on the canal";
        EXPECT_FALSE(ear.frame(*wax).overlaps(ear.rects["Rect"])) << "the wax starts away from the exit";
        // One script plays every look.
        EXPECT_EQ(maze->x, first.find("maze")->x);
        EXPECT_EQ(maze->y, first.find("maze")->y);
        EXPECT_EQ(wax->x, first.find("cerumen")->x);
        EXPECT_EQ(wax->y, first.find("cerumen")->y);
        // Only the exit's origin has to agree between looks; its size is not compared.
        EXPECT_EQ(ear.rects["Rect"].x, first.rects["Rect"].x);
        EXPECT_EQ(ear.rects["Rect"].y, first.rects["Rect"].y);
    }
    // The canal is at least 30 points wide: at the wax's start a 30-point cross is all canal.
    const Child* maze = first.find("maze");
    // Both children are known to exist here, since the loop already asserted them for this same
    // first look.
    const Child* wax = first.find("cerumen");
    // The samples run along the vertical through the wax's position, 31 of them with both ends
    // included.
    for (int d = -15; d <= 15; ++d) {
        EXPECT_TRUE(isCanal(mask, pixelOf(first, *maze, wax->x, wax->y + d))) << d;
    }
}

TEST(EntAssets, TheThroatMaskHoldsThePiecesAndReachesTheLips)
{
    REQUIRE_TREE();
    Layout layout = readLayout(kRoot / "disease/P016/P016.plist");
    const Child* throat = layout.find("throat");
    ASSERT_TRUE(throat);
    Pixels mask = readPixels("disease/P016/008.png");
    // The mask is a separate picture from the throat's own, so both must be 607 x 518 for a point
    // to mean the same pixel in each.
    EXPECT_EQ(pictureSize(throat->filename), (Size{607, 518}));
    ASSERT_EQ(mask.w, 607);
    ASSERT_EQ(mask.h, 518);
    for (int i = 1; i <= 5; ++i) {
        const Child* piece = layout.find("disease" + std::to_string(i));
        ASSERT_TRUE(piece) << i;
        EXPECT_TRUE(isPassage(mask, pixelOf(layout, *throat, piece->x, piece->y))) << "piece " << i;
        // Overlapping frames are enough; the bone need not enclose the piece.
        EXPECT_TRUE(layout.frame(*layout.find("bone")).overlaps(layout.frame(*piece))) << "the bone covers piece " << i;
    }
    EXPECT_TRUE(rectMeetsPath(layout, *throat, mask, layout.rects["Rect1"], isPassage));
}

TEST(EntAssets, EachNostrilRectangleMeetsOneNostril)
{
    REQUIRE_TREE();
    Layout boy = readLayout(kRoot / "disease/P017/boy.plist");
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        Layout nose = readLayout(kRoot / (std::string("disease/P017/") + model + ".plist"));
        Rect left = nose.frame(*nose.find("disease_001"));
        Rect right = nose.frame(*nose.find("disease_002"));
        // Taken together, the four checks tie each rectangle to exactly one nostril, so a hit in
        // it is never ambiguous.
        EXPECT_TRUE(nose.rects["Rect1"].overlaps(left));
        EXPECT_FALSE(nose.rects["Rect1"].overlaps(right));
        EXPECT_TRUE(nose.rects["Rect2"].overlaps(right));
        EXPECT_FALSE(nose.rects["Rect2"].overlaps(left));
        // Scripts reach the hidden nostrils by coordinates.
        for (const char* key : {"disease_001", "disease_002", "nosebleed"}) {
            EXPECT_EQ(nose.find(key)->x, boy.find(key)->x) << key;
            EXPECT_EQ(nose.find(key)->y, boy.find(key)->y) << key;
        }
        // Only the left edges of the rectangles are compared with the boy's.
        EXPECT_EQ(nose.rects["Rect1"].x, boy.rects["Rect1"].x);
        EXPECT_EQ(nose.rects["Rect2"].x, boy.rects["Rect2"].x);
    }
    // The cotton is about a nostril's size.
    Size cotton = pictureSize("disease/P017/002.png");
    Size plug = pictureSize("disease/P017/plug.png");
    // The tolerance includes its ends: a plug 50 wide would allow cotton from 40 to 60.
    EXPECT_NEAR(cotton.w, plug.w, 10);
    EXPECT_NEAR(cotton.h, plug.h, 10);
}

TEST(EntAssets, SoundsAndVoiceLinesExist)
{
    REQUIRE_TREE();
    // Capitals matter where the file system tells them apart, as in "Nosebleed".
    for (const char* effect : {"eye_drops", "trumpet_shell", "cough", "fishbone", "pop", "Nosebleed", "sniff", "sniff1"})
        EXPECT_TRUE(fs::exists(kRoot / (std::string("sound/disease/") + effect + ".mp3"))) << effect;
    for (const char* line : {"13_n", "14_n", "16_n_b", "16_n_g", "17_n_b", "17_n_g"})
        EXPECT_TRUE(fs::exists(kRoot / (std::string("sound/dub/") + line + ".mp3"))) << line;
}
