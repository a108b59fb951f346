// The tool hand-over in the harness: a tool taken from the nurse's hand leaves the hand and joins the
// mini-game inside its own touch-began, and the drag goes on in its new parent.
#include <gtest/gtest.h>

#include "engine/base/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "shell/headless/Harness.h"
#include "tests/game/toolkit/ZQTestNode.h"

namespace hospital::test {
namespace {

class EmptySceneApp : public Application {
public:
    bool launch() override {
        eng::Director* director = eng::Director::getInstance();
        if (eng::GLView* view = director->getOpenGLView())
            view->setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::FIXED_HEIGHT);
        director->setAnimationInterval(1.0 / 60.0);
        director->runWithScene(eng::Scene::create());
        return true;
    }
};

class HandoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.boot(std::make_unique<EmptySceneApp>())) << h.error();
        eng::FileUtils::instance().setAssetRoot(HOSPITAL_ASSET_ROOT);
        ZQBase::globalMovingTouchId = -1;
        eng::Scene* scene = h.runningScene();
        game = eng::Node::create();
        game->setPosition(100, 50);
        scene->addChild(game);
        hand = eng::Node::create();  // moved, turned 20° and scaled 1.5
        hand->setPosition(600, 300);
        hand->setRotation(20);
        hand->setScale(1.5f);
        scene->addChild(hand);
        tool = ZQTestNode::create(&trace, "T", eng::Size(60, 60));
        handler->bindAll(*tool);
        tool->clickAble = false;
        tool->setPosition(10, 10);
        hand->addChild(tool);
        other = ZQTestNode::create(&trace, "B");
        handler->bindAll(*other);
        other->moveAble = false;
        other->setPosition(800, 600);
        scene->addChild(other);
        h.step();
    }

    void down(int id, eng::Point p) {
        h.touchDown(id, p);
        h.step();
    }
    void move(int id, eng::Point p) {
        h.touchMove(id, p);
        h.step();
    }
    void up(int id, eng::Point p) {
        h.touchUp(id, p);
        h.step();
    }
    eng::Point toolInWorld() const { return tool->getParent()->convertToWorldSpace(tool->getPosition()); }

    Harness h;
    Trace trace;
    eng::RefPtr<ZQTestHandler> handler = eng::RefPtr<ZQTestHandler>::adopt(new ZQTestHandler(&trace));
    eng::Node* game = nullptr;
    eng::Node* hand = nullptr;
    ZQTestNode* tool = nullptr;
    ZQTestNode* other = nullptr;
};

TEST_F(HandoverTest, ReParentedInsideItsOwnTouchBeganKeepsTheDrag) {
    handler->onTouchAbleHook = [this](ZQTestNode* node) {
        if (node != tool) return;
        const eng::Point world = toolInWorld();
        tool->retain();
        tool->removeFromParent(false);  // leaves the scene: unregistered
        tool->setNewTouchPriority(-100);
        tool->swallowTouches = true;
        tool->setPosition(game->convertToNodeSpace(world));
        game->addChild(tool, 100);  // enters again: registered at −100
        tool->release();
    };
    const eng::Point grab = tool->convertToWorldSpace(eng::Point(30, 30));
    const eng::Point start = toolInWorld();
    down(0, grab);
    ASSERT_EQ(tool->getParent(), game);
    EXPECT_TRUE(tool->isTouching());
    EXPECT_EQ(ZQBase::globalMovingTouchId, 0);
    EXPECT_EQ(tool->registrations, 2);

    for (eng::Point step : {eng::Point(-40, -10), eng::Point(-120, -60), eng::Point(-200, -100)}) {
        move(0, grab + step);
        const eng::Point at = toolInWorld();
        EXPECT_NEAR(at.x, start.x + step.x, 1e-3);
        EXPECT_NEAR(at.y, start.y + step.y, 1e-3);
    }
    // A second finger on another exclusive node is refused meanwhile.
    down(1, eng::Point(850, 650));
    EXPECT_FALSE(other->isTouching());
    up(1, eng::Point(850, 650));

    up(0, grab + eng::Point(-200, -100));
    EXPECT_EQ(trace.take(),
              "touchAble(T) beforeMoving(T) willMoveTo(T) moving(T) beforeMoving(T) willMoveTo(T) moving(T) "
              "beforeMoving(T) willMoveTo(T) moving(T) moveEnded(T) touchEnded(T)");
    EXPECT_FALSE(tool->isTouching());
    EXPECT_FALSE(tool->isMultiTouching());
    EXPECT_FALSE(tool->isMultiTouched());
    EXPECT_EQ(tool->getMovingTouchId(), -1);
    EXPECT_EQ(ZQBase::globalMovingTouchId, -1);

    // The other node takes the next touch; the tool, now first at −100, takes the one after.
    down(1, eng::Point(850, 650));
    up(1, eng::Point(850, 650));
    EXPECT_EQ(trace.take(), "touchAble(B) click(B) touchEnded(B)");
    handler->onTouchAbleHook = nullptr;
    const eng::Point again = toolInWorld() + eng::Point(5, 5);
    down(0, again);
    move(0, again + eng::Point(30, 0));
    up(0, again + eng::Point(30, 0));
    EXPECT_NEAR(toolInWorld().x, start.x - 200 + 30, 1e-3);
    EXPECT_EQ(ZQBase::globalMovingTouchId, -1);
}

