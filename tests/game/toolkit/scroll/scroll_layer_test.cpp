// ZQHScrollLayer and ZQVScrollLayer: cells and pages from the children, the scroll range, the viewport
// touch test, the rubber band, releases (page snap, fling, overshoot, glide back) and pausing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "src/toolkit/scroll/ZQScrollLayer.h"
#include "tests/game/toolkit/nodes/ToolkitTest.h"

namespace hospital::test {
namespace {

// Counts what a scroll layer reports.
class ScrollWatcher : public eng::Node {
public:
    // The node is autoreleased, so it has to be added to a parent to outlive the current frame;
    // SetUp does that.
    static ScrollWatcher* create() { return eng::createAutoreleased<ScrollWatcher>(); }
    void onStopped(eng::Node*) { ++stopped; }
    void onPage(eng::Node*, int current, int previous) { pages.push_back({current, previous}); }
    void onTouchAble(eng::Node*, void*) { ++claimed; }
    int stopped = 0;
    int claimed = 0;
    // Page changes in the order they were reported, each as current page, then previous page.
    std::vector<std::pair<int, int>> pages;
};

class ScrollLayerTest : public ToolkitTest {
protected:
    void SetUp() override {
        // The base class goes first because scene() is used right after it.
        ToolkitTest::SetUp();
        watcher = ScrollWatcher::create();
        scene()->addChild(watcher);
    }

    // A plain box with its lower left corner at (x, y) in the layer.
    static eng::Node* box(eng::Node* layer, float x, float y, float w, float h) {
        // With the anchor at (0, 0) the position is the lower left corner, so a box covers x to x
        // + w and expected ranges can be added up directly.
        eng::Node* node = eng::Node::create();
        node->setAnchorPoint(eng::Point(0, 0));
        node->setContentSize(eng::Size(w, h));
        node->setPosition(x, y);
        layer->addChild(node);
        return node;
    }

    // Position, viewport size and page mode are set before initWithSubNodes, because the range is
    // worked out from them and the children: the children must already be in the layer. With enter
    // false the layer is only measured and never joins the scene.
    template <class L>
    L* measured(L* layer, eng::Point at, eng::Size viewport, bool pageMode, bool enter = true) {
        layer->setPosition(at);
        layer->setContentSize(viewport);
        layer->setPageMode(pageMode);
        layer->initWithSubNodes(true);
        // L is a template parameter, so the word template is needed here; without it the compiler
        // would read the angle bracket as a comparison.
        layer->template setOnScrollStoped<ScrollWatcher>(watcher, &ScrollWatcher::onStopped);
        layer->template setOnPageChange<ScrollWatcher>(watcher, &ScrollWatcher::onPage);
        layer->template setOnTouchAble<ScrollWatcher>(watcher, &ScrollWatcher::onTouchAble);
        if (enter) scene()->addChild(layer);
        // Entering the scene can itself report a stop, so the counters are cleared last and tests
        // count only what they cause. The claimed counter is not reset here.
        watcher->stopped = 0;
        watcher->pages.clear();
        return layer;
    }

    // A horizontal row at x = 100, 500 wide, whose children reach x = reach (in 100-wide boxes).
    ZQHScrollLayer* row(float reach, bool pageMode, bool enter = true) {
        ZQHScrollLayer* layer = ZQHScrollLayer::create();
        // The last box takes what is left: a reach of 1020 gives ten boxes of 100 and one of 20.
        for (float x = 0; x < reach; x += 100) box(layer, x, 0, std::min(100.f, reach - x), 100);
        return measured(layer, eng::Point(100, 100), eng::Size(500, 300), pageMode, enter);
    }

