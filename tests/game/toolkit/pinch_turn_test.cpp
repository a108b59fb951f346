// Two fingers on the standard delegate: the first finger claims the node and stays at (50, 50), the
// second one moves; its first step measures, later steps pinch and turn.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/toolkit/ZQTestNode.h"

namespace hospital::test {
namespace {

class PinchTurnTest : public ZQBaseTest {
protected:
    ZQTestNode* twoFingerNode(bool scale, bool rotate) {
        return addNode("A", 0, 0, [&](ZQTestNode& n) {
            n.clickAble = true;
            n.scaleAble = scale;
            n.rotateAble = rotate;
            n.setCustomizeTouchRect(eng::Rect(0, 0, 1024, 768), false);  // mirrored nodes too
        }, false);
    }
    // Finger 0 down on the node, finger 1 down and through the points (relative to finger 0).
    void secondFinger(const std::vector<eng::Point>& offsets) {
        touches()->touchBegan(0, 50, 50);
        touches()->touchBegan(1, 50 + offsets.front().x, 50 + offsets.front().y);
        for (eng::Point d : offsets) touches()->touchMoved(1, 50 + d.x, 50 + d.y);
    }
    void liftBoth() {
        touches()->touchEnded(1, 0, 0);
        touches()->touchEnded(0, 50, 50);
    }
};

// f = 1 + 2 × Δdistance ÷ window width (1024 without a view); |scale| kept in [0.5, 2].
TEST_F(PinchTurnTest, PinchScale) {
    struct Case {
        const char* name;
        float startX, startY;
        float delta;  // distance change from 100
        float scaleX, scaleY;
    };
    const Case cases[] = {
        {"apart by 256", 1, 1, 256, 1.5f, 1.5f},
        {"apart by 512: at the maximum", 1, 1, 512, 2, 2},
        {"apart by 1024: clamped at 2", 1, 1, 1024, 2, 2},
        {"together by 64", 1, 1, -64, 0.875f, 0.875f},
        {"together by 90 from 0.6: clamped at 0.5", 0.6f, 0.6f, -90, 0.5f, 0.5f},
        {"mirrored: the sign is kept", -1, -1, 256, -1.5f, -1.5f},
        {"mirrored and clamped", -1, -1, 1024, -2, -2},
        {"mirrored on x only", -1, 1, 256, -1.5f, 1.5f},
        {"x and y apart", 1, 0.5f, 256, 1.5f, 0.75f},
        {"x and y apart, each clamped", 1.8f, 0.6f, 256, 2, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZQTestNode* node = twoFingerNode(true, false);
        node->setScale(c.startX, c.startY);
        secondFinger({{100, 0}, {100 + c.delta, 0}});
        EXPECT_NEAR(node->getScaleX(), c.scaleX, 1e-5);
        EXPECT_NEAR(node->getScaleY(), c.scaleY, 1e-5);
        liftBoth();
        node->removeFromParent();
    }
}

// The second finger's direction from the first, unfolded to 0–360; rotation = current − change,
// wrapped once.
TEST_F(PinchTurnTest, TurnAngles) {
    const eng::Point d0(100, 0), d45(100, 100), d90(0, 100), d135(-100, 100), d180(-100, 0), d225(-100, -100),
        d270(0, -100), d315(100, -100);
    struct Case {
        const char* name;
        float startRotation;
        eng::Point second, third;
        float rotation;
    };
    const Case cases[] = {
        {"45 to 135 (second quadrant)", 0, d45, d135, 270},
        {"45 to 225 (third quadrant)", 0, d45, d225, 180},
        {"45 to 315 (fourth quadrant)", 0, d45, d315, 90},
        {"135 to 45", 0, d135, d45, 90},
        {"45 to the +x axis", 0, d45, d0, 45},
        {"45 to the +y axis", 0, d45, d90, 315},
        {"45 to the -x axis", 0, d45, d180, 225},
        {"45 to the -y axis", 0, d45, d270, 135},
        {"-x to -y: no half turn", 0, d180, d270, 270},
        {"below 0 wraps", 10, d45, d135, 280},
        {"above 360 wraps", 350, d315, d45, 260},
        {"one wrap only", 700, d135, d45, 430},
        {"a stored angle of 0 does not turn", 30, d0, d90, 30},
        {"one direction at another distance does not turn", 0, {10, 10}, d45, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZQTestNode* node = twoFingerNode(false, true);
        node->setRotation(c.startRotation);
        secondFinger({{100, 0}, c.second, c.third});
        EXPECT_NEAR(node->getRotation(), c.rotation, 1e-3);
        EXPECT_NEAR(node->getScaleX(), 1, 1e-6);
        liftBoth();
        node->removeFromParent();
    }
}

// Both fingers at one point: the turn skips the step (no NaN), the pinch still runs.
TEST_F(PinchTurnTest, FingersAtOnePoint) {
    ZQTestNode* node = twoFingerNode(true, true);
    secondFinger({{100, 0}, {100, 100}, {0, 0}});
    const float scaleAfterMeeting = node->getScaleX();
    EXPECT_FALSE(std::isnan(node->getRotation()));
    EXPECT_NEAR(node->getRotation(), 0, 1e-6);
    // 100 → 141.42 (×1.0809) then 141.42 → 0 (×0.7238): the pinch of the 0/0 step ran.
    EXPECT_NEAR(scaleAfterMeeting, (1 + 2 * 41.42136 / 1024) * (1 - 2 * 141.42136 / 1024), 1e-4);
    // The stored distance is 0 now: the next step only measures, the one after turns from the angle
    // stored before the meeting (45°).
    touches()->touchMoved(1, 50 - 100, 50 + 100);
    EXPECT_NEAR(node->getRotation(), 0, 1e-6);
    touches()->touchMoved(1, 50 - 100, 50 + 100);
    EXPECT_NEAR(node->getRotation(), 270, 1e-3);
    liftBoth();
}

// Lifting the second finger ends the two-finger mode; the first finger drags again but no longer
// clicks. A cancel of the set drops the whole claim.
TEST_F(PinchTurnTest, EndAndCancel) {
    ZQTestNode* node = addNode("A", 0, 0, [](ZQTestNode& n) { n.scaleAble = true; });
    secondFinger({{100, 0}, {300, 0}});
    EXPECT_TRUE(node->isMultiTouching());
    touches()->touchMoved(0, 60, 50);
    EXPECT_EQ(node->getPosition(), eng::Point(0, 0)) << "no drag while two fingers are down";
    touches()->touchEnded(1, 350, 50);
    EXPECT_FALSE(node->isMultiTouching());
    touches()->touchMoved(0, 55, 50);
    EXPECT_EQ(node->getPosition(), eng::Point(5, 0));
    touches()->touchEnded(0, 55, 50);
    const std::string t = trace.take();
    EXPECT_EQ(t.find("click"), std::string::npos) << t;
    EXPECT_NE(t.find("moveEnded(A)"), std::string::npos) << t;

    // A cancel of both fingers: the targeted cancel releases, the standard one clears the rest.
    secondFinger({{100, 0}, {300, 0}});
    touches()->cancelAllTouches();
    EXPECT_FALSE(node->isTouching());
    EXPECT_FALSE(node->isMultiTouching());
    EXPECT_FALSE(node->isMultiTouched());
    EXPECT_EQ(ZQBase::globalMovingTouchId, -1);
    EXPECT_TRUE(logged("ZQUtils: touchesCancelled: touches cancelled"));

    // The set's cancel alone (the second finger lost) drops the claim too.
    secondFinger({{100, 0}});
    eng::TouchSet set{touches()->findTouch(1)};
    node->touchesCancelled(set, nullptr);
    EXPECT_FALSE(node->isTouching());
    EXPECT_EQ(ZQBase::globalMovingTouchId, -1);
    touches()->cancelAllTouches();
    trace.take();
}

// Without scaleAble or rotateAble a second finger changes nothing.
TEST_F(PinchTurnTest, OnlyWhenScaleAbleOrRotateAble) {
    ZQTestNode* node = twoFingerNode(false, false);
    // The flags are read when the node enters; a node told to pinch afterwards gets no standard delegate.
    node->scaleAble = true;
    secondFinger({{100, 0}, {300, 0}});
    EXPECT_FALSE(node->isMultiTouching());
    EXPECT_NEAR(node->getScaleX(), 1, 1e-6);
    liftBoth();
}

}  // namespace
}  // namespace hospital::test