TEST_F(HandoverTest, RemovedForGoodInsideItsCallbackFreesTheTouch) {
    handler->onTouchAbleHook = [this](ZQTestNode* node) {
        if (node == tool) tool->removeFromParent();
    };
    const eng::Point grab = tool->convertToWorldSpace(eng::Point(30, 30));
    tool->retain();
    down(0, grab);
    EXPECT_EQ(tool->getParent(), nullptr);
    EXPECT_FALSE(tool->isTouching());
    EXPECT_EQ(ZQBase::globalMovingTouchId, -1);

    // Another node takes a second finger while the first is still down; the tool hears no more.
    down(1, eng::Point(850, 650));
    EXPECT_TRUE(other->isTouching());
    move(0, grab + eng::Point(50, 0));
    up(0, grab + eng::Point(50, 0));
    up(1, eng::Point(850, 650));
    EXPECT_EQ(trace.take(), "touchAble(T) touchAble(B) click(B) touchEnded(B)");
    tool->release();
}

// The corner frame: four flipped pieces of "base/frameleft.png" at the content corners, shown while
// pressed, made once.
TEST_F(HandoverTest, SelectedFrame) {
    other->selectedFrameEffect = true;
    other->setContentSize(eng::Size(80, 40));
    const eng::Point inside = other->convertToWorldSpace(eng::Point(40, 20));
    down(0, inside);
    ASSERT_EQ(other->getChildrenCount(), 4u);
    const eng::Point corners[] = {{0, 40}, {80, 40}, {80, 0}, {0, 0}};
    const bool flips[][2] = {{false, false}, {true, false}, {true, true}, {false, true}};
    for (size_t i = 0; i < 4; ++i) {
        auto* piece = dynamic_cast<eng::Sprite*>(other->getChildren()[i]);
        ASSERT_NE(piece, nullptr);
        EXPECT_TRUE(piece->isVisible());
        EXPECT_EQ(piece->getPosition(), corners[i]);
        EXPECT_EQ(piece->isFlipX(), flips[i][0]);
        EXPECT_EQ(piece->isFlipY(), flips[i][1]);
    }
    up(0, inside);
    for (eng::Node* piece : other->getChildren()) EXPECT_FALSE(piece->isVisible());

    // Re-placed when the content changes, only while shown; the same four pieces each time.
    other->setContentSize(eng::Size(100, 50));
    other->resetSelectedFramePos();
    EXPECT_EQ(other->getChildren()[1]->getPosition(), eng::Point(80, 40));
    other->showSelectedFrame(true);
    EXPECT_EQ(other->getChildrenCount(), 4u);
    EXPECT_EQ(other->getChildren()[1]->getPosition(), eng::Point(100, 50));
    // Taken away with the node's other children, the pieces come back on the next show.
    other->removeAllChildren();
    other->showSelectedFrame(true);
    EXPECT_EQ(other->getChildrenCount(), 4u);
    trace.take();
}

}  // namespace
}  // namespace hospital::test
