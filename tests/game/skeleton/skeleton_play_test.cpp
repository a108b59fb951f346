// The bird as a toolkit node in the harness, through the shell's touch path: claiming inside its
// box or its touch rectangle, following a drag, and its completed and event callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "shell/headless/Harness.h"
#include "skeleton/SkeletonTextureLoader.h"
#include "src/toolkit/skeleton/ZQSkeletonAnimation.h"
#include "src/toolkit/skeleton/ZQSkeletonDataCache.h"

namespace hospital::test {
namespace {

// Boots an app with an empty scene in the headless harness and puts one bird node, built over the
// shared data cache, at (500, 500). Tests send taps and drags through the harness and then read
// the recorder, whose text entries show which callbacks came and in what order. The app's launch
// installs the texture loader, so the harness must boot before the skeleton data is loaded.
// Teardown runs the other way round, with the cache cleaned last.
class EmptySceneApp : public Application {
public:
    bool launch() override {
        eng::Director* director = eng::Director::getInstance();
        if (eng::GLView* view = director->getOpenGLView())
            view->setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::FIXED_HEIGHT);
        director->setAnimationInterval(1.0 / 60.0);
        skel::installEngineTextureLoader();  // as the game does at start
        director->runWithScene(eng::Scene::create());
        return true;
    }
};

class Recorder : public eng::Ref {
public:
    void onClick(eng::Node*, void*) { calls.push_back("click"); }
    // The name is looked up during the callback, so an entry also shows that a finished track
    // still knows its animation.
    void onCompleted(ZQSkeletonAnimation* node, int track) {
        calls.push_back("complete " + node->getAnimationName(track) + " " + std::to_string(track));
    }
    void onEvent(ZQSkeletonAnimation*, const std::string& name, float, int, const std::string&, int track) {
        calls.push_back("event " + name + " " + std::to_string(track));
    }
    std::vector<std::string> calls;
};

class SkeletonPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        HarnessOptions options;
        options.assetRoot = HOSPITAL_ASSET_ROOT;
        h = std::make_unique<Harness>(options);
        ASSERT_TRUE(h->boot(std::make_unique<EmptySceneApp>())) << h->error();
        // Static state that outlives a test, so it is reset in case an earlier drag left an id
        // behind.
        ZQBase::globalMovingTouchId = -1;
        ZQSkeletonData* data = ZQSkeletonDataCache::getInstance()->addSkeletonData("welcome/skeleton/bird.json",
                                                                                   "welcome/skeleton/bird.atlas");
        ASSERT_TRUE(data);
        bird = ZQSkeletonAnimation::createWithData(data);
        ASSERT_TRUE(bird);
        bird->setSkin("bird");
        // Fills the slots from the setup pose again, now that the skin that supplies their
        // pictures is chosen.
        bird->setSlotsToSetupPose();
        bird->setPosition(500, 500);
        recorder = eng::RefPtr<Recorder>::adopt(new Recorder());
        bird->setOnClick(recorder.get(), &Recorder::onClick);
        h->runningScene()->addChild(bird);
        h->step();
    }
    // The harness goes before the cache is cleaned: the bird holds its entry until its scene is
    // gone, and a held entry does not count as unused.
    void TearDown() override {
        recorder.reset();
        h.reset();
        ZQSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    }
    // Clears the record first, so the result is the number of callbacks from this one tap.
    size_t clicksAt(eng::Point p) {
        recorder->calls.clear();
        h->tap(p);
        return recorder->calls.size();
    }

    std::unique_ptr<Harness> h;
    ZQSkeletonAnimation* bird = nullptr;
    eng::RefPtr<Recorder> recorder;
};

TEST_F(SkeletonPlayTest, ClaimsInsideItsBoxThenExactlyItsTouchRectangle) {
    // The perched bird covers (-57, -40) .. (55, 30) around its origin.
    EXPECT_EQ(clicksAt({500, 492}), 1u);
    // 70 to the left lies beyond the box's -57, and 40 up in the next check lies beyond its 30.
    EXPECT_EQ(clicksAt({500 - 70, 492}), 0u);
    EXPECT_EQ(clicksAt({500, 500 + 40}), 0u);

    // The rectangle now covers 460..540 on both axes, edges included. The beak at (550, 505) is
    // inside the box but outside this rectangle, so it no longer clicks.
    bird->setAnchorPoint({0.5f, 0.5f});
    bird->setTouchAbleSize(80, 80);
    struct Case {
        float x, y;
        size_t clicks;
    } cases[] = {
        {460, 500, 1}, {540, 500, 1}, {500, 460, 1}, {500, 540, 1}, {460.5f, 460.5f, 1}, {539.5f, 539.5f, 1},
        {459, 500, 0}, {541, 500, 0}, {500, 459, 0}, {500, 541, 0}, {550, 505, 0},  // the beak, outside
    };
    for (const Case& c : cases) EXPECT_EQ(clicksAt({c.x, c.y}), c.clicks) << c.x << ", " << c.y;
}

TEST_F(SkeletonPlayTest, AMovableBirdFollowsADrag) {
    bird->moveAble = true;
    // The finger starts 8 below the bird's position and that offset is kept: moving by (150, -100)
    // takes the bird from (500, 500) to (650, 400), not to the finger's 392.
    h->drag({500, 492}, {650, 392}, 0.3);
    h->step();
    EXPECT_NEAR(bird->getPositionX(), 650, 0.5f);
    EXPECT_NEAR(bird->getPositionY(), 400, 0.5f);
    EXPECT_TRUE(recorder->calls.empty()) << "a drag is no click";
}

TEST_F(SkeletonPlayTest, CompletedAndEventCallbacksArriveWithTheirTrack) {
    bird->setOnSkeletonCompleted(recorder.get(), &Recorder::onCompleted);
    bird->setOnSkeletonEventsTrigger(recorder.get(), &Recorder::onEvent);
    bird->playAnimation("bird1", false, 0);
    bird->playAnimation("bird2", true, 3);
    // Long enough for "bird1" to end and for "bird2" to finish its first cycle, but not its
    // second, so each completion appears once.
    h->wait(1.7);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"event land 0", "complete bird2 3", "complete bird1 0"}));
}

}  // namespace
}  // namespace hospital::test
