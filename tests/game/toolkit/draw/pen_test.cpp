// The pen's stamps, through its stamp observer: spacing across segments, the first stamp of a bracket,
// auto and random rotation, curves and their control points, palette colours, and the guarded cases.
#include <cmath>
#include <set>

#include "tests/game/toolkit/draw/DrawTest.h"

namespace hospital::test {
namespace {

using eng::Point;

class PenTest : public DrawTest {};

// A pen that counts the curves it is asked for.
class CurveCountingPen : public ZQPen {
public:
    static CurveCountingPen* create() {
        auto* pen = new CurveCountingPen();
        if (!pen->initWithFile("test/pen/square.png")) {
            delete pen;
            return nullptr;
        }
        pen->autorelease();
        return pen;
    }
    void drawQuadraticBezier(const Point& a, const Point& q, const Point& b) override {
        ++quadratics;
        ZQPen::drawQuadraticBezier(a, q, b);
    }
    void drawBezier(const Point& a, const Point& c1, const Point& c2, const Point& b) override {
        ++cubics;
        ZQPen::drawBezier(a, c1, c2, b);
    }
    int quadratics = 0;
    int cubics = 0;
};

TEST_F(PenTest, StampsStayEvenlySpacedAcrossTheSegmentsOfALine) {
    ZQPen* pen = recordingPen(10);
    pen->beginDrawContinuousLine();
    pen->drawLine(Point(0, 0), Point(25, 0));
    EXPECT_EQ(stampXs(), (std::vector<float>{0, 10, 20}));
    pen->drawLine(Point(25, 0), Point(32, 0));  // 12 points from the last stamp
    EXPECT_EQ(stampXs(), (std::vector<float>{0, 10, 20, 30}));
    pen->drawLine(Point(32, 0), Point(35, 0));  // 5 from the last stamp: nothing yet
    EXPECT_EQ(stamps().size(), 4u);
    pen->endDrawContinuousLine();

    // Outside a line every call starts afresh with a stamp at its start.
    stamps().clear();
    pen->drawLine(Point(100, 0), Point(115, 0));
    pen->drawLine(Point(200, 0), Point(205, 0));
    EXPECT_EQ(stampXs(), (std::vector<float>{100, 110, 205}));
}

TEST_F(PenTest, AZeroLengthLineStampsOnce) {
    ZQPen* pen = recordingPen(10);
    pen->drawPoint(Point(40, 60));
    ASSERT_EQ(stamps().size(), 1u);
    EXPECT_EQ(stamps()[0].at, Point(40, 60));
}

TEST_F(PenTest, AutoRotateTurnsStampsAlongTheStroke) {
    ZQPen* pen = recordingPen(10);
    pen->setPenAutoRotate(true);

    // A line of one touch still ends with one stamp, at the touch.
    pen->beginDrawContinuousLine();
    pen->drawPoint(Point(50, 50));
    EXPECT_TRUE(stamps().empty());
    pen->endDrawContinuousLine();
    ASSERT_EQ(stamps().size(), 1u);
    EXPECT_EQ(stamps()[0].at, Point(50, 50));

    // Upwards: every stamp, the first one at the start too, turns by −90 degrees.
    stamps().clear();
    pen->beginDrawContinuousLine();
    pen->drawLine(Point(0, 0), Point(0, 30));
    pen->endDrawContinuousLine();
    ASSERT_EQ(stamps().size(), 4u);
    EXPECT_EQ(stamps()[0].at, Point(0, 0));
    for (const Stamp& s : stamps()) EXPECT_NEAR(s.rotation, -90, 0.01) << s.at.y;
}

TEST_F(PenTest, RandomRotationStaysWithinTheRange) {
    ZQPen* pen = recordingPen(1);
    pen->setRandomPenRotate(true, 3);
    pen->drawLine(Point(0, 0), Point(400, 0));
    std::set<float> seen;
    for (const Stamp& s : stamps()) seen.insert(s.rotation);
    EXPECT_EQ(seen, (std::set<float>{-2, -1, 0, 1, 2, 3}));

    stamps().clear();
    pen->setRandomPenRotate(true, 0);  // no turn, and no division by zero
    pen->drawLine(Point(0, 0), Point(20, 0));
    for (const Stamp& s : stamps()) EXPECT_EQ(s.rotation, 0);
}

TEST_F(PenTest, CurvesEndOnTheirLastPoint) {
    ZQPen* pen = recordingPen(2);
    // Too short to sample (n = 0): only the segment to p3, shorter than the step.
    pen->setDrawStep(5);
    pen->drawBezier(Point(0, 0), Point(1, 1), Point(2, 1), Point(3, 0));
    ASSERT_EQ(stamps().size(), 1u);
    EXPECT_EQ(stamps()[0].at, Point(3, 0));

    stamps().clear();
    pen->setDrawStep(2);
    pen->drawQuadraticBezier(Point(0, 0), Point(50, 100), Point(100, 0));
    ASSERT_GT(stamps().size(), 40u);
    EXPECT_EQ(stamps().front().at, Point(0, 0));
    EXPECT_NEAR(stamps().back().at.x, 100, 2.01);
    float top = 0;
    for (const Stamp& s : stamps()) top = std::max(top, s.at.y);
    EXPECT_NEAR(top, 50, 2);  // a quadratic's apex is half its control's height
    for (size_t i = 1; i < stamps().size(); ++i)
        EXPECT_NEAR(std::hypot(stamps()[i].at.x - stamps()[i - 1].at.x, stamps()[i].at.y - stamps()[i - 1].at.y), 2, 0.6);
}

TEST_F(PenTest, ControlPointsFollowTheCornerAngle) {
    // p1 at the origin, p2 at (100, 0); p0 on a ray at the angle θ from p2's direction.
    struct Case {
        float theta;
        float smoothness;  // what smoothness 0 picks
    };
    for (const Case& c : {Case{10, 0}, Case{15, 0}, Case{75, 60.0f / 90 / 3}, Case{135, 1.0f / 3}, Case{180, 1.0f / 3}}) {
        const float r = ZQUtils::degreeToRadian(c.theta);
        const Point p0(100 * std::cos(r), 100 * std::sin(r)), p1(0, 0), p2(100, 0);
        Point out[2];
        ZQPen::computeControlPoint(p0, p1, p2, out, 0);
        const float k = c.smoothness / 2;  // equal arms
        EXPECT_NEAR(out[0].x, k * (p0.x - p2.x), 0.01) << c.theta;
        EXPECT_NEAR(out[0].y, k * (p0.y - p2.y), 0.01) << c.theta;
        EXPECT_NEAR(out[1].x, -(c.smoothness - k) * (p0.x - p2.x), 0.01) << c.theta;
        EXPECT_NEAR(out[1].y, -(c.smoothness - k) * (p0.y - p2.y), 0.01) << c.theta;
    }
}

TEST_F(PenTest, ThreePointSmoothLineIsTwoQuadraticsAndKeepsASharpCorner) {
    CurveCountingPen* pen = CurveCountingPen::create();
    ASSERT_NE(pen, nullptr);
    pen->setDrawStep(1);
    pen->setStampObserver([this](const Point& p, float r, const eng::Color3B& c) { stamps().push_back({p, r, c}); });
    // A 10-degree corner at (100, 0): its handles sit on the corner, so the stroke passes through it.
    const float r = ZQUtils::degreeToRadian(10);
    pen->drawSmoothLine({Point(0, 0), Point(100, 0), Point(100 - 100 * std::cos(r), 100 * std::sin(r))}, 0);
    EXPECT_EQ(pen->quadratics, 2);
    EXPECT_EQ(pen->cubics, 0);
    float rightmost = 0;
    for (const Stamp& s : stamps()) rightmost = std::max(rightmost, s.at.x);
    EXPECT_NEAR(rightmost, 100, 1.01);

    // Four points, open: quadratic, cubic, quadratic. Closed (first = last): cubics all round.
    pen->quadratics = pen->cubics = 0;
    pen->drawSmoothLine({Point(0, 0), Point(50, 50), Point(100, 0), Point(150, 50)}, 0);
    EXPECT_EQ(pen->quadratics, 2);
    EXPECT_EQ(pen->cubics, 1);
    pen->quadratics = pen->cubics = 0;
    pen->drawSmoothLine({Point(0, 0), Point(100, 0), Point(100, 100), Point(0, 100), Point(0, 0)}, 0);
    EXPECT_EQ(pen->quadratics, 0);
    EXPECT_EQ(pen->cubics, 4);
}

TEST_F(PenTest, SmoothColourCyclesThroughThePalette) {
    ZQPen* pen = recordingPen(10);
    const eng::Color3B palette[] = {{200, 0, 0}, {0, 0, 100}};
    pen->setPenColorArray(palette, 2);
    pen->setSmoothPenColorEveryPoint(true, 2);
    pen->drawLine(Point(0, 0), Point(60, 0));  // 7 stamps
    std::vector<eng::Color3B> colours;
    for (const Stamp& s : stamps()) colours.push_back(s.colour);
    const std::vector<eng::Color3B> expected = {{100, 0, 50}, {0, 0, 100}, {0, 0, 100}, {100, 0, 50},
                                                {200, 0, 0}, {200, 0, 0}, {100, 0, 50}};
    EXPECT_EQ(colours, expected);

    // Backup and restore put the colour and the cycle position back.
    pen->setSmoothPenColor(0, 1);
    pen->backupPenColor();
    pen->nextSmoothPenColor();
    pen->restorePenColor();
    EXPECT_EQ(pen->getPenColor(), (eng::Color3B{100, 0, 50}));
    EXPECT_EQ(pen->getSmoothColorIndex(), 0);
    EXPECT_EQ(pen->getSmoothColorStep(), 1);

    // A step beyond the steps per colour folds into the colour index.
    pen->setSmoothPenColor(0, 5);
    EXPECT_EQ(pen->getSmoothColorIndex(), 0);  // 0 + 5 / 2 = 2, modulo 2
    EXPECT_EQ(pen->getSmoothColorStep(), 1);
}

TEST_F(PenTest, GuardedCasesLeaveThePenAsItWas) {
    ZQPen* pen = recordingPen(4);
    pen->setDrawStep(0);
    EXPECT_EQ(pen->getDrawStep(), 4);
    pen->setSmoothPenColorEveryPoint(true, 0);  // counts as 1 step
    pen->setPenColor(eng::Color3B{1, 2, 3});
    pen->randomSmoothPenColor();
    pen->setSmoothPenColor(1, 1);
    pen->nextSmoothPenColor();
    EXPECT_EQ(pen->getPenColor(), (eng::Color3B{1, 2, 3}));  // no palette: nothing
    EXPECT_EQ(ZQPen::create("test/pen/missing.png"), nullptr);
    EXPECT_EQ(ZQPenDouble::create("test/pen/body.png", 255, "test/pen/missing.png"), nullptr);
}

TEST_F(PenTest, DoublePenDrawsEveryStrokeTwiceAndClones) {
    ZQPenDouble* pen = ZQPenDouble::create("test/pen/body.png", 128, "test/pen/rim.png");
    ASSERT_NE(pen, nullptr);
    std::vector<Point> second;
    pen->getSecondPen()->setStampObserver([&](const Point& p, float, const eng::Color3B&) { second.push_back(p); });
    pen->setStampObserver([this](const Point& p, float r, const eng::Color3B& c) { stamps().push_back({p, r, c}); });
    pen->setDrawStep(5);
    pen->setPenSize(0.5f);
    EXPECT_EQ(pen->getSecondPen()->getDrawStep(), 5);
    EXPECT_EQ(pen->getSecondPen()->getPenSize(0), 0.5f);
    EXPECT_EQ(pen->getPenOpacity(), 128);
    EXPECT_EQ(pen->getSecondPen()->getPenOpacity(), 255);
    pen->drawLine(Point(0, 0), Point(20, 0));
    EXPECT_EQ(stamps().size(), 5u);
    EXPECT_EQ(second.size(), 5u);

    ZQPen* copy = pen->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isDoublePen());
    EXPECT_EQ(copy->getPenSize(), 0.5f);
    EXPECT_EQ(copy->getPenOpacity(), 128);
}

TEST_F(PenTest, BatchModePlacesTheSameStamps) {
    ZQPen* pen = recordingPen(1);
    pen->setRandomPenRotate(true, 45);
    pen->beginBatchMode();
    pen->drawLine(Point(0, 0), Point(249, 0));  // 250 stamps: two full batches and a part
    pen->endBatchMode();
    EXPECT_EQ(stamps().size(), 250u);
    EXPECT_EQ(pen->getStampSprite()->getParent(), pen);
    EXPECT_EQ(pen->getBatchNode()->getChildrenCount(), 0u);
}

}  // namespace
}  // namespace hospital::test
