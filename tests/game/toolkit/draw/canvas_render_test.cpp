// Pictures a canvas keeps: the eraser, undo back to earlier strokes, the temporary render, the double
// pen's two halves, batched stamps against plain ones, and copies and resizes that keep the picture.
// Screenshots go to the temporary folder (draw-shots/) for a look.
#include <filesystem>

#include "tests/game/toolkit/draw/DrawTest.h"

namespace hospital::test {
namespace {

using eng::Point;

// Draws on canvases by direct calls or by harness touches and reads pixels back, so the tests
// judge the finished picture and not the calls that made it. Touch strokes send down, move and up
// with a harness step after each, and need touch drawing enabled first. The canvases sit at the
// scene's origin, so the same numbers serve as touch points and as pixel coordinates. Screenshots
// are only written, never compared.
class CanvasRenderTest : public DrawTest {
protected:
    // One continuous line by call, straight into the picture.
    static void line(ZQCanvas* c, Point from, Point to) {
        // Both ends of the bracket get the same flag: true commits the line straight into the
        // picture, false keeps it in the temporary render until the end.
        c->beginContinuousLine(true);
        c->beginDraw();
        c->drawLine(from, to);
        c->endDraw();
        c->endContinuousLine(true);
    }
    void stroke(Point from, Point to) {
        h().touchDown(1, from);
        h().step();
        h().touchMove(1, to);
        h().step();
        h().touchUp(1, to);
        h().step();
    }
    void shot(const std::string& name) {
        h().step();
        h().screenshot((std::filesystem::temp_directory_path() / "draw-shots" / (name + ".png")).string());
    }
};

TEST_F(CanvasRenderTest, EraserStrokesClearOnlyTheRubbedPixels) {
    ZQCanvas* c = canvas(200, 200);
    c->clear(1, 0, 0, 1);
    c->getPen()->setPenEraserMode(true);
    line(c, Point(40, 100), Point(160, 100));
    shot("eraser");
    EXPECT_EQ(pixel(c, 100, 100).a, 0);
    // Stamps are 16 pixels wide, 8 to each side of the line: y = 106 is 6 above it and cleared, y
    // = 130 is 30 above and kept.
    EXPECT_EQ(pixel(c, 40, 106).a, 0);
    const eng::Color4B kept = pixel(c, 100, 130);
    EXPECT_EQ(kept.a, 255);
    EXPECT_EQ(kept.r, 255);
    EXPECT_EQ(pixel(c, 20, 100).a, 255);  // before the stroke's start
}

TEST_F(CanvasRenderTest, UndoGoesBackOneStrokeAtATime) {
    ZQCanvas* c = canvas(200, 200);
    c->setTouchDrawEnabled(true);
    c->enableUndo(true, 5, nullptr);
    stroke(Point(20, 50), Point(180, 50));
    stroke(Point(20, 150), Point(180, 150));
    ASSERT_TRUE(painted(pixel(c, 100, 50)));
    ASSERT_TRUE(painted(pixel(c, 100, 150)));
    ASSERT_TRUE(c->undo());
    EXPECT_TRUE(painted(pixel(c, 100, 50)));
    EXPECT_TRUE(blank(pixel(c, 100, 150)));
    shot("undo_once");
    // Each snapshot holds the picture from before its stroke, so the second undo brings back the
    // empty canvas and a third finds nothing and returns false.
    ASSERT_TRUE(c->undo());
    EXPECT_EQ(coverage(c), 0);
    EXPECT_FALSE(c->undo());
}

TEST_F(CanvasRenderTest, ATemporaryStrokeShowsWhileMovingAndIsDroppedOrMerged) {
    ZQCanvas* c = canvas(200, 200);
    // The second flag keeps the stroke out of the picture: it shows in the temporary render, and
    // touch up hides that render and drops the line.
    c->setTouchDrawEnabled(true, true);
    h().touchDown(1, Point(20, 100));
    h().step();
    h().touchMove(1, Point(180, 100));
    h().step();
    ASSERT_NE(c->getTemporaryRender(), nullptr);
    EXPECT_TRUE(c->getTemporaryRender()->isVisible());
    EXPECT_TRUE(painted(pixel(c->getTemporaryRender(), 100, 100)));
    EXPECT_TRUE(blank(pixel(c, 100, 100)));
    shot("temporary_moving");
    h().touchUp(1, Point(180, 100));
    h().step();
    EXPECT_FALSE(c->getTemporaryRender()->isVisible());
    EXPECT_EQ(coverage(c), 0);

    // Without commit the temporary line is merged.
    c->beginContinuousLine(false);
    c->beginDraw();
    c->drawLine(Point(20, 60), Point(180, 60));
    c->endDraw();
    EXPECT_TRUE(blank(pixel(c, 100, 60)));
    c->endContinuousLine(false);
    EXPECT_TRUE(painted(pixel(c, 100, 60)));
}

TEST_F(CanvasRenderTest, ADoublePenShowsBodyAndRimWhileMovingAndKeepsBoth) {
    // The rim first (under), the body second (composed over it).
    ZQPenDouble* pen = ZQPenDouble::create("test/pen/rim.png", 255, "test/pen/body.png");
    ASSERT_NE(pen, nullptr);
    // The pen itself is the rim and its second pen the body; pure green and pure red let a pixel's
    // channels tell which one is on top.
    pen->setPenColor(eng::Color3B{0, 255, 0});
    pen->getSecondPen()->setPenColor(eng::Color3B{255, 0, 0});
    pen->setDrawStep(2);
    ZQCanvas* c = canvas(200, 200, pen);
    c->setTouchDrawEnabled(true);
    h().touchDown(1, Point(40, 100));
    h().step();
    h().touchMove(1, Point(160, 100));
    h().step();
    eng::RenderTexture* temp = c->getTemporaryRender();
    ASSERT_NE(temp, nullptr);
    // y = 113 is 13 above the line, where the rim shows; on the line itself the low green tells
    // that the body covers the rim.
    const eng::Color4B bodyMoving = pixel(temp, 100, 100), rimMoving = pixel(temp, 100, 113);
    EXPECT_GT(bodyMoving.r, 200);
    EXPECT_LT(bodyMoving.g, 60);
    EXPECT_GT(rimMoving.g, 200);
    shot("double_moving");
    h().touchUp(1, Point(160, 100));
    h().step();
    const eng::Color4B body = pixel(c, 100, 100), rim = pixel(c, 100, 113);
    EXPECT_GT(body.r, 200);
    EXPECT_GT(rim.g, 200);
    EXPECT_TRUE(blank(pixel(c, 100, 130)));
    EXPECT_EQ(pen->getDrawContinuousLineRender(), nullptr);
}

TEST_F(CanvasRenderTest, AnAutoRotatingDoublePenKeepsTheStampOfATouchThatNeverMoved) {
    // Its one stamp comes at the line's end: it must land in the line before the line is merged.
    ZQPenDouble* pen = ZQPenDouble::create("test/pen/rim.png", 255, "test/pen/body.png");
    ASSERT_NE(pen, nullptr);
    // With auto rotation the first stamp waits for a direction; a touch without a move gives none,
    // so the stamp is made when the line ends.
    pen->setPenAutoRotate(true);
    pen->getSecondPen()->setPenAutoRotate(true);
    pen->setPenColor(eng::Color3B{0, 255, 0});
    pen->getSecondPen()->setPenColor(eng::Color3B{255, 0, 0});
    ZQCanvas* c = canvas(200, 200, pen);
    c->setTouchDrawEnabled(true);
    h().touchDown(1, Point(100, 100));
    h().step();
    h().touchUp(1, Point(100, 100));
    h().step();
    EXPECT_GT(pixel(c, 100, 100).r, 200);
    EXPECT_GT(pixel(c, 100, 113).g, 200);
}

TEST_F(CanvasRenderTest, BatchedStampsEqualPlainOnes) {
    auto draw = [this](bool batched) {
        ZQPen* pen = ZQPen::create("test/pen/body.png");
        // Faint stamps one point apart overlap heavily and their colour shifts along the line, so
        // a stamp lost or blended in another order would change the pixels.
        pen->setPenOpacity(60);
        pen->setDrawStep(1);
        const eng::Color3B palette[] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}};
        pen->setPenColorArray(palette, 3);
        pen->setSmoothPenColorEveryPoint(true, 7);
        ZQCanvas* c = canvas(300, 100, pen);
        c->beginDraw();
        if (batched) c->beginBatch();
        c->drawLine(Point(20, 50), Point(269, 50));  // 250 stamps
        if (batched) c->endBatch();
        c->endDraw();
        return c;
    };
    ZQCanvas* plain = draw(false);
    ZQCanvas* batched = draw(true);
    eng::Image* a = plain->getCanvasImageNew();
    eng::Image* b = batched->getCanvasImageNew();
    int differing = 0, covered = 0;
    for (int y = 0; y < a->getHeight(); ++y)
        for (int x = 0; x < a->getWidth(); ++x) {
            const eng::Color4B p = a->getPixel(x, y), q = b->getPixel(x, y);
            covered += p.a > 0;
            // Addition binds before the comparison: the four channel differences are summed and
            // the pixel counts once if the sum is over 2, so 1 + 1 still passes as equal.
            differing += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) + std::abs(p.a - q.a) > 2;
        }
    a->release();
    b->release();
    // Keeps two empty pictures from passing as equal: more than 250 * 10 = 2500 pixels must be
    // covered.
    EXPECT_GT(covered, 250 * 10);
    EXPECT_EQ(differing, 0);
}

