// The canvas's touches and undo bookkeeping: key points of smooth strokes, the claim rule, smooth and
// tap-only modes, the callbacks, the undo limit with its kinds and log lines, and snapshots that do
// not fit.
#include "tests/game/toolkit/draw/DrawTest.h"

namespace hospital::test {
namespace {

using eng::Point;

// Drives a canvas by harness touches or direct calls and checks what it keeps and reports: undo
// counts, callbacks, log lines, recorded touch points and some pixels. A stroke is touch down,
// evenly spaced moves and touch up, with a harness step after each, so the number of drawing
// callbacks follows from the number of moves. Tests that read the log empty it after set-up, so
// that they see just the lines of the calls under test.
class CanvasTest : public DrawTest {
protected:
    void stroke(Point from, Point to, int moves = 4) {
        h().touchDown(1, from);
        h().step();
        for (int i = 1; i <= moves; ++i) {
            // The last move, i = moves, lands on the end point: from x = 20 to 180 in 4 moves
            // gives 60, 100, 140, 180.
            h().touchMove(1, Point(from.x + (to.x - from.x) * i / moves, from.y + (to.y - from.y) * i / moves));
            h().step();
        }
        h().touchUp(1, to);
        h().step();
    }
};

TEST_F(CanvasTest, KeyPointsOfAStraightRunAndOfOneCorner) {
    std::vector<Point> straight, corner, keys;
    for (int i = 0; i <= 10; ++i) straight.emplace_back(10.0f * i, 0.0f);
    ZQCanvas::computeBezierCurveKeyPoint(straight, keys);
    EXPECT_EQ(keys, (std::vector<Point>{Point(0, 0), Point(100, 0)}));

    for (int i = 0; i <= 5; ++i) corner.emplace_back(10.0f * i, 0.0f);
    for (int i = 1; i <= 5; ++i) corner.emplace_back(50.0f, 10.0f * i);
    // keys still holds the previous result; it is replaced, not added to.
    ZQCanvas::computeBezierCurveKeyPoint(corner, keys);
    EXPECT_EQ(keys, (std::vector<Point>{Point(0, 0), Point(50, 0), Point(50, 50)}));

    const std::vector<Point> two = {Point(1, 1), Point(5, 5)};
    ZQCanvas::computeBezierCurveKeyPoint(two, keys);
    EXPECT_EQ(keys, two);
}

TEST_F(CanvasTest, UndoKeepsAtMostItsLimitAndReportsEachChange) {
    ZQCanvas* c = canvas();
    c->setTouchDrawEnabled(true);
    c->enableUndo(true, 3, nullptr);
    std::vector<int> kinds;
    c->setOnUndoChanged([&](eng::Node* node, int kind) {
        EXPECT_EQ(node, c);
        kinds.push_back(kind);
    });
    forgetLog();
    for (int i = 0; i < 4; ++i) stroke(Point(20, 20.0f + 40 * i), Point(180, 20.0f + 40 * i));
    // Kind 1 is a push and 3 a push that first dropped the oldest snapshot: at the limit of 3 the
    // fourth stroke pops down to 2 and pushes back to 3.
    EXPECT_EQ(kinds, (std::vector<int>{1, 1, 1, 3}));
    EXPECT_EQ(c->getUndoCount(), 3u);
    EXPECT_EQ(takeLines(), (std::vector<std::string>{"pushUndo: push undo: 1", "pushUndo: push undo: 2",
                                                     "pushUndo: push undo: 3", "pushUndo: pop first: 2",
                                                     "pushUndo: push undo: 3"}));

    kinds.clear();
    EXPECT_TRUE(c->undo());
    EXPECT_EQ(takeLines(), (std::vector<std::string>{"undo: undo: 3"}));
    c->clearUndo(true);
    EXPECT_FALSE(c->isUndoAble());
    EXPECT_FALSE(c->undo());  // empty: false, nothing reported
    // 2 is the undo that worked, 0 the clear.
    EXPECT_EQ(kinds, (std::vector<int>{2, 0}));
    EXPECT_TRUE(takeLines().empty());

    c->enableUndo(false, 3, nullptr);
    EXPECT_FALSE(c->isEnableUndo());
    stroke(Point(20, 20), Point(60, 20));
    EXPECT_EQ(kinds.size(), 2u);
}

TEST_F(CanvasTest, LimitZeroKeepsOnlyTheLatestSnapshot) {
    ZQCanvas* c = canvas();
    c->enableUndo(true, 0, nullptr);
    std::vector<int> kinds;
    c->setOnUndoChanged([&](eng::Node*, int kind) { kinds.push_back(kind); });
    c->pushUndo();
    c->pushUndo();
    // The second push drops the first snapshot, hence kind 3; the newest is kept even at limit 0,
    // so one undo stays possible.
    EXPECT_EQ(kinds, (std::vector<int>{1, 3}));
    EXPECT_EQ(c->getUndoCount(), 1u);
}

TEST_F(CanvasTest, ASnapshotOfAnotherSizeIsDroppedNotApplied) {
    ZQCanvasUndoStack* shared = ZQCanvasUndoStack::create();
    ZQCanvas* small = canvas(50, 50);
    ZQCanvas* large = canvas(100, 100);
    // Both canvases get the same stack, so the large one can come upon a 50 by 50 snapshot pushed
    // by the small one.
    small->enableUndo(true, 5, shared);
    large->enableUndo(true, 5, shared);
    small->pushUndo();
    std::vector<int> kinds;
    large->setOnUndoChanged([&](eng::Node*, int kind) { kinds.push_back(kind); });
    forgetLog();
    EXPECT_FALSE(large->undo());
    EXPECT_TRUE(kinds.empty());
    // The misfit leaves the stack although undo() returns false, so it cannot block the snapshots
    // under it.
    EXPECT_EQ(shared->images.size(), 0u);
    const auto lines = takeLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("does not fit"), std::string::npos) << lines[1];
}

TEST_F(CanvasTest, TouchesAreClaimedInsideTheRectangleOrAnywhereWhenDrawingOutside) {
    ZQCanvas* c = canvas(200, 200);
    c->setTouchDrawEnabled(true);
    // Smaller than the canvas: the strokes from (20, 20) to (40, 40) lie on the canvas but outside
    // this rectangle.
    c->setCustomizeTouchRect(eng::Rect(50, 50, 100, 100));
    int began = 0, after = 0, drawing = 0, ended = 0;
    c->setOnTouchDrawBegan([&](eng::Node*, eng::Touch*) { ++began; });
    c->setOnTouchDrawBeganAfter([&](eng::Node*, eng::Touch*) { ++after; });
    c->setOnTouchDrawing([&](eng::Node*, eng::Touch*) { ++drawing; });
    c->setOnTouchDrawEnd([&](eng::Node*, eng::Touch*) { ++ended; });

    stroke(Point(20, 20), Point(40, 40));  // outside
    EXPECT_EQ(began, 0);
    EXPECT_EQ(coverage(c), 0);
    c->setTouchDrawOutside(true);
    stroke(Point(20, 20), Point(40, 40), 2);
    EXPECT_EQ(began, 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(drawing, 2);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(c->isTouchDrawing());
    EXPECT_GT(coverage(c), 0);

    // Disabled: not claimed.
    c->setTouchDrawEnabled(false);
    // Inside the rectangle and with outside drawing still on, so only the switch can refuse it.
    stroke(Point(100, 100), Point(120, 120));
    EXPECT_EQ(began, 1);
}

TEST_F(CanvasTest, OffsetAndFlipMoveWhereTheTouchDraws) {
    ZQCanvas* c = canvas(200, 200);
    c->setTouchDrawEnabled(true, false, false, true);  // tap-only: one dot per touch
    c->setTouchDrawOffset(Point(10, 0));
    c->setTouchDrawFlipY(true);
    stroke(Point(50, 40), Point(150, 40));
    // The offset gives x = 50 + 10 = 60, the flip y = 200 - 40 = 160.
    EXPECT_TRUE(painted(pixel(c, 60, 160)));
    EXPECT_TRUE(blank(pixel(c, 100, 160)));  // the moves drew nothing
    EXPECT_TRUE(blank(pixel(c, 50, 40)));
}

TEST_F(CanvasTest, SmoothModeIgnoresShortMovesAndRedrawsThroughKeyPoints) {
    ZQCanvas* c = canvas(200, 200);
    c->setTouchDrawEnabled(true, false, true);
    h().touchDown(1, Point(20, 100));
    h().step();
    // Distance is measured from the last kept point, not the last event: counted from 23, the move
    // to 26 would be only 3 and be dropped too.
    for (float x : {23.0f, 26.0f, 40.0f, 60.0f, 62.0f, 80.0f}) {
        h().touchMove(1, Point(x, 100));
        h().step();
    }
    // 23 is within 5 of 20; 26 is 6 from it; 62 within 5 of 60.
    EXPECT_EQ(c->getTouchDrawPoints(),
              (std::vector<Point>{Point(20, 100), Point(26, 100), Point(40, 100), Point(60, 100), Point(80, 100)}));
    EXPECT_TRUE(blank(pixel(c, 50, 100)));  // still in the temporary render
    h().touchUp(1, Point(80, 100));
    h().step();
    // On touch up the straight run is reduced to its two ends, and the line through them goes into
    // the picture.
    EXPECT_EQ(c->getTouchDrawSmoothPoints(), (std::vector<Point>{Point(20, 100), Point(80, 100)}));
    EXPECT_TRUE(painted(pixel(c, 50, 100)));
    EXPECT_FALSE(c->getTemporaryRender()->isVisible());
}

TEST_F(CanvasTest, ACancelledTouchEndsTheStroke) {
    ZQCanvas* c = canvas(200, 200);
    c->setTouchDrawEnabled(true, true);
    h().touchDown(1, Point(20, 100));
    h().step();
    EXPECT_TRUE(c->isTouchDrawing());
    // Called directly with a null touch and event, so the handler must end the stroke without
    // reading either. The pen's line has to close too: left open, it would carry its stamp spacing
    // into the next stroke.
    c->onTouchCancelled(nullptr, nullptr);
    EXPECT_FALSE(c->isTouchDrawing());
    EXPECT_FALSE(c->getPen()->isDrawContinuousLine());
}

TEST_F(CanvasTest, WithoutAPenATouchIsClaimedAndDrawsNothing) {
    ZQCanvas* c = canvas(100, 100);
    c->setPen(nullptr);
    c->setTouchDrawEnabled(true);
    c->enableUndo(true, 2, nullptr);
    stroke(Point(20, 20), Point(80, 80));
    // Undo is on, yet a stroke that cannot draw pushes no snapshot; otherwise an undo would change
    // nothing in the picture.
    EXPECT_EQ(c->getUndoCount(), 0u);
    EXPECT_EQ(coverage(c), 0);
}

TEST_F(CanvasTest, ASizeUnderOnePixelLeavesNoPictureAndNoCrash) {
    ZQCanvas* c = canvas(0, 0);
    forgetLog();
    c->setCanvasSize(0, 5);
    EXPECT_EQ(c->getRender(), nullptr);
    EXPECT_FALSE(takeLines().empty());
    c->setTouchDrawEnabled(true, true, true);
    // A canvas without area contains no touch point; drawing outside lets the stroke be claimed
    // and run through the temporary and smooth modes with no render.
    c->setTouchDrawOutside(true);
    c->enableUndo(true, 2, nullptr);
    stroke(Point(2, 2), Point(8, 8));
    EXPECT_FALSE(c->undo());
    // pixel() and coverage() use this image unchecked, so they cannot be called on such a canvas.
    EXPECT_EQ(c->getCanvasImageNew(), nullptr);
}

}  // namespace
}  // namespace hospital::test
