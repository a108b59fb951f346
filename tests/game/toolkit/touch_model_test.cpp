// The single-touch path of ZQBase driven through the director's touch dispatcher: callback order,
// the click tolerance, double clicks, drags with veto, rewrite and clamp, exclusive touches,
// enabling and toggle selection.
#include <gtest/gtest.h>

#include "tests/game/toolkit/ZQTestNode.h"

namespace hospital::test {
namespace {

using Configure = std::function<void(ZQTestNode&)>;

// Each of these switches off one ability and leaves the other as addNode() set it. A case with an
// empty Configure therefore gets a node that is both clickable and movable, where the release has
// to choose between a click and a move end.
const Configure clickOnly = [](ZQTestNode& n) { n.moveAble = false; };
const Configure moveOnly = [](ZQTestNode& n) { n.clickAble = false; };

// Tests send touches by id and world position to the dispatcher and compare the callbacks
// collected in the trace, together with the node's state. Nodes are 100 by 100, so one placed at
// 100,100 is pressed in its middle at 150,150. The id held in ZQBase::globalMovingTouchId and the
// selected toggle node are shared by all nodes, so a case has to end its touch and give up its
// selection before the next one starts.
class TouchModelTest : public ZQBaseTest {};

// One string per scenario, in the order the game logic expects.
TEST_F(TouchModelTest, CallbackOrderTraces) {
    struct Case {
        const char* name;
        Configure configure;
        std::vector<eng::Point> moves;  // then released at the last point (or where it began)
        bool cancel;
        const char* trace;
    };
    // Two rules show up in the traces. A move on a node that cannot be moved still asks
    // beforeMoving but goes no further. The release looks at the final distance: 180 then 160 ends
    // 10 from the press and clicks, while ending at 180 is 30 away and gives moveEnded.
    const Case cases[] = {
        {"tap", clickOnly, {}, false, "touchAble(A) click(A) touchEnded(A)"},
        {"tap with a move within 15", clickOnly, {{155, 155}}, false,
         "touchAble(A) beforeMoving(A) click(A) touchEnded(A)"},
        {"tap with toggle",
         [](ZQTestNode& n) {
             n.moveAble = false;
             n.toggleSelectOnClick = true;
         },
         {}, false, "touchAble(A) selected(A) click(A) touchEnded(A)"},
        {"drag", moveOnly, {{170, 150}, {190, 150}}, false,
         "touchAble(A) beforeMoving(A) willMoveTo(A) moving(A) beforeMoving(A) willMoveTo(A) moving(A) "
         "moveEnded(A) touchEnded(A)"},
        {"drag with toggle",
         [](ZQTestNode& n) {
             n.clickAble = false;
             // Toggling also happens at the end of a drag on a node that is not clickable, and
             // selected comes before moveEnded just as it comes before click in a tap.
             n.toggleSelectOnClick = true;
         },
         {{190, 150}}, false,
         "touchAble(A) beforeMoving(A) willMoveTo(A) moving(A) selected(A) moveEnded(A) touchEnded(A)"},
        {"clickable drag released within 15", {}, {{180, 150}, {160, 150}}, false,
         "touchAble(A) beforeMoving(A) willMoveTo(A) moving(A) beforeMoving(A) willMoveTo(A) moving(A) "
         "click(A) touchEnded(A)"},
        {"clickable drag released farther away", {}, {{180, 150}}, false,
         "touchAble(A) beforeMoving(A) willMoveTo(A) moving(A) moveEnded(A) touchEnded(A)"},
        {"cancel of a tap that had not strayed", clickOnly, {}, true,
         "touchAble(A) touchCancelled(A) click(A) touchEnded(A)"},
        {"cancel of a drag", moveOnly, {{190, 150}}, true,
         "touchAble(A) beforeMoving(A) willMoveTo(A) moving(A) touchCancelled(A) moveEnded(A) touchEnded(A)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZQTestNode* node = addNode("A", 100, 100, c.configure);
        // Follows the finger, so the release happens at the last move, or at the press when there
        // was none. A release elsewhere would bring an offset that the moves never had.
        eng::Point at(150, 150);
        touches()->touchBegan(0, at.x, at.y);
        for (eng::Point p : c.moves) {
            touches()->touchMoved(0, p.x, p.y);
            at = p;
        }
        // A cancel is reported first and then runs the same ending as a release, which is why the
        // cancelled tap still has click and touchEnded in its trace.
        if (c.cancel) {
            touches()->touchCancelled(0, at.x, at.y);
        } else {
            touches()->touchEnded(0, at.x, at.y);
        }
        EXPECT_EQ(trace.take(), c.trace);
        EXPECT_FALSE(node->isTouching());
        // The shared id must be free again after a cancel as well as after a release; a stale id
        // would make exclusive nodes refuse the next touch.
        EXPECT_EQ(ZQBase::globalMovingTouchId, -1);
        node->removeFromParent();
        // The toggle cases leave their node selected in a pointer shared by all nodes. Clearing it
        // keeps a later toggle case from deselecting the earlier node and adding an entry to its
        // trace.
        ZQBase::toggleSelectedObj = nullptr;
    }
    EXPECT_TRUE(logged("ZQUtils: touchCancelled: touch cancelled"));
}

// The click tolerance is measured in the world from where the touch began, strictly below 15 on
// both axes, and recomputed on every move.
TEST_F(TouchModelTest, ClickTolerance) {
    struct Case {
        std::vector<eng::Point> offsets;
        bool clicks;
    };
    // The limit holds in both directions and for each axis: 14.9 clicks, 15 does not, and 14 on x
    // with 15 on y does not either. Going out to 40 and back to 14 clicks again, so having strayed
    // is not remembered.
    const Case cases[] = {
        {{{14.9f, 14.9f}}, true},
        {{{-14.9f, -14.9f}}, true},
        {{{15, 0}}, false},
        {{{0, -15}}, false},
        {{{40, 0}, {14, 0}}, true},
        {{{40, 0}, {14, 15}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.offsets.back().x) + "," + testing::PrintToString(c.offsets.back().y));
        // An empty Configure leaves the node clickable and movable, so every case must end in
        // exactly one of the two outcomes checked below.
        ZQTestNode* node = addNode("A", 0, 0, {});
        touches()->touchBegan(0, 50, 50);
        for (eng::Point d : c.offsets) touches()->touchMoved(0, 50 + d.x, 50 + d.y);
        // Read before the release, because it is the running verdict that the release acts on.
        EXPECT_EQ(node->isMaybeClick(), c.clicks);
        touches()->touchEnded(0, 50 + c.offsets.back().x, 50 + c.offsets.back().y);
        const std::string t = trace.take();
        EXPECT_EQ(t.find("click(A)") != std::string::npos, c.clicks) << t;
        // A node that is clickable and movable gets the click or the move end, never both.
        EXPECT_EQ(t.find("moveEnded(A)") != std::string::npos, !c.clicks) << t;
        node->removeFromParent();
    }
}

// Release times in ms on a clock set to the millisecond; the first release comes 100 ms after the
// clock's zero, so a first click is never taken for the second half of a double click.
TEST_F(TouchModelTest, DoubleClickInterval) {
    struct Case {
        const char* name;
        std::vector<int64_t> releases;
        bool dblSlot;
        const char* trace;
    };
    // An interval of exactly 250 ms still counts and 251 does not. The third release is measured
    // against the second even when that one was a double click itself: 600 - 350 = 250 gives
    // another dblClick, and 601 gives a plain click.
    const Case cases[] = {
        {"250 ms apart", {100, 350}, true, "click(A) dblClick(A)"},
        {"251 ms apart", {100, 351}, true, "click(A) click(A)"},
        {"no double-click slot", {100, 350}, false, "click(A) click(A)"},
        {"a third release within 250 ms", {100, 350, 600}, true, "click(A) dblClick(A) dblClick(A)"},
        {"a third release later", {100, 350, 601}, true, "click(A) dblClick(A) click(A)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZQTestNode* node = addNode("A", 0, 0, [&](ZQTestNode& n) {
            n.moveAble = false;
            // Null slots for the touch start and end leave click and dblClick as the only words in
            // the trace.
            n.setOnTouchAble<ZQTestHandler>(nullptr, nullptr);
            n.setOnTouchEnded<ZQTestHandler>(nullptr, nullptr);
            // Without this slot a quick second release falls back to an ordinary click instead of
            // being lost.
            if (!c.dblSlot) n.setOnDblClick<ZQTestHandler>(nullptr, nullptr);
        });
        for (int64_t ms : c.releases) {
            // The press comes 40 ms before its release. In the 251 ms case the second press is
            // only 211 ms after the first release and still gives two clicks, so the interval runs
            // from release to release.
            atMs(ms - 40);
            touches()->touchBegan(0, 50, 50);
            atMs(ms);
            touches()->touchEnded(0, 50, 50);
        }
        EXPECT_EQ(trace.take(), c.trace);
        node->removeFromParent();
    }
}

// Absolute drags follow the total offset from the start; relative ones add each step to where the
// node is. A veto keeps the node still and suppresses that step's moving callback.
TEST_F(TouchModelTest, WillMoveToVetoAndRewrite) {
    struct Case {
        const char* name;
        bool relative;
        // One answer is used for each step, in order; an empty list accepts every step.
        std::vector<bool> answers;
        bool rewrite;
        eng::Point after;  // node position after moves to x = 160, 170, 180
        int movingCalls;
    };
    // The finger makes three steps of 10 from 150. An absolute drag ends at 100 + 30 = 130 even
    // after a vetoed middle step, whereas a relative one adds 10 twice and ends at 120. With the
    // last step vetoed, the absolute node stays where the second step put it, at 120.
    const Case cases[] = {
        {"absolute, all accepted", false, {}, false, {130, 100}, 3},
        {"absolute, middle vetoed: the next step jumps to start + total offset", false, {true, false, true}, false,
         {130, 100}, 2},
        {"relative, middle vetoed: the step is lost", true, {true, false, true}, false, {120, 100}, 2},
        {"absolute, last vetoed", false, {true, true, false}, false, {120, 100}, 2},
        {"rewritten x, y", false, {}, true, {7, 9}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZQTestNode* node = addNode("A", 100, 100, [&](ZQTestNode& n) {
            n.clickAble = false;
            n.setRelativeMove(c.relative);
        });
        // The handler is shared by all cases, so its answers, its rewrite target and its recorded
        // events are set anew before each drag.
        m_handler->willMoveAnswers = c.answers;
        m_handler->rewrite = c.rewrite;
        m_handler->rewriteTo = eng::Point(7, 9);
        m_handler->events.clear();
        touches()->touchBegan(0, 150, 150);
        for (float x : {160.f, 170.f, 180.f}) touches()->touchMoved(0, x, 150);
        // Checked before the release, so the position is the work of the moves alone.
        EXPECT_EQ(node->getPosition(), c.after);
        touches()->touchEnded(0, 180, 150);
        const std::string t = trace.take();
        int moving = 0;
        // Counts the moving callbacks. The search is case-sensitive, so beforeMoving( does not
        // match, and it resumes one character further on to get past the hit just found.
        for (size_t at = t.find("moving("); at != std::string::npos; at = t.find("moving(", at + 1)) ++moving;
        EXPECT_EQ(moving, c.movingCalls) << t;
        node->removeFromParent();
    }
    m_handler->rewrite = false;
}

TEST_F(TouchModelTest, FixedAxesAndMovableRectangle) {
    struct Case {
        const char* name;
        bool moveX, moveY;
        eng::Rect rect;
        eng::Point to;     // where the finger goes (it began at 150, 150 on a node at 100, 100)
        eng::Point after;  // node position
    };
    // From 150,150 to 250,90 is +100,-60, which takes a free node to 200,40. The rectangle limits
    // the node's position: a width of 0 at x = 50 pins x, and y stays within 0 to 100. Going up to
    // 400 asks for y = 350 and gives 100, and going down to -100 asks for -150 and gives 0. A
    // rectangle with no size at all sets no limit.
    const Case cases[] = {
        {"free", true, true, {}, {250, 90}, {200, 40}},
        {"x only", true, false, {}, {250, 90}, {200, 100}},
        {"y only", false, true, {}, {250, 90}, {100, 40}},
        {"0 x 100 rectangle: x pinned, y in its band", true, true, {50, 0, 0, 100}, {250, 90}, {50, 40}},
        {"0 x 100 rectangle, above the band", true, true, {50, 0, 0, 100}, {0, 400}, {50, 100}},
        {"0 x 100 rectangle, below the band", true, true, {50, 0, 0, 100}, {300, -100}, {50, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZQTestNode* node = addNode("A", 100, 100, [&](ZQTestNode& n) {
            n.clickAble = false;
            n.moveAbleX = c.moveX;
            n.moveAbleY = c.moveY;
            n.setCustomizeMoveAbleRect(c.rect);
        });
        touches()->touchBegan(0, 150, 150);
        touches()->touchMoved(0, c.to.x, c.to.y);
        EXPECT_EQ(node->getPosition(), c.after);
        touches()->touchEnded(0, c.to.x, c.to.y);
        node->removeFromParent();
    }
    trace.take();

    // Neither axis: the node stays and the moving callback carries the touch in the parent's space.
    ZQTestNode* fixed = addNode("A", 100, 100, [](ZQTestNode& n) {
        // The node has to remain movable as a whole to claim the touch; it is the two axis flags
        // that hold it in place.
        n.clickAble = false;
        n.moveAbleX = n.moveAbleY = false;
    });
    m_handler->events.clear();
    touches()->touchBegan(0, 150, 150);
    touches()->touchMoved(0, 180, 120);
    // With both axes fixed there is no target position to approve, so willMoveTo is not asked, but
    // moving still reports where the finger is.
    EXPECT_EQ(trace.take(), "touchAble(A) beforeMoving(A) moving(A)");
    EXPECT_EQ(fixed->getPosition(), eng::Point(100, 100));
    // Of the three callbacks, moving is the one that records an event. The ASSERT guards the index
    // used below.
    ASSERT_EQ(m_handler->events.size(), 1u);
    EXPECT_EQ(m_handler->events[0].x, 180);
    EXPECT_EQ(m_handler->events[0].y, 120);
    touches()->touchEnded(0, 180, 120);
}

// The event record: parent-space position, offsets, maximum offset, step, turn and duration.
TEST_F(TouchModelTest, TouchEventFields) {
    auto* parent = eng::Node::create();
    // The shift and the scale make parent-space and world values differ, so a field filled from
    // the wrong space cannot match by chance.
    parent->setPosition(1000, 0);
    parent->setScale(2);
    m_root->addChild(parent);
    ZQTestNode* node = ZQTestNode::create(&trace, "A");
    m_handler->bindAll(*node);
    // A node that cannot be clicked ends the drag with moveEnded, which makes that event the first
    // one recorded at the release.
    node->clickAble = false;
    node->setPosition(0, 0);
    parent->addChild(node);  // covers the world from (1000, 0) to (1200, 200)

    atMs(1000);
    touches()->touchBegan(0, 1100, 100);
    atMs(1016);
    touches()->touchMoved(0, 1200, 100);  // right by 100: direction x = 1
    atMs(1032);
    touches()->touchMoved(0, 1150, 130);  // back left by 50: the direction turned at (1200, 100)
    atMs(1100);
    // Drops the events of the two moves, so that index 0 below is the one from the release.
    m_handler->events.clear();
    touches()->touchEnded(0, 1150, 130);
    ASSERT_EQ(m_handler->events.size(), 2u);  // move ended and touch ended
    const ZQTouchEvent& e = m_handler->events[0];
    EXPECT_FLOAT_EQ(e.x, 75);  // (1150 − 1000) / 2
    EXPECT_FLOAT_EQ(e.y, 65);
    // Offsets from the start are in the parent's space: (1150 - 1100) / 2 = 25 and (130 - 100) / 2
    // = 15. The world offsets below are the same distances undivided, 50 and 30.
    EXPECT_FLOAT_EQ(e.offsetFromStartX, 25);
    EXPECT_FLOAT_EQ(e.offsetFromStartY, 15);
    EXPECT_FLOAT_EQ(e.worldOffsetX, 50);
    EXPECT_FLOAT_EQ(e.worldOffsetY, 30);
    // The maximum keeps the 100 reached by the first move, although the finger came back to 50
    // before the release.
    EXPECT_FLOAT_EQ(e.maxOffsetX, 100);
    EXPECT_FLOAT_EQ(e.maxOffsetY, 30);
    EXPECT_FLOAT_EQ(e.stepX, 0);  // released where the last move was
    EXPECT_FLOAT_EQ(e.stepY, 0);
    // Measured from the turn at 1200,100 and not from the start: 1150 - 1200 = -50 and 130 - 100 =
    // 30.
    EXPECT_FLOAT_EQ(e.sinceTurnX, -50);
    EXPECT_FLOAT_EQ(e.sinceTurnY, 30);
    // From the press at 1000 to the release at 1100 on the test's clock.
    EXPECT_EQ(e.duration, 100);
    EXPECT_NE(e.touch, nullptr);
    trace.take();
}

TEST_F(TouchModelTest, ClaimingRules) {
    struct Case {
        const char* name;
        Configure configure;
        eng::Point at;
        bool claims;
    };
    // A custom rectangle replaces the node's own area instead of adding to it. In node space, -50
    // with a width of 10 covers 50 to 60 in the world for a node at 100, so 55 hits and the node's
    // middle misses. A world rectangle ignores the node's position, and cancelling it brings back
    // the node's own area, which 10,10 is outside of.
    const Case cases[] = {
        {"inside", {}, {150, 150}, true},
        {"on the edge", {}, {200, 200}, true},
        {"outside", {}, {201, 150}, false},
        {"neither clickable nor movable", [](ZQTestNode& n) { n.clickAble = n.moveAble = false; }, {150, 150}, false},
        {"disabled", [](ZQTestNode& n) { n.setEnabled(false, false); }, {150, 150}, false},
        {"hidden", [](ZQTestNode& n) { n.setVisible(false); }, {150, 150}, false},
        {"hidden but invisible-touchable",
         [](ZQTestNode& n) {
             n.setVisible(false);
             // The flag lifts just the visibility test, so a hidden node can serve as an unseen
             // touch area.
             n.setInvisibleTouchAble(true);
         },
         {150, 150}, true},
        {"touch rectangle in node space", [](ZQTestNode& n) { n.setCustomizeTouchRect({-50, -50, 10, 10}, true); },
         {55, 55}, true},
        {"touch rectangle in node space, content missed",
         [](ZQTestNode& n) { n.setCustomizeTouchRect({-50, -50, 10, 10}, true); }, {150, 150}, false},
        {"touch rectangle in world space", [](ZQTestNode& n) { n.setCustomizeTouchRect({0, 0, 20, 20}, false); },
         {10, 10}, true},
        {"touch rectangle cancelled",
         [](ZQTestNode& n) {
             n.setCustomizeTouchRect({0, 0, 20, 20}, false);
             n.cancelCustomizeTouchRect();
         },
         {10, 10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZQTestNode* node = addNode("A", 100, 100, c.configure);
        touches()->touchBegan(0, c.at.x, c.at.y);
        EXPECT_EQ(node->isTouching(), c.claims);
        touches()->touchEnded(0, c.at.x, c.at.y);
        // A refused touch must leave no callback at all, and a claimed one leaves at least one
        // entry.
        EXPECT_EQ(trace.take().empty(), !c.claims);
        node->removeFromParent();
    }

    // A hidden ancestor hides the node too.
    auto* parent = eng::Node::create();
    parent->setVisible(false);
    m_root->addChild(parent);
    ZQTestNode* node = ZQTestNode::create(&trace, "B");
    // Bound like the nodes in the table, so the refusal below comes from the hidden parent and not
    // from a node that lacks abilities.
    m_handler->bindAll(*node);
    parent->addChild(node);
    touches()->touchBegan(0, 50, 50);
    EXPECT_FALSE(node->isTouching());
    touches()->touchEnded(0, 50, 50);
}

// Only one touch at a time is tracked by exclusive toolkit nodes.
TEST_F(TouchModelTest, ExclusiveTouch) {
    ZQTestNode* a = addNode("A", 0, 0, clickOnly);
    ZQTestNode* b = addNode("B", 300, 0, clickOnly);
    // The exception: its claim does not depend on whether another node is already following a
    // touch.
    ZQTestNode* c = addNode("C", 600, 0, [](ZQTestNode& n) {
        n.moveAble = false;
        n.exclusiveTouch = false;
    });
    touches()->touchBegan(1, 50, 50);
    // The point lies inside B, but touch 1 is still held by A, so B refuses.
    touches()->touchBegan(2, 350, 50);
    EXPECT_TRUE(a->isTouching());
    EXPECT_FALSE(b->isTouching());
    touches()->touchBegan(3, 650, 50);
    EXPECT_TRUE(c->isTouching()) << "a node without exclusiveTouch takes a second touch";
    touches()->touchEnded(3, 650, 50);
    // B never claimed touch 2, so its end adds nothing to the trace; the first B entries come from
    // the later press with the same id.
    touches()->touchEnded(2, 350, 50);
    touches()->touchEnded(1, 50, 50);
    EXPECT_EQ(ZQBase::globalMovingTouchId, -1);
    touches()->touchBegan(2, 350, 50);
    EXPECT_TRUE(b->isTouching());
    EXPECT_EQ(ZQBase::globalMovingTouchId, 2);
    touches()->touchEnded(2, 350, 50);
    EXPECT_EQ(trace.take(),
              "touchAble(A) touchAble(C) click(C) touchEnded(C) click(A) touchEnded(A) touchAble(B) click(B) "
              "touchEnded(B)");
}

// The same touch may be claimed by overlapping nodes when nobody swallows; a node already touching
// takes no second touch.
TEST_F(TouchModelTest, OverlappingNodesShareOneTouch) {
    ZQTestNode* a = addNode("A", 0, 0, clickOnly);
    ZQTestNode* b = addNode("B", 50, 50, clickOnly);
    // The point 75,75 lies in both nodes. Exclusiveness compares touch ids, so the second node may
    // join a touch that is already being followed, as long as it is the same one.
    touches()->touchBegan(0, 75, 75);
    EXPECT_TRUE(a->isTouching());
    EXPECT_TRUE(b->isTouching());
    // Turns off the exclusive rule for A, so that the refusal below can come only from A being
    // busy with touch 0. The point 20,20 lies in A and outside B.
    a->exclusiveTouch = false;
    touches()->touchBegan(1, 20, 20);
    EXPECT_EQ(a->getMovingTouchId(), 0) << "a touching node refuses another touch";
    touches()->touchEnded(1, 20, 20);
    touches()->touchEnded(0, 75, 75);
    EXPECT_EQ(trace.take(), "touchAble(A) touchAble(B) click(A) touchEnded(A) click(B) touchEnded(B)");
}

TEST_F(TouchModelTest, EnablingDuringATouch) {
    struct Case {
        const char* name;
        Configure configure;
        eng::Point release;
        const char* trace;
    };
    const Case cases[] = {
        {"clickable, not moved: no click", clickOnly, {150, 150}, "touchAble(A) touchEnded(A)"},
        {"movable, dragged: move ended", moveOnly, {190, 150},
         "touchAble(A) beforeMoving(A) willMoveTo(A) moving(A) moveEnded(A) touchEnded(A)"},
        {"clickable and movable, dragged: move ended", {}, {190, 150},
         "touchAble(A) beforeMoving(A) willMoveTo(A) moving(A) moveEnded(A) touchEnded(A)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZQTestNode* node = addNode("A", 100, 100, c.configure);
        touches()->touchBegan(0, 150, 150);
        // The case that is released where it was pressed sends no move, since even a move of no
        // distance would add beforeMoving to the trace.
        if (c.release != eng::Point(150, 150)) touches()->touchMoved(0, c.release.x, c.release.y);
        // Disabling does not drop a touch already claimed: its end is still delivered. Just the
        // click is held back, while a drag still gets its moveEnded so that the game can settle
        // the node.
        node->setEnabled(false, false);
        touches()->touchEnded(0, c.release.x, c.release.y);
        EXPECT_EQ(trace.take(), c.trace);
        node->removeFromParent();
    }
}

// A second finger on the standard delegate suppresses the first finger's click.
TEST_F(TouchModelTest, SecondFingerSuppressesTheClick) {
    ZQTestNode* node = addNode("A", 100, 100, [](ZQTestNode& n) {
        n.moveAble = false;
        // Being scalable makes the node follow further fingers as well, even though it cannot be
        // moved.
        n.scaleAble = true;
    });
    touches()->touchBegan(0, 150, 150);
    // The second finger lands far outside the node and still counts, because the node is already
    // being touched.
    touches()->touchBegan(1, 500, 500);
    EXPECT_TRUE(node->isMultiTouching());
    EXPECT_FALSE(node->isMaybeClick());
    touches()->touchEnded(1, 500, 500);
    EXPECT_FALSE(node->isMultiTouching());
    // The first finger has not moved and is alone again, yet it gives no click: the suppression
    // lasts until the whole touch is over. It is cleared after that, as the next check shows.
    touches()->touchEnded(0, 150, 150);
    EXPECT_EQ(trace.take(), "touchAble(A) touchEnded(A)");
    EXPECT_FALSE(node->isMultiTouched());

    // The next touch clicks again.
    touches()->touchBegan(0, 150, 150);
    touches()->touchEnded(0, 150, 150);
    EXPECT_EQ(trace.take(), "touchAble(A) click(A) touchEnded(A)");
}

TEST_F(TouchModelTest, ToggleGroup) {
    // Null slots for the touch callbacks leave selected and deselected as the only entries, so the
    // traces show the group's order alone.
    const Configure toggle = [](ZQTestNode& n) {
        n.moveAble = false;
        n.toggleSelectOnClick = true;
        n.setOnTouchAble<ZQTestHandler>(nullptr, nullptr);
        n.setOnClick<ZQTestHandler>(nullptr, nullptr);
        n.setOnDblClick<ZQTestHandler>(nullptr, nullptr);
        n.setOnTouchEnded<ZQTestHandler>(nullptr, nullptr);
    };
    ZQTestNode* a = addNode("A", 0, 0, toggle);
    ZQTestNode* b = addNode("B", 300, 0, toggle);
    touches()->touchBegan(0, 50, 50);
    touches()->touchEnded(0, 50, 50);
    EXPECT_EQ(ZQBase::getToggleSelectedObj(), a);
    touches()->touchBegan(0, 350, 50);
    touches()->touchEnded(0, 350, 50);
    // The old selection is given up before the new one is announced, so a handler does not hear of
    // two selected nodes at once.
    EXPECT_EQ(trace.take(), "selected(A) deselected(A) selected(B)");
    EXPECT_FALSE(a->getIsSelected());
    EXPECT_TRUE(b->getIsSelected());
    EXPECT_EQ(ZQBase::getToggleSelectedObj(), b);

    // Clicking the selected node deselects it (and still fires the callback); the group keeps it.
    touches()->touchBegan(0, 350, 50);
    touches()->touchEnded(0, 350, 50);
    EXPECT_EQ(trace.take(), "deselected(B)");
    // The group pointer means the node last chosen, not a node that is selected now; callers that
    // need the latter must ask getIsSelected() too.
    EXPECT_EQ(ZQBase::getToggleSelectedObj(), b);

    // Without single selection both stay selected.
    a->singleSelection = b->singleSelection = false;
    a->setIsSelected(true);
    b->setIsSelected(true);
    EXPECT_TRUE(a->getIsSelected());
    EXPECT_EQ(trace.take(), "selected(A) selected(B)");

    // A node destroyed while it is the group's selected node leaves the group empty.
    a->singleSelection = true;
    a->setIsSelected(true);
    EXPECT_EQ(ZQBase::getToggleSelectedObj(), a);
    a->removeFromParent();
    // Taking the node out of its parent does not destroy it while the pool still holds a
    // reference. The drain gives that up and runs the destructor, which must clear the group
    // pointer; A must not be used after this line.
    eng::AutoreleasePool::instance().drain();
    EXPECT_EQ(ZQBase::getToggleSelectedObj(), nullptr);
    trace.take();
}

// The press effect while a touch is down, as the node's colour, opacity and suffix calls.
TEST_F(TouchModelTest, PressEffect) {
    struct Case {
        const char* name;
        Configure configure;
        std::vector<eng::Point> moves;
        const char* looks;
    };
    // Press and release each write colour and opacity. Straying takes the effect back at once and
    // the release does so again, which gives two restoring pairs. Suffix effects show as an add
    // and a matching remove.
    const Case cases[] = {
        {"clickable tap", clickOnly, {}, "color 166(A) opacity 200(A) color 255(A) opacity 255(A)"},
        {"clickable: straying takes the effect back", clickOnly, {{180, 150}},
         "color 166(A) opacity 200(A) color 255(A) opacity 255(A) color 255(A) opacity 255(A)"},
        {"no click effect", [](ZQTestNode& n) {
             n.moveAble = false;
             n.clickEffect = false;
         }, {}, ""},
        {"noClickMoveEffect", [](ZQTestNode& n) { n.noClickMoveEffect(); }, {}, ""},
        {"defaultClickMoveEffect",
         [](ZQTestNode& n) {
             n.noClickMoveEffect();
             // The defaults bring back an opacity of 180, while a node that was never changed uses
             // 200, so this call is not an undo of noClickMoveEffect().
             n.defaultClickMoveEffect();
         },
         {}, "color 166(A) opacity 180(A) color 255(A) opacity 255(A)"},
        {"tint only", [](ZQTestNode& n) { n.opacityEffect = false; }, {}, "color 166(A) color 255(A)"},
        {"selected suffix, no other effect",
         [](ZQTestNode& n) {
             n.noClickMoveEffect();
             n.setSelectedSpriteSuffix("_selected", "", true);
         },
         {}, "add _selected async(A) remove _selected async(A)"},
        {"selected file",
         [](ZQTestNode& n) {
             n.noClickMoveEffect();
             n.setSelectedFileName("btn/on.png");
         },
         {}, "add |btn/on.png(A) remove |(A)"},
        {"movable without move effect",
         [](ZQTestNode& n) {
             n.clickAble = false;
             n.moveAble = true;
             n.moveEffect = false;
         },
         {{180, 150}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZQTestNode* node = addNode("A", 100, 100, [&](ZQTestNode& n) {
            // Without a bound handler the node is not clickable by itself. The flag is set before
            // the case's own configure runs, so that a case can still switch it off.
            n.clickAble = true;
            c.configure(n);
        }, false);
        // Recording starts after the node has been set up, which keeps looks written during
        // creation out of the expected text.
        node->traceLooks = true;
        touches()->touchBegan(0, 150, 150);
        eng::Point at(150, 150);
        for (eng::Point p : c.moves) {
            touches()->touchMoved(0, p.x, p.y);
            at = p;
        }
        touches()->touchEnded(0, at.x, at.y);
        EXPECT_EQ(trace.take(), c.looks);
        node->removeFromParent();
    }
}

// Selection shows the effect and fires the callback both ways.
TEST_F(TouchModelTest, SelectionShowsTheEffect) {
    ZQTestNode* node = addNode("A", 0, 0);
    node->traceLooks = true;
    // The effect is applied before the callback in both directions, so a handler already sees the
    // node in its new look.
    node->setIsSelected(true);
    node->setIsSelected(false);
    EXPECT_EQ(trace.take(),
              "color 166(A) opacity 200(A) selected(A) color 255(A) opacity 255(A) deselected(A)");
    // A selected clickable node keeps its effect after a tap.
    node->moveAble = false;
    // Since toggleSelectOnClick is not set, the tap leaves the selection as it is. On release the
    // node writes the effect's values once more instead of restoring 255, as an unselected node
    // would.
    node->setIsSelected(true);
    trace.take();
    touches()->touchBegan(0, 50, 50);
    touches()->touchEnded(0, 50, 50);
    EXPECT_EQ(trace.take(), "color 166(A) opacity 200(A) touchAble(A) color 166(A) opacity 200(A) click(A) touchEnded(A)");
}

// Slots without a target are never called (bool slots answer true); a member bound for an earlier
// target of another class is skipped with a log line.
TEST_F(TouchModelTest, SlotsAndTheirTarget) {
    ZQTestNode* node = addNode("A", 100, 100, [](ZQTestNode& n) {
        n.moveAble = true;
        // A member without a target counts as unset. The node was made movable above because
        // neither setter makes it clickable, and it needs one ability to claim a touch.
        n.setOnWillMoveTo<ZQTestHandler>(nullptr, &ZQTestHandler::onWillMoveTo);
        n.setOnClick<ZQTestHandler>(nullptr, &ZQTestHandler::onClick);
    }, false);
    EXPECT_FALSE(node->clickAble) << "a null target leaves clickAble";
    EXPECT_EQ(node->getCallbackTarget(), nullptr);
    touches()->touchBegan(0, 150, 150);
    touches()->touchMoved(0, 170, 150);
    EXPECT_EQ(node->getPosition(), eng::Point(120, 100)) << "an unset will-move-to answers true";
    touches()->touchEnded(0, 170, 150);
    EXPECT_EQ(trace.take(), "");

    // A later setter with another target keeps the members bound before.
    struct Other : eng::Node {
        void onSomething(eng::Node*, void*) {}
    };
    // Adopting takes over the reference that new created without adding another, so the object
    // goes away with this pointer.
    eng::RefPtr<Other> other = eng::RefPtr<Other>::adopt(new Other());
    node->setOnTouchAble(m_handler.get(), &ZQTestHandler::onTouchAble);
    // The node has one target for all its slots, so this call redirects the touch-able member
    // bound on the line above to an object of another class.
    node->setOnTouchEnded(other.get(), &Other::onSomething);
    EXPECT_EQ(node->getCallbackTarget(), other.get());
    touches()->touchBegan(0, 150, 150);
    touches()->touchEnded(0, 150, 150);
    EXPECT_EQ(trace.take(), "") << "members of ZQTestHandler are not called on Other";
    EXPECT_TRUE(logged("doEventTouchAble: the callback target is not of the member's class, skipped"));

    // Setting the handler again makes the old members valid.
    node->setOnClick(m_handler.get(), &ZQTestHandler::onClick);
    touches()->touchBegan(0, 150, 150);
    touches()->touchEnded(0, 150, 150);
    EXPECT_EQ(trace.take(), "touchAble(A) click(A)");
}

// A priority change on a registered node applies from the next touch.
TEST_F(TouchModelTest, NewTouchPriority) {
    // Both nodes swallow and cover the same area, so whichever is asked first takes the touch and
    // the trace names the winner. Without exclusiveTouch the outcome depends on the priority
    // alone.
    const Configure swallowing = [](ZQTestNode& n) {
        n.moveAble = false;
        n.swallowTouches = true;
        n.exclusiveTouch = false;
    };
    // Lower numbers are asked first, so A with 1 wins over B with 2 until it is changed to 3.
    ZQTestNode* a = addNode("A", 0, 0, [&](ZQTestNode& n) {
        swallowing(n);
        n.touchPriority = 1;
    });
    ZQTestNode* b = addNode("B", 0, 0, [&](ZQTestNode& n) {
        swallowing(n);
        n.touchPriority = 2;
    });
    touches()->touchBegan(0, 50, 50);
    a->setNewTouchPriority(3);  // during the touch: this touch keeps going to A
    touches()->touchEnded(0, 50, 50);
    EXPECT_EQ(trace.take(), "touchAble(A) click(A) touchEnded(A)");
    touches()->touchBegan(0, 50, 50);
    touches()->touchEnded(0, 50, 50);
    EXPECT_EQ(trace.take(), "touchAble(B) click(B) touchEnded(B)");
    EXPECT_EQ(touches()->getPriority(static_cast<eng::TargetedTouchDelegate*>(a)), 3);

    // Not registered: only the field changes (the node registers with it on entry).
    a->removeFromParent(false);
    a->retain();
    // Stores the number without registering the node, as the check below shows; it takes effect
    // when addChild() brings the node back into the scene.
    a->setNewTouchPriority(0);
    EXPECT_FALSE(touches()->isRegistered(static_cast<eng::TargetedTouchDelegate*>(a)));
    m_root->addChild(a);
    a->release();
    EXPECT_EQ(touches()->getPriority(static_cast<eng::TargetedTouchDelegate*>(a)), 0);
    (void)b;
}

// Leaving the scene at any time other than inside the node's own touch callback drops the claim.
TEST_F(TouchModelTest, LeavingTheSceneResetsTheTouch) {
    ZQTestNode* a = addNode("A", 0, 0, clickOnly);
    ZQTestNode* b = addNode("B", 300, 0, clickOnly);
    touches()->touchBegan(0, 50, 50);
    EXPECT_EQ(ZQBase::globalMovingTouchId, 0);
    // Keeps A readable after it has left the scene, as the test still asks it for its touch state.
    a->retain();
    a->removeFromParent();
    EXPECT_FALSE(a->isTouching());
    // The exit also frees the shared id. If it stayed at 0, exclusive nodes such as B would refuse
    // every other touch.
    EXPECT_EQ(ZQBase::globalMovingTouchId, -1);
    touches()->touchBegan(1, 350, 50);
    EXPECT_TRUE(b->isTouching()) << "another node takes the next touch";
    touches()->touchEnded(1, 350, 50);
    // Touch 0 has no owner any more, so its end calls nothing: A has neither click nor touchEnded
    // in the trace.
    touches()->touchEnded(0, 50, 50);
    EXPECT_EQ(trace.take(), "touchAble(A) touchAble(B) click(B) touchEnded(B)");
    a->release();
}

}  // namespace
}  // namespace hospital::test
