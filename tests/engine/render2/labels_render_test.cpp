// Text labels and bitmap-font labels drawn through the headless view.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../render/RenderTestSupport.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LabelTTF.h"

namespace eng::test {
namespace {

constexpr int kWide = 160;
constexpr int kHigh = 120;

// The box around every pixel brighter than the background, in view pixels (y up).
struct Ink {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1, count = 0;
    bool any() const { return count > 0; }
    float midX() const { return (static_cast<float>(minX) + static_cast<float>(maxX) + 1) / 2; }
    float midY() const { return (static_cast<float>(minY) + static_cast<float>(maxY) + 1) / 2; }
};

Ink inkOf(const Image* frame) {
    Ink ink;
    for (int y = 0; y < frame->getHeight(); ++y) {
        for (int x = 0; x < frame->getWidth(); ++x) {
            const Color4B c = pixelAt(frame, x, y);
            if (c.r + c.g + c.b < 60) continue;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
            ++ink.count;
        }
    }
    return ink;
}

class LabelRender : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_TRUE(s_view->resize(kWide, kHigh));
        setDesign(kWide, kHigh);
    }
    void TearDown() override {
        RenderTest::TearDown();
        LabelBMFont::purgeCachedData();
        s_view->resize(kViewWidth, kViewHeight);  // the view may outlive this suite
    }
    // A label in the 80 x 40 box whose lower-left corner is at (40, 40).
    static LabelTTF* boxed(const std::string& text, const std::string& font, int h, int v) {
        LabelTTF* label = LabelTTF::create(text, font, 14, Size(80, 40), h, v);
        label->setAnchorPoint(Point(0, 0));
        label->setPosition(Point(40, 40));
        return label;
    }
};

TEST_F(LabelRender, TextTooLongForItsAreaStaysInsideIt) {
    // An unknown font name falls back to an installed sans font.
    LabelTTF* label = boxed("Wrapped text keeps inside its box even when it is far too long to fit there",
                            "NoSuchFontAnywhere", 0, 0);
    ASSERT_NE(label, nullptr);
    label->setColor(Color3B{255, 0, 0});
    EXPECT_EQ(label->getContentSize(), Size(80, 40));
    Scene* scene = Scene::create();
    scene->addChild(label);
    Image* frame = drawFrame(scene);
    const Ink ink = inkOf(frame);
    ASSERT_GT(ink.count, 100) << "the label drew text";
    EXPECT_GE(ink.minX, 40);
    EXPECT_LT(ink.maxX, 120);
    EXPECT_GE(ink.minY, 40);
    EXPECT_LT(ink.maxY, 80);
    EXPECT_GT(ink.maxY - ink.minY, 20) << "it wrapped onto more than one line";
    const Color4B sample = pixelAt(frame, (ink.minX + ink.maxX) / 2, ink.maxY);
    EXPECT_LT(sample.g + sample.b, 40) << "coloured red";
}

TEST_F(LabelRender, AlignmentMovesTheInkInsideTheArea) {
    struct Case {
        int h, v;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {0, 2}, {2, 0}};
    Scene* scene = Scene::create();
    for (const Case& c : cases) {
        scene->removeAllChildren();
        scene->addChild(boxed("Hi", "Arial", c.h, c.v));
        const Ink ink = inkOf(drawFrame(scene));
        ASSERT_TRUE(ink.any()) << c.h << "/" << c.v;
        const std::string what = "h " + std::to_string(c.h) + " v " + std::to_string(c.v);
        // Left / centre / right of x 40..120, top / centre / bottom of y 40..80; glyph bearings and
        // the font's ascent and descent leave a few pixels.
        switch (c.h) {
            case 0:
                EXPECT_LE(ink.minX - 40, 3) << what;
                break;
            case 1:
                EXPECT_NEAR(ink.midX(), 80, 3) << what;
                break;
            default:
                EXPECT_LE(120 - (ink.maxX + 1), 4) << what;
                break;
        }
        switch (c.v) {
            case 0:
                EXPECT_LE(80 - (ink.maxY + 1), 6) << what;
                break;
            case 1:
                EXPECT_NEAR(ink.midY(), 60, 4) << what;
                break;
            default:
                EXPECT_LE(ink.minY - 40, 6) << what;
                break;
        }
    }
}