TEST_F(CanvasRenderTest, CopiesAndResizesKeepThePicture) {
    ZQCanvas* c = canvas(200, 200);
    c->getPen()->setPenColor(eng::Color3B{0, 0, 255});
    line(c, Point(30, 40), Point(30, 40));  // one stamp at (30, 40)
    ZQCanvas* copy = canvas(200, 200);
    // The white fill gives the copy a picture of its own: (100, 100) ends up blank only if cloneTo
    // replaces that picture instead of drawing over it.
    copy->clear(1, 1, 1, 1);
    c->cloneTo(copy);
    EXPECT_TRUE(painted(pixel(copy, 30, 40)));
    EXPECT_EQ(pixel(copy, 30, 40).b, 255);
    EXPECT_TRUE(blank(pixel(copy, 100, 100)));
    ASSERT_NE(copy->getPen(), nullptr);
    EXPECT_NE(copy->getPen(), c->getPen());
    EXPECT_EQ(copy->getPen()->getPenSize(0), 2);

    // The old picture is centred in the new one: (30, 40) moves by (50, 25).
    c->setCanvasSize(300, 250);
    EXPECT_EQ(c->getTouchRect(), eng::Rect(0, 0, 300, 250));
    EXPECT_TRUE(painted(pixel(c, 80, 65)));
    EXPECT_EQ(pixel(c, 80, 65).b, 255);
    EXPECT_TRUE(blank(pixel(c, 30, 40)));

    // A sprite drawn into the picture stays when the sprite is gone.
    eng::Sprite* sprite = eng::Sprite::create("test/pen/square.png");
    // (200, 200) is inside only since the resize, as a canvas 200 wide ends at 199.
    c->drawSprite(sprite, Point(200, 200));
    EXPECT_EQ(sprite->getParent(), nullptr);
    EXPECT_TRUE(painted(pixel(c, 200, 200)));
}

}  // namespace
}  // namespace hospital::test
