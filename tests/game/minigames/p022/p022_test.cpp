// The scars game: cells over a rectangle, the segment times, what initP022 builds from its layout, and
// a pill whose path document is missing or holds bad point texts.
#include "engine/scene/Director.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/game/minigames/P022.h"
#include "src/toolkit/draw/ZQCanvas.h"
#include "src/toolkit/draw/ZQPen.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "tests/game/support/GameHarness.h"

namespace hospital::test {
namespace {

using eng::Point;
using eng::Rect;

class P022Test : public GameHarnessTest {
protected:
    P022* build() {
        P022* game = P022::create();
        EXPECT_TRUE(game->initP022());
        scene()->addChild(game);
        return game;
    }
};

TEST_F(P022Test, CellsCoverTheRectangleAndGoOneAtATime) {
    std::vector<Rect> cells;
    P022::separRect(cells, Rect(0, 0, 50, 30), 20, 20);  // the far cells reach past the rectangle
    EXPECT_EQ(cells, (std::vector<Rect>{Rect(0, 0, 20, 20), Rect(20, 0, 20, 20), Rect(40, 0, 20, 20),
                                        Rect(0, 20, 20, 20), Rect(20, 20, 20, 20), Rect(40, 20, 20, 20)}));
    P022::eraseVectorElement(cells, Point(45, 25));
    P022::eraseVectorElement(cells, Point(45, 25));  // that cell is gone: nothing else goes
    P022::eraseVectorElement(cells, Point(500, 500));
    EXPECT_EQ(cells.size(), 5u);
    std::vector<Rect> none;
    P022::separRect(none, Rect(10, 10, 0, 40), 20, 20);
    EXPECT_TRUE(none.empty());
}

TEST_F(P022Test, SegmentTimesFollowTheTable) {
    struct Case {
        int mark, segment;
        float seconds;
    };
    for (const Case& c : {Case{1, 1, 1.0f}, Case{1, 2, 0.7f}, Case{1, 3, 0.7f}, Case{2, 2, 1.0f}, Case{4, 1, 1.5f},
                          Case{6, 3, 1.7f}, Case{6, 4, 1.0f}, Case{8, 1, 1.0f}})
        EXPECT_FLOAT_EQ(P022::segmentSeconds(c.mark, c.segment), c.seconds) << c.mark << "/" << c.segment;
    EXPECT_EQ(P022::thresholdOf(2), 6);
    EXPECT_EQ(P022::thresholdOf(3), 3);
}

TEST_F(P022Test, BuildsNumberedMarksEachOnItsOwnEraserCanvas) {
    P022* game = build();
    for (int k = 1; k <= P022::kMarks; ++k) {
        SpriteDisease* mark = game->getMark(k);
        ASSERT_NE(mark, nullptr) << k;
        EXPECT_EQ(mark->getUserTag(), static_cast<float>(k));
        EXPECT_EQ(mark->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
        EXPECT_FALSE(mark->isVisible());  // the canvas shows it
        ZQCanvas* canvas = game->getCanvas(k);
        ASSERT_NE(canvas, nullptr) << k;
        EXPECT_EQ(canvas->getCanvasSize(), mark->getContentSize());
        EXPECT_EQ(canvas->getPosition(), mark->getPosition());
        EXPECT_EQ(canvas->getTouchDrawPriority(), -1);
        EXPECT_FALSE(canvas->swallowsTouches);
        ASSERT_NE(canvas->getPen(), nullptr);
        EXPECT_EQ(canvas->getPen()->getPenSize(0), 0.5f);
        EXPECT_EQ(game->getCells(k).size(), k == 2 ? 12u : 9u);
    }
    EXPECT_EQ(game->getPill()->getUserTag(), 1);
}

TEST_F(P022Test, APathThatCannotBeReadEndsAtOnce) {
    P022* game = build();
    ZQSprite* pill = game->getPill();
    const size_t mark = logMark();
    game->startPlayButtonEffect(pill, "disease/P022/missing.plist");
    h().step(2);
    EXPECT_EQ(pill->getUserTag(), 2);  // arrived at mark 1 at once

    // Bad point texts are skipped; the one good anchor is where the pill jumps, with nothing to travel.
    game->startPlayButtonEffect(pill, "test/p022/bad_points.plist");
    EXPECT_EQ(pill->getPosition(), Point(10, 20));
    h().step(2);
    EXPECT_EQ(pill->getUserTag(), 3);
    int bad = 0;
    for (const std::string& line : logSince(mark)) bad += line.find("bad point text") != std::string::npos;
    EXPECT_EQ(bad, 3);
}

}  // namespace
}  // namespace hospital::test