TEST_F(LabelRender, SizesFollowTheTextAndEmptyTextDrawsNothing) {
    LabelTTF* free = LabelTTF::create("one line", "Arial", 14);
    ASSERT_NE(free, nullptr);
    const Size single = free->getContentSize();
    EXPECT_GT(single.width, 20);
    free->setString("one line\nand another");
    EXPECT_GT(free->getContentSize().height, single.height * 1.5f);
    EXPECT_EQ(free->getString(), "one line\nand another");

    // Width only: wraps at that width and grows downwards.
    LabelTTF* column = LabelTTF::create("aaa bbb ccc", "Arial", 14, Size(40, 0), 0, 0);
    EXPECT_EQ(column->getContentSize().width, 40);
    EXPECT_GT(column->getContentSize().height, single.height * 2.5f);

    LabelTTF* empty = boxed("", "Arial", 1, 1);
    EXPECT_EQ(empty->getContentSize(), Size(80, 40));
    Scene* scene = Scene::create();
    scene->addChild(empty);
    EXPECT_FALSE(inkOf(drawFrame(scene)).any());
    empty->setString("x");
    EXPECT_TRUE(inkOf(drawFrame(scene)).any());
}

// --- bitmap font ------------------------------------------------------------------------------------

// blocks.fnt: 'A' is a red 4 x 6 block, 'B' a green one drawn 1 to the right of its pen; both sit 2
// below the line top, advance 6, and A→B kerns by −1. Line height 10.
void writeBlockFont(const std::string& root) {
    copyFixture("render2/blocks.fnt", root);
    Image* page = Image::create();
    page->initWithSize(16, 8);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 4; ++x) {
            page->setPixel(x, y, kRed);
            page->setPixel(8 + x, y, kGreen);
        }
    }
    ASSERT_TRUE(page->saveToFile(root + "/blocks.png", false));
}

TEST_F(LabelRender, BitmapFontLabelDrawsItsGlyphsWithKerning) {
    const std::string root = makeAssetRoot("render2-fnt");
    writeBlockFont(root);
    LabelBMFont* label = LabelBMFont::create("AB", "blocks.fnt");
    ASSERT_NE(label, nullptr);
    // Pen: A at 0..4, then 6 − 1 (kerning) + 1 (B's xoffset) = 6: B at 6..10; the pen ends at 11.
    EXPECT_EQ(label->getContentSize(), Size(11, 10));
    label->setAnchorPoint(Point(0, 0));
    label->setPosition(Point(10, 10));
    Scene* scene = Scene::create();
    scene->addChild(label);
    Image* frame = drawFrame(scene);
    // Glyph rows: 2 below the line top at y 20, so y 12..17.
    EXPECT_TRUE(rgbNear(pixelAt(frame, 10, 12), kRed));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 13, 17), kRed));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 14, 15), kBlack));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 15, 15), kBlack));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 16, 15), kGreen)) << "kerning pulled B one pixel left";
    EXPECT_TRUE(rgbNear(pixelAt(frame, 19, 15), kGreen));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 20, 15), kBlack));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 12, 18), kBlack));
    EXPECT_EQ(Director::getInstance()->getDrawCalls(), 1u) << "glyphs share one batch";

    // Second line 10 lower; B→A has no kerning. Unknown characters are skipped.
    label->setString("A\nB?A");
    EXPECT_EQ(label->getContentSize(), Size(12, 20));
    frame = drawFrame(scene);
    EXPECT_TRUE(rgbNear(pixelAt(frame, 11, 24), kRed));    // line 1 "A": y 22..27
    EXPECT_TRUE(rgbNear(pixelAt(frame, 12, 14), kGreen));  // line 2 "B": x 11..14, y 12..17
    EXPECT_TRUE(rgbNear(pixelAt(frame, 17, 14), kRed));    // line 2 "A" at pen 6: x 16..19
    EXPECT_TRUE(rgbNear(pixelAt(frame, 15, 14), kBlack));

    // A wider box set afterwards: the text stays at its top, right-aligned within its width.
    label->setString("AB");
    label->setContentSize(Size(31, 16));
    label->setAlignment(LabelBMFont::kAlignRight);
    frame = drawFrame(scene);
    EXPECT_TRUE(rgbNear(pixelAt(frame, 30, 19), kRed));  // A at x 30..33, y 18..23
    EXPECT_TRUE(rgbNear(pixelAt(frame, 39, 18), kGreen));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 11, 19), kBlack));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 30, 17), kBlack));
}

TEST_F(LabelRender, BitmapFontLabelRefusesGlyphsOutsideItsPage) {
    const std::string root = makeAssetRoot("render2-fnt-page");
    writeBlockFont(root);
    Image* small = Image::create();
    small->initWithSize(8, 8);  // B's glyph at x 8..11 lies outside
    ASSERT_TRUE(small->saveToFile(root + "/blocks.png", false));
    EXPECT_EQ(LabelBMFont::create("AB", "blocks.fnt"), nullptr);
}

}  // namespace
}  // namespace eng::test
