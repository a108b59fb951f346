// The mask path on a small fixture mask: a 40 × 20 corridor (mask y 6 … 14) crossed by one off-path
// pixel, and single pixels of alpha 254, 1 and 0; the step rule of the path pieces over it.
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "src/game/minigames/base/MaskPath.h"
#include "src/toolkit/base/ZQTouchEvent.h"

namespace {

using eng::Point;

constexpr int kW = 40;
constexpr int kH = 20;
const eng::Color4B kPath = MaskPath::kPathColour;
const eng::Color4B kClear(0, 0, 0, 0);

// Pixel rows count from the top: mask y in (20 − row − 1, 20 − row].
eng::Image* fixtureMask() {
    std::vector<uint8_t> rgba(kW * kH * 4, 0);
    eng::Image* image = eng::Image::createWithRawData(rgba.data(), kW, kH);
    for (int row = 6; row <= 13; ++row)
        for (int x = 0; x < kW; ++x) image->setPixel(x, row, kPath);
    image->setPixel(20, 10, kClear);                        // the gap: mask (20.5, 9.5)
    image->setPixel(5, 2, eng::Color4B(252, 128, 119, 254));  // mask (5.5, 17.5)
    image->setPixel(6, 2, eng::Color4B(0, 0, 0, 1));          // mask (6.5, 17.5)
    image->setPixel(7, 2, eng::Color4B(252, 128, 119, 0));    // mask (7.5, 17.5)
    return image;
}

eng::Image* fullMask(int w, int h) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4), 0);
    eng::Image* image = eng::Image::createWithRawData(rgba.data(), w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image->setPixel(x, y, kPath);
    return image;
}

// A layout with the mask node in it, and the piece in a parent of its own: every conversion counts.
class MaskPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = eng::Node::create();
        layout = eng::Node::create();
        layout->setPosition(Point(100, 200));
        root->addChild(layout);
        maskNode = eng::Node::create();
        maskNode->setContentSize(eng::Size(kW, kH));
        maskNode->setPosition(Point(10, 10));
        layout->addChild(maskNode);
        pieceParent = eng::Node::create();
        pieceParent->setPosition(Point(-30, 5));
        root->addChild(pieceParent);
        piece = eng::Node::create();
        pieceParent->addChild(piece);
        mask.setImage(fixtureMask(), maskNode, MaskPath::Test::PathColour);
    }
    // No frames run here: what was made autoreleased is let go at the end.
    void TearDown() override {
        mask.setImage(nullptr, nullptr, MaskPath::Test::PathColour);
        root = nullptr;
        eng::AutoreleasePool::instance().drain();
    }

    // A mask point in the piece's parent space, and back.
    Point fromMask(Point p) const { return pieceParent->convertToNodeSpace(maskNode->convertToWorldSpace(p)); }
    Point pieceInMask() const { return mask.toMask(pieceParent, piece->getPosition()); }

    // The piece at `from`, one step to `to` (mask space), dt ms after the last drag event.
    bool step(MaskStepRule& rule, Point from, Point to, int64_t dt) {
        piece->setPosition(fromMask(from));
        rule.touched(1000);
        ZQTouchEvent event;
        const Point target = fromMask(to);
        event.x = target.x;
        event.y = target.y;
        return rule.willMoveTo(piece, event, 1000 + dt);
    }

    eng::RefPtr<eng::Node> root;
    eng::Node* layout = nullptr;
    eng::Node* maskNode = nullptr;
    eng::Node* pieceParent = nullptr;
    eng::Node* piece = nullptr;
    MaskPath mask;
};

TEST_F(MaskPathTest, PixelTestsAndEdges) {
    struct Case {
        Point p;
        MaskPath::Test test;
        bool onPath;
        const char* what;
    };
    const Case cases[] = {
        {Point(10.5f, 9.5f), MaskPath::Test::PathColour, true, "corridor"},
        {Point(20.5f, 9.5f), MaskPath::Test::PathColour, false, "the gap"},
        {Point(10.5f, 3.5f), MaskPath::Test::PathColour, false, "below the corridor"},
        {Point(5.5f, 17.5f), MaskPath::Test::PathColour, false, "path colour with alpha 254"},
        {Point(5.5f, 17.5f), MaskPath::Test::Alpha, true, "alpha 254 for the alpha test"},
        {Point(6.5f, 17.5f), MaskPath::Test::Alpha, true, "alpha 1"},
        {Point(7.5f, 17.5f), MaskPath::Test::Alpha, false, "alpha 0, path colour"},
        {Point(0, 10), MaskPath::Test::PathColour, false, "x = 0"},
        {Point(-3, 10), MaskPath::Test::PathColour, false, "x < 0"},
        {Point(0.5f, 10), MaskPath::Test::PathColour, true, "just inside the left edge"},
        {Point(kW, 10), MaskPath::Test::PathColour, false, "x = w"},
        {Point(kW - 0.5f, 10), MaskPath::Test::PathColour, true, "just inside the right edge"},
    };
    for (const Case& c : cases) {
        mask.setImage(mask.getImage(), maskNode, c.test);
        EXPECT_EQ(mask.isOnPath(c.p), c.onPath) << c.what;
    }

    // Top and bottom edges on a mask that is path everywhere.
    mask.setImage(fullMask(kW, kH), maskNode, MaskPath::Test::PathColour);
    EXPECT_FALSE(mask.isOnPath(10, 0));
    EXPECT_TRUE(mask.isOnPath(10, 0.5f));
    EXPECT_FALSE(mask.isOnPath(10, kH));
    EXPECT_FALSE(mask.isOnPath(10, kH + 1));
    EXPECT_TRUE(mask.isOnPath(10, kH - 0.5f));

    // A mask smaller than its node is never read outside its pixels; without a mask the node is path.
    maskNode->setContentSize(eng::Size(kW * 2, kH * 2));
    EXPECT_TRUE(mask.isOnPath(kW - 0.5f, kH - 0.5f));
    EXPECT_FALSE(mask.isOnPath(kW + 5, 10));
    EXPECT_FALSE(mask.isOnPath(10, kH + 5));
    EXPECT_FALSE(mask.load("no/such/mask.png", maskNode, MaskPath::Test::PathColour));
    EXPECT_TRUE(mask.isOnPath(kW + 5, kH + 5));
    EXPECT_FALSE(mask.isOnPath(kW * 2, 10));
    mask.setImage(nullptr, nullptr, MaskPath::Test::Alpha);
    EXPECT_FALSE(mask.isOnPath(10, 10));  // no node: nothing
}