    // Not owned here; the scene holds the node, and SetUp makes a new one for each test.
    ScrollWatcher* watcher = nullptr;
};

TEST_F(ScrollLayerTest, PageCountsFollowTheFivePercentRule) {
    // The viewport is 500 wide, so five percent is 25. A reach of 1020 leaves 20 over two pages
    // and stays at 2, while 1026 leaves 26 and gets a third. A row shorter than the viewport, such
    // as 480, still counts as one page.
    const struct {
        float reach;
        float pages;
    } cases[] = {{1020, 2}, {1030, 3}, {500, 1}, {480, 1}, {1000, 2}, {1026, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reach);
        ZQHScrollLayer* layer = row(c.reach, true, false);
        EXPECT_EQ(layer->getPageCount(), c.pages);
    }
}

TEST_F(ScrollLayerTest, HorizontalRangeCellsAndTagsByPosition) {
    ZQHScrollLayer* layer = ZQHScrollLayer::create();
    // Given right to left, with gaps of 100 between them and document tags that must be replaced.
    eng::Node* c = box(layer, 1000, 0, 200, 100);
    eng::Node* b = box(layer, 500, 0, 400, 100);
    eng::Node* a = box(layer, 0, 0, 400, 100);
    c->setTag(77);
    measured(layer, eng::Point(100, 100), eng::Size(500, 300), false);
    // The lowest position puts the right end of the content at the right edge of the viewport: 100
    // + 500 - 1200 = -600. The highest is the layer's own starting x.
    EXPECT_EQ(layer->getMinPosition(), -600);
    EXPECT_EQ(layer->getMaxPosition(), 100);
    EXPECT_EQ(layer->getContentWidth(), 1200);
    // Tags follow x and not the order of adding, so c, added first with tag 77, ends up with 2.
    EXPECT_EQ(a->getTag(), 0);
    EXPECT_EQ(b->getTag(), 1);
    EXPECT_EQ(c->getTag(), 2);
    ASSERT_EQ(layer->getItemCount(), 3);
    // Cells meet in the middle of each gap; the last ends at the last child's right edge.
    EXPECT_EQ(layer->getItem(0)->getWidth(), 450);
    EXPECT_EQ(layer->getItem(1)->getWidth(), 500);
    EXPECT_EQ(layer->getItem(2)->getWidth(), 250);
    EXPECT_EQ(layer->getItem(0)->getHeight(), 300);
    EXPECT_EQ(layer->getScrollRect(), eng::Rect(100, 100, 500, 300));
    EXPECT_FALSE(layer->getItem(0)->getContentZQBase());  // plain nodes have no toolkit side
    // Entering placed the free layer at its origin and reported it.
    EXPECT_EQ(layer->getPositionX(), 100);
    EXPECT_TRUE(layer->isFirstPageShown());
}

TEST_F(ScrollLayerTest, VerticalRangePagesAndTagsTopToBottom) {
    ZQVScrollLayer* layer = ZQVScrollLayer::create();
    eng::Node* low = box(layer, 0, -300, 100, 100);
    eng::Node* mid = box(layer, 0, 0, 100, 100);
    eng::Node* top = box(layer, 0, 250, 100, 100);
    measured(layer, eng::Point(200, 200), eng::Size(300, 400), false);
    // The height counts from the top of the viewport, at 400, down to the lowest child's bottom at
    // -300, which is 700, and not from the top child's edge at 350. Scrolling moves the layer up,
    // so the start, 200, is the minimum and 200 + 700 - 400 = 500 the maximum.
    EXPECT_EQ(layer->getContentHeight(), 700);
    EXPECT_EQ(layer->getMinPosition(), 200);
    EXPECT_EQ(layer->getMaxPosition(), 500);
    EXPECT_EQ(layer->getPageCount(), 2);
    EXPECT_EQ(top->getTag(), 0);
    EXPECT_EQ(mid->getTag(), 1);
    EXPECT_EQ(low->getTag(), 2);
    // Page from position: fractions as they are, past the end the last page.
    EXPECT_FLOAT_EQ(layer->getPageFromPosition(300), 0.25f);
    EXPECT_EQ(layer->getPageFromPosition(1000), 1);
}

TEST_F(ScrollLayerTest, DegenerateRowsHaveNoPagesAndKeepTheirPlace) {
    ZQVScrollLayer* empty = ZQVScrollLayer::create();
    measured(empty, eng::Point(10, 20), eng::Size(300, 400), true);
    EXPECT_EQ(empty->getPageCount(), 0);
    EXPECT_EQ(empty->getMaxPosition(), 20);
    ZQHScrollLayer* flat = ZQHScrollLayer::create();
    box(flat, 0, 0, 100, 100);
    measured(flat, eng::Point(30, 40), eng::Size(0, 300), true);
    EXPECT_EQ(flat->getPageCount(), 0);
    // The viewport width is 0 here, and the page must still come out as 0 and not as the result of
    // a division by zero.
    EXPECT_EQ(flat->getPageFromPosition(0), 0);
    ZQHScrollLayer* none = ZQHScrollLayer::create();
    measured(none, eng::Point(50, 60), eng::Size(500, 300), true);
    for (ZQScrollLayer* layer : std::vector<ZQScrollLayer*>{empty, flat, none}) {
        const eng::Point before = layer->getPosition();
        // The three layers share one watcher, so the count starts again for each.
        watcher->stopped = 0;
        layer->showNextPage();
        layer->updateScrollPosition(-500, 100);
        h().wait(0.5);
        EXPECT_EQ(layer->getPosition(), before);
        // One report for each of the two calls: even a layer that cannot move tells its listener
        // that scrolling is over.
        EXPECT_EQ(watcher->stopped, 2);
        EXPECT_TRUE(watcher->pages.empty());
    }
}

TEST_F(ScrollLayerTest, FreeReleasesFlingByDuration) {
    // The offset is -40 from -200. Up to 100 ms the layer travels twice the offset, to -280; at
    // 101 and 150 ms once, to -240; at 250 and 299 ms it ends where it was but still reports the
    // stop late. From 300 ms on there is no fling and the stop is reported at once.
    const struct {
        int64_t ms;
        float end;
        bool stoppedAtOnce;
    } cases[] = {{0, -280, false}, {100, -280, false}, {101, -240, false}, {150, -240, false},
                 {250, -200, false}, {299, -200, false}, {300, -200, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        ZQHScrollLayer* layer = row(1200, false);
        layer->setPositionX(-200);
        // The release is fed in directly with its offset and duration, so the exact millisecond
        // limits can be tested without real touches.
        layer->updateScrollPosition(-40, c.ms);
        EXPECT_EQ(watcher->stopped, c.stoppedAtOnce ? 1 : 0);
        // The two waits bracket the end of the movement: no report after 0.25 s, exactly one after
        // 0.35 s.
        h().wait(0.25);
        if (!c.stoppedAtOnce) {
            EXPECT_EQ(watcher->stopped, 0);
        }
        h().wait(0.1);
        EXPECT_FLOAT_EQ(layer->getPositionX(), c.end);
        EXPECT_EQ(watcher->stopped, 1);
        EXPECT_EQ(layer->getPositionY(), 100);  // only the scrolling coordinate moves
        layer->removeFromParent();
    }
    // A slow or short release inside the range stops at once; a small offset is no fling.
    ZQHScrollLayer* layer = row(1200, false);
    layer->setPositionX(-200);
    layer->updateScrollPosition(-30, 100);
    EXPECT_EQ(watcher->stopped, 1);
}

TEST_F(ScrollLayerTest, AFlingPastAnEndOvershootsByExactlyFifty) {
    // The range is -600 to 100. From -580 a doubled offset of -40 would reach -660, and from -300
    // a doubled -300 would reach -900, yet both turn at -650. At the other end 80 + 80 = 160 is
    // cut to 150.
    const struct {
        float from, offset, extreme, end;
    } cases[] = {{-580, -40, -650, -600}, {-300, -300, -650, -600}, {80, 40, 150, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        ZQHScrollLayer* layer = row(1200, false);
        layer->setPositionX(c.from);
        layer->updateScrollPosition(c.offset, 100);
        float extreme = c.from;
        // The position is read after every step because the turning point is passed on the way and
        // cannot be seen in the final position.
        for (int i = 0; i < 40; ++i) {
            h().step();
            const float x = layer->getPositionX();
            extreme = c.offset < 0 ? std::min(extreme, x) : std::max(extreme, x);
        }
        EXPECT_FLOAT_EQ(extreme, c.extreme);
        EXPECT_FLOAT_EQ(layer->getPositionX(), c.end);
        // Going out and coming back count as one scroll, with a single report at the end.
        EXPECT_EQ(watcher->stopped, 1);
        layer->removeFromParent();
    }
}

TEST_F(ScrollLayerTest, AnOverScrolledReleaseGlidesBack) {
    ZQHScrollLayer* layer = row(1200, false);
    // 60 beyond the maximum of 100. The release has no offset and is slow, so only the way back to
    // the edge remains.
    layer->setPositionX(160);
    layer->updateScrollPosition(0, 500);
    h().wait(0.1);
    EXPECT_GT(layer->getPositionX(), 100);
    EXPECT_EQ(watcher->stopped, 0);
    h().wait(0.15);
    EXPECT_FLOAT_EQ(layer->getPositionX(), 100);
    EXPECT_EQ(watcher->stopped, 1);
}

TEST_F(ScrollLayerTest, PageModeReleasesAndPageChanges) {
    ZQHScrollLayer* layer = row(1500, true);  // three pages of 500
    ASSERT_EQ(layer->getPageCount(), 3);
    // The pages lie at x 100, -400 and -900. All steps run on one layer, so each starts from the
    // page the previous one left and their order matters. An offset of exactly 100 snaps back, 101
    // turns the page, and -300 on the last page has nowhere to go.
    const struct {
        float offset;
        int page;
        float x;
    } steps[] = {{-100, 0, 100}, {-101, 1, -400}, {100, 1, -400}, {-150, 2, -900}, {-300, 2, -900}, {101, 1, -400}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.offset);
        layer->updateScrollPosition(s.offset, 500);
        h().wait(0.35);
        EXPECT_EQ(layer->getCurrentPage(), s.page);
        EXPECT_FLOAT_EQ(layer->getPositionX(), s.x);
    }
    const std::vector<std::pair<int, int>> changes = {{1, 0}, {2, 1}, {1, 2}};
    EXPECT_EQ(watcher->pages, changes);
    // Every release reports a stop, including the three that stay on their page and so add no page
    // change.
    EXPECT_EQ(watcher->stopped, 6);
}

TEST_F(ScrollLayerTest, RubberBandHalvesAtFiftyAndQuartersAtOneFifty) {
    // A finger move of 20 shifts the layer by 10 when it is 50 past the edge, from 150 to 160, and
    // by 5 when it is 150 past, from 250 to 255.
    const struct {
        float over;
        float factor;
    } cases[] = {{50, 0.5f}, {150, 0.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.over);
        ZQHScrollLayer* layer = row(1200, false);
        layer->setPositionX(100 + c.over);
        h().touchDown(1, eng::Point(300, 200));
        h().step();
        h().touchMove(1, eng::Point(320, 200));
        h().step();
        EXPECT_FLOAT_EQ(layer->getPositionX(), 100 + c.over + 20 * c.factor);
        h().touchUp(1, eng::Point(320, 200));
        h().wait(0.5);
        EXPECT_FLOAT_EQ(layer->getPositionX(), 100);
        // Removed so that the next layer, at the same place, gets the touches alone.
        layer->removeFromParent();
    }
    // Inside the range the layer follows the finger.
    ZQHScrollLayer* layer = row(1200, false);
    // The drag lasts a whole second, too slow for a fling, so the layer ends exactly 200 to the
    // left.
    h().drag(eng::Point(400, 200), eng::Point(200, 200), 1.0);
    h().wait(0.5);
    EXPECT_FLOAT_EQ(layer->getPositionX(), -100);
}

TEST_F(ScrollLayerTest, OnlyTouchesInsideTheViewportAreClaimed) {
    ZQHScrollLayer* layer = row(1200, false);
    layer->setPositionX(-200);  // children now drawn from x = −200 on, the viewport stays at 100…600
    // The viewport covers x 100 to 600 and y 100 to 400. The point (590, 390) has no child under
    // it and is still claimed, while (50, 200) and (700, 200) are level with the row but outside
    // and are not.
    const struct {
        eng::Point at;
        int claimed;
    } taps[] = {{{150, 200}, 1}, {{590, 390}, 1}, {{50, 200}, 0}, {{700, 200}, 0}, {{300, 450}, 0}};
    for (const auto& t : taps) {
        // Reset for each tap, since the tests' shared setup leaves this counter alone.
        watcher->claimed = 0;
        h().tap(t.at);
        h().wait(0.4);
        EXPECT_EQ(watcher->claimed, t.claimed) << t.at.x << "," << t.at.y;
    }
}

TEST_F(ScrollLayerTest, ADragStopsAGlideWithoutScrollStopped) {
    ZQHScrollLayer* layer = row(1200, false);
    layer->setPositionX(-200);
    // A release of 150 ms aims at -240, so after 0.1 s the layer is still under way.
    layer->updateScrollPosition(-40, 150);
    h().wait(0.1);
    const float x = layer->getPositionX();
    EXPECT_LT(x, -200);
    h().touchDown(1, eng::Point(300, 200));
    // Longer than the glide would have needed, so an unchanged x shows that the touch ended it and
    // did not merely delay it.
    h().wait(0.5);
    EXPECT_FLOAT_EQ(layer->getPositionX(), x);
    EXPECT_EQ(watcher->stopped, 0);
    h().touchUp(1, eng::Point(300, 200));  // a tap is a release too: in range, stopped at once
    h().step();
    EXPECT_EQ(watcher->stopped, 1);
}

TEST_F(ScrollLayerTest, PausedLayersIgnoreDragsUntilResumedATenthLater) {
    ZQHScrollLayer* layer = row(1200, false);
    layer->pauseScroll();
    EXPECT_TRUE(layer->isScrollPaused());
    h().drag(eng::Point(400, 200), eng::Point(200, 200), 0.5);
    h().step();
    EXPECT_EQ(layer->getPositionX(), 100);
    EXPECT_EQ(watcher->stopped, 0);
    layer->resumeScroll();
    // Resuming takes effect after a delay: still paused at 0.05 s, running by 0.15 s. A drag in
    // between would be ignored.
    h().wait(0.05);
    EXPECT_TRUE(layer->isScrollPaused());
    h().wait(0.1);
    EXPECT_FALSE(layer->isScrollPaused());
    // Resuming gives back only the horizontal direction; a row must not become movable on y.
    EXPECT_TRUE(layer->moveAbleX);
    EXPECT_FALSE(layer->moveAbleY);
    h().drag(eng::Point(400, 200), eng::Point(200, 200), 0.5);
    h().wait(0.5);
    EXPECT_FLOAT_EQ(layer->getPositionX(), -100);
}

}  // namespace
}  // namespace hospital::test
