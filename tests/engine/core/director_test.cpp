/*
 * Checks how the director swaps scenes, passes time on and orders the work within a frame. Scenes
 * are handed over with run, replace, push or pop, and nothing happens until stepFrame makes the
 * swap. JournalScene writes each hook with the director's frame count into the fixture's journal,
 * so one comparison covers both the order of hooks and the frame they ran in. Tests clear the
 * journal between stages, and the numbers after "@" go on counting from the first frame of the
 * test.
 */
#include "engine/scene/Director.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/action/InstantActions.h"
#include "engine/action/IntervalActions.h"
#include "engine/base/TaskQueue.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"

namespace eng::test {
namespace {

class DirectorTest : public CoreTest {
protected:
    // Outlives TearDown, which takes the scenes down (their hooks still write here).
    std::vector<std::string> j;
};

// A scene that writes its hooks, its destruction and the frame they happened in.
class JournalScene : public Scene {
public:
    static JournalScene* create(std::vector<std::string>* j, std::string name) {
        auto* s = new JournalScene();
        // Nothing may write to the journal before the next two lines have run, because note uses
        // the pointer unchecked.
        s->init();
        s->m_journal = j;
        s->m_name = std::move(name);
        s->autorelease();
        return s;
    }
    ~JournalScene() override { note("released"); }
    void onEnter() override {
        // Written before the base call, so a scene's own line comes ahead of anything the base
        // hook sets off.
        note("enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        note("finish");
        Scene::onEnterTransitionDidFinish();
    }
    void onExit() override {
        note("exit");
        Scene::onExit();
    }
    void cleanup() override {
        note("cleanup");
        Scene::cleanup();
    }

private:
    // An entry looks like "A.enter@0". The count still reads 0 during the first frame, so the
    // second frame's hooks carry 1.
    void note(const char* what) {
        m_journal->push_back(m_name + "." + what + "@" +
                             std::to_string(Director::getInstance()->getTotalFrames()));
    }
    std::vector<std::string>* m_journal = nullptr;
    std::string m_name;
};

TEST_F(DirectorTest, FixedHeightDesignResolution) {
    struct Case {
        float w, h;
        Size visible;
        float scale;
    };
    // The scale is height / 768 and the visible width is the pixel width divided by it. For 1920 x
    // 1080 that is 1080 / 768 = 1.40625 and 1365.33, raised to 1366.
    const Case cases[] = {
        {1024, 768, {1024, 768}, 1.f},       {1366, 768, {1366, 768}, 1.f}, {2048, 1536, {1024, 768}, 2.f},
        {1920, 1080, {1366, 768}, 1.40625f},  // 16:9: about 1366 wide, rounded up
        {800, 480, {1280, 768}, 0.625f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        RefPtr<GLView> view(GLView::create());
        view->setFrameSize(c.w, c.h);
        view->setDesignResolutionSize(1024, 768, ResolutionPolicy::FIXED_HEIGHT);
        director()->setOpenGLView(view.get());
        EXPECT_EQ(director()->getWinSize(), c.visible);
        EXPECT_EQ(director()->getVisibleSize(), c.visible);
        EXPECT_EQ(director()->getVisibleOrigin(), Point(0, 0));
        EXPECT_FLOAT_EQ(view->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(view->getScaleY(), c.scale);
        EXPECT_EQ(view->getViewPortRect(), Rect(0, 0, c.w, c.h));
        // Top-left pixel is the design point (0, 768); the bottom-right one (w / scale, 0).
        EXPECT_EQ(view->convertPixelToDesign(Point(0, 0)), Point(0, 768));
        // Compared with the unrounded width, 1365.33 for 1920 pixels, because the conversion
        // divides by the scale and knows nothing of the rounding.
        const Point br = view->convertPixelToDesign(Point(c.w, c.h));
        EXPECT_NEAR(br.x, c.w / c.scale, 1e-3);
        EXPECT_NEAR(br.y, 0, 1e-3);
    }
    RefPtr<GLView> view(GLView::create());
    // The scale depends on the height alone, yet a design width of 0 is still turned down and
    // logged.
    view->setDesignResolutionSize(0, 768, ResolutionPolicy::FIXED_HEIGHT);
    EXPECT_TRUE(logged("refused"));
}

TEST_F(DirectorTest, ReplaceIsDeferredAndReleasesTheOutgoingSceneFirst) {
    director()->runWithScene(JournalScene::create(&j, "A"));
    EXPECT_TRUE(j.empty());  // nothing until the next frame
    frames(1);
    EXPECT_EQ(j, (std::vector<std::string>{"A.enter@0", "A.finish@0"}));
    j.clear();
    // A's pool reference went with the first frame, so the director holds the last one and A can
    // be destroyed within the swap, before B enters.
    director()->replaceScene(JournalScene::create(&j, "B"));
    EXPECT_TRUE(j.empty());
    frames(1);
    EXPECT_EQ(
        j, (std::vector<std::string>{"A.exit@1", "A.cleanup@1", "A.released@1", "B.enter@1", "B.finish@1"}));
    EXPECT_EQ(director()->getSceneCount(), 1u);
}

TEST_F(DirectorTest, FadeTimingOnTheVirtualClock) {
    director()->runWithScene(JournalScene::create(&j, "A"));
    frames(1);
    j.clear();
    auto* incoming = JournalScene::create(&j, "B");
    Node* mover = Node::create();
    incoming->addChild(mover);
    // The action is added before B is on stage and waits; it starts to count once B has entered.
    mover->runAction(MoveBy::create(1, Point(60, 0)));
    auto* fade = TransitionFade::create(0.5f, incoming);
    director()->replaceScene(fade);
    frames(1);  // frame 1: the fade starts, B enters
    EXPECT_EQ(j, (std::vector<std::string>{"B.enter@1"}));
    EXPECT_TRUE(director()->isInTransition());
    EXPECT_FALSE(director()->getTouchDispatcher()->isDispatchEvents());
    EXPECT_EQ(fade->getOverlayAlpha(), 0);

    // The fade out takes half of the 0.5 s, so 0.1 s is 0.1 / 0.25 = 40 % and 0.4 x 255 = 102.
    frames(6);  // 0.1 s of 0.5: 40 % of the way to black
    EXPECT_NEAR(fade->getOverlayAlpha(), 102, 1);
    frames(9);  // half-way: black, and the incoming scene shows from here
    EXPECT_EQ(fade->getOverlayAlpha(), 255);
    // 29 of 30 steps are done, leaving 1/60 s of the 0.25 s fade in: 255 / 15 = 17.
    frames(14);
    EXPECT_NEAR(fade->getOverlayAlpha(), 17, 1);
    EXPECT_TRUE(director()->isInTransition());
    // B entered in frame 1 and the fade needs 30 more steps, hence "@31" below.
    frames(1);  // 0.5 s after B entered
    EXPECT_EQ(j, (std::vector<std::string>{"B.enter@1", "A.exit@31", "A.cleanup@31", "A.released@31",
                                           "B.finish@31"}));
    EXPECT_EQ(director()->getRunningScene(), incoming);
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_TRUE(director()->getTouchDispatcher()->isDispatchEvents());
    EXPECT_NEAR(mover->getPositionX(), 30, 1e-3);  // B's actions ran during the fade
}

TEST_F(DirectorTest, ReplacingAFadeBeforeItEndsTakesBothScenesDown) {
    director()->runWithScene(JournalScene::create(&j, "A"));
    frames(1);
    director()->replaceScene(TransitionFade::create(1, JournalScene::create(&j, "B")));
    frames(10);
    j.clear();
    // The one-second fade is only a few steps in, so A is still alive beneath it. The swap has to
    // end the outgoing scene and the incoming one before C may enter.
    director()->replaceScene(JournalScene::create(&j, "C"));
    frames(1);
    EXPECT_EQ(j, (std::vector<std::string>{"A.exit@11", "A.cleanup@11", "A.released@11", "B.exit@11",
                                           "B.cleanup@11", "B.released@11", "C.enter@11", "C.finish@11"}));
}

TEST_F(DirectorTest, PushAndPop) {
    director()->runWithScene(JournalScene::create(&j, "A"));
    frames(1);
    director()->popScene();  // only one scene: nothing happens
    frames(1);
    EXPECT_TRUE(logged("only one scene"));
    EXPECT_EQ(director()->getSceneCount(), 1u);
    j.clear();
    director()->pushScene(JournalScene::create(&j, "B"));
    frames(1);
    // A gets its exit but no clean-up or release: it stays on the stack and can enter again.
    EXPECT_EQ(j, (std::vector<std::string>{"A.exit@2", "B.enter@2", "B.finish@2"}));
    EXPECT_EQ(director()->getSceneCount(), 2u);
    j.clear();
    director()->popScene();
    frames(1);
    // The popped scene is taken down completely before the one below enters, as with a replace.
    EXPECT_EQ(
        j, (std::vector<std::string>{"B.exit@3", "B.cleanup@3", "B.released@3", "A.enter@3", "A.finish@3"}));
}

TEST_F(DirectorTest, PauseResumeAndStoppedAnimation) {
    director()->runWithScene(Scene::create());
    frames(1);
    Node* n = Node::create();
    director()->getRunningScene()->addChild(n);
    n->runAction(MoveBy::create(1, Point(60, 0)));
    frames(10);
    EXPECT_NEAR(n->getPositionX(), 10, 1e-3);

    director()->pause();
    frames(10);
    EXPECT_NEAR(n->getPositionX(), 10, 1e-3);
    EXPECT_TRUE(director()->isPaused());
    director()->resume();
    frames(1);  // the first dt after resume is 0
    EXPECT_EQ(director()->getDeltaTime(), 0.f);
    EXPECT_NEAR(n->getPositionX(), 10, 1e-3);
    frames(1);
    EXPECT_NEAR(n->getPositionX(), 11, 1e-3);

    const uint64_t before = director()->getTotalFrames();
    director()->stopAnimation();
    int ran = 0;
    GameThreadQueue::instance().post([&] { ++ran; });
    frames(5);  // handed-over work still runs; no frames, no updates
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(director()->getTotalFrames(), before);
    EXPECT_NEAR(n->getPositionX(), 11, 1e-3);
    director()->startAnimation();
    // The first frame after the restart has a dt of 0 and the second moves the node by 1, from 11
    // to 12. Both count as frames.
    frames(2);
    EXPECT_NEAR(n->getPositionX(), 12, 1e-3);  // the stopped time is not delivered
    EXPECT_EQ(director()->getTotalFrames(), before + 2);
}

TEST_F(DirectorTest, FrameStepsRunInTheirFixedOrder) {
    std::vector<std::string> order;
    RefPtr<Node> timerTarget(Node::create());
    director()->runWithScene(Scene::create());
    frames(1);
    GameThreadQueue::instance().post([&] { order.push_back("queue"); });
    director()->setInputPump([&] { order.push_back("input"); });
    // Given straight to the scheduler, the timer runs although timerTarget is on no scene;
    // Node::schedule would have left it paused.
    director()->getScheduler()->scheduleSelector(
        Selector([&](float) { order.push_back("timer"); }, timerTarget.get(), 1), timerTarget.get(), 0, 0);
    Scene* incoming = Scene::create();
    director()->replaceScene(incoming);
    // The action runs on the outgoing scene: it still steps because the swap comes after the update.
    RefPtr<Node> probe(Node::create());
    // The replacement is still waiting, so the running scene here is the outgoing one. probe is
    // held by its own reference and can be read after that scene is gone.
    director()->getRunningScene()->addChild(probe.get());
    probe->runAction(CallFunc::create([&] { order.push_back("action"); }));
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"queue", "input", "action", "timer"}));
    EXPECT_EQ(director()->getRunningScene(), incoming);
    EXPECT_EQ(probe->getParent(), nullptr);  // the outgoing scene is gone
}

TEST_F(DirectorTest, DeltaTimeIsClampedAndTheAnimationIntervalKept) {
    director()->runWithScene(Scene::create());
    frames(1);
    // A 3 s step reaches the game as 0.25 s, so a long stall cannot make everything leap.
    frames(1, 3.0);
    EXPECT_FLOAT_EQ(director()->getDeltaTime(), 0.25f);
    director()->setAnimationInterval(1.0 / 30);
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 30);
    // An interval of 0 is ignored and the 1/30 set before stays in force.
    director()->setAnimationInterval(0);
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 30);
}

}  // namespace
}  // namespace eng::test