TEST_F(MaskPathTest, WalkCountsTheSamplesOffThePath) {
    const MaskPath::Walk across = mask.walkSegment(Point(15.5f, 9.5f), Point(25.5f, 9.5f));
    EXPECT_EQ(across.samples, 11);
    EXPECT_EQ(across.offPath, 1);
    EXPECT_EQ(across.firstOffPath, 5);
    const MaskPath::Walk along = mask.walkSegment(Point(15.5f, 12.5f), Point(25.5f, 12.5f));
    EXPECT_EQ(along.offPath, 0);
    EXPECT_EQ(along.firstOffPath, -1);
    // Out of the corridor and into the empty top, stopping at the third sample off it.
    const MaskPath::Walk up = mask.walkSegment(Point(10.5f, 10.5f), Point(10.5f, 19.5f), 3);
    EXPECT_EQ(up.offPath, 3);
    EXPECT_EQ(up.samples, 7);
    EXPECT_EQ(mask.walkSegment(Point(10.5f, 10.5f), Point(10.5f, 10.5f)).samples, 1);
}

TEST_F(MaskPathTest, StepRule) {
    struct Case {
        Point from, to;
        int64_t dt;
        bool allowed;
        Point endsAt;  // the piece afterwards, mask space
        const char* what;
    };
    const Point a(15.5f, 9.5f), b(25.5f, 9.5f);
    const Case cases[] = {
        {Point(15.5f, 12.5f), Point(25.5f, 12.5f), 1, true, Point(15.5f, 12.5f), "along the corridor, fast"},
        {a, b, 10, false, a, "across the gap, 10 units in 10 ms"},
        {a, b, 40, true, a, "across the gap in 40 ms"},
        {a, b, 20, false, a, "across the gap at exactly 0.5"},
        {a, b, 0, false, a, "across the gap, no time step"},
        {a, b, -5, false, a, "across the gap, the clock behind"},
        {Point(10.5f, 12.5f), Point(10, 17), 400, false, Point(10, 14), "3 units off: onto the nearest path point"},
        {Point(10.5f, 12.5f), Point(20.5f, 9.5f), 400, false, Point(19.5f, 9.5f), "into the gap: a tie, first in scan order"},
        {Point(10.5f, 12.5f), Point(10, 34), 400, false, Point(10.5f, 12.5f), "20 units off: stays"},
        {Point(10.5f, 12.5f), Point(10.5f, 12.5f), 0, true, Point(10.5f, 12.5f), "d = 0"},
    };
    for (const Case& c : cases) {
        MaskStepRule rule(mask);
        EXPECT_EQ(step(rule, c.from, c.to, c.dt), c.allowed) << c.what;
        const Point at = pieceInMask();
        EXPECT_NEAR(at.x, c.endsAt.x, 1e-3) << c.what;
        EXPECT_NEAR(at.y, c.endsAt.y, 1e-3) << c.what;
        EXPECT_EQ(rule.getLastDragTime(), 1000 + c.dt) << c.what;  // refused steps store the time too
    }
}

TEST_F(MaskPathTest, NearestPointSearchesTheWholeSquare) {
    Point out;
    // The square reaches 15 down and 14 up (y up): a path 15 down is found, one 15 up is not.
    mask.setImage(fullMask(kW, kH), maskNode, MaskPath::Test::PathColour);
    ASSERT_TRUE(mask.nearestPathPoint(mask.maskToWorld(Point(10.5f, kH - 1 + 15)), MaskStepRule::kSearchRadius, out));
    EXPECT_NEAR(mask.worldToMask(out).y, kH - 1, 1e-3);
    EXPECT_FALSE(mask.nearestPathPoint(mask.maskToWorld(Point(10.5f, -14.5f)), MaskStepRule::kSearchRadius, out));
    ASSERT_TRUE(mask.nearestPathPoint(mask.maskToWorld(Point(10.5f, -13.5f)), MaskStepRule::kSearchRadius, out));
    EXPECT_NEAR(mask.worldToMask(out).y, 0.5f, 1e-3);
    // The pills' smaller square.
    EXPECT_FALSE(mask.nearestPathPoint(mask.maskToWorld(Point(10.5f, -4.5f)), 5, out));
    EXPECT_TRUE(mask.nearestPathPoint(mask.maskToWorld(Point(10.5f, -3.5f)), 5, out));
}

}  // namespace
