// The toolkit's skeleton node without drawing: track queries, mixes, callbacks, data holding and
// cloning, slot and bone geometry, touches through the engine's dispatcher, fades.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "src/toolkit/skeleton/ZQSkeletonAnimation.h"
#include "src/toolkit/skeleton/ZQSkeletonDataCache.h"
#include "tests/game/skeleton/SkeletonTestSupport.h"

namespace hospital::test {
namespace {

// Exercises a small two-bone skeleton node with no view attached, stepping the director by hand on
// a virtual clock so that each time-dependent result comes down to a number of frames. The fixture
// sets up clock, scene and log sink. A test then creates a node from scratch asset files, adds it
// to the scene when frames must reach it, and compares queries, recorded callbacks or geometry.
// Touches go straight into the director's dispatcher. Nodes come out of their create functions
// autoreleased, so the ownership tests drain the pool before they count references or use a clone.
constexpr float kFrame = 1.0f / 60.0f;

// Receives the node's callbacks.
class Listener : public eng::Ref {
public:
    // Callbacks are written down as text, so one comparison of the vector checks their order,
    // their arguments and that none came twice.
    void onCompleted(ZQSkeletonAnimation*, int track) { calls.push_back("complete " + std::to_string(track)); }
    void onEvent(ZQSkeletonAnimation*, const std::string& name, float f, int i, const std::string& s, int track) {
        // std::to_string prints a float with six decimals, so a value of 0.5 is recorded as
        // "0.500000".
        calls.push_back("event " + name + " " + std::to_string(f) + " " + std::to_string(i) + " " + s + " " +
                        std::to_string(track));
    }
    // Moves are counted rather than recorded, because a test only needs to know that some arrived.
    void onMoving(eng::Node*, void*) { ++moves; }
    std::vector<std::string> calls;
    int moves = 0;
};

class SkeletonNodeTest : public ::testing::Test {
protected:
    // The director is a singleton shared by the tests of the program, so it is ended before this
    // test runs its own scene on its own clock. One frame passes before the test body starts.
    void SetUp() override {
        eng::Clock::setCurrent(&clock);
        director()->end();
        // The sink captures this fixture, so it must be replaced before the fixture is destroyed;
        // TearDown does that. Tag and text are joined as "tag: line", which is why expected texts
        // can begin with "ZQUtils: ".
        eng::setLogSink([this](const std::string& tag, const std::string& line) { logLines.push_back(tag + ": " + line); });
        scene = eng::Scene::create();
        director()->runWithScene(scene);
        frames(1);
    }
    // Order matters: ending the director and draining the pool destroy nodes while the clock and
    // the sink are still in place. After that both are unhooked, because they refer to members
    // that die with the fixture.
    void TearDown() override {
        director()->end();
        eng::AutoreleasePool::instance().drain();
        eng::setLogSink({});
        eng::Clock::setCurrent(nullptr);
    }

    static eng::Director* director() { return eng::Director::getInstance(); }
    // Sixty frames make one second, so frames(30) advances animations and actions by 0.5 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) director()->stepFrame(kFrame);  // advances the clock too
    }
    // The node belongs to the autorelease pool until a scene or a RefPtr holds it. A test that
    // drains the pool first loses it.
    ZQSkeletonAnimation* twoBones(float scale = 1) {
        return ZQSkeletonAnimation::createWithFile("two_bones.json", "two_bones.atlas", scale);
    }
    // Matches any part of a recorded line, so callers need not spell out the whole message.
    bool logged(const std::string& text) const {
        for (const std::string& line : logLines) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // Members are destroyed in reverse order, so the scratch files, declared first, outlast the
    // clock and the log lines.
    ScratchAssets assets{"node"};
    eng::VirtualClock clock{100.0};
    // A plain pointer without a reference of its own: the director keeps the scene while it runs,
    // and it must not be used after end().
    eng::Scene* scene = nullptr;
    std::vector<std::string> logLines;
};

TEST_F(SkeletonNodeTest, TrackQueriesFollowWhatPlays) {
    ZQSkeletonAnimation* node = twoBones();
    ASSERT_TRUE(node);
    scene->addChild(node);

    // Never played: completed, nothing playing, no name, not looping (also past the track count).
    EXPECT_TRUE(node->isSkeletonAniCompleted(0));
    EXPECT_EQ(node->getPlayingAnimationName(0), "");
    EXPECT_EQ(node->getAnimationName(0), "");
    EXPECT_FALSE(node->isAnimationLoop(0));
    EXPECT_FALSE(node->isAnimationLoop(7));

    // "seconds" is how long the animation has run when the queries are made. The last row shows
    // that completed and playing are not opposites: a loop past its first cycle is both.
    struct Case {
        bool loop;
        float seconds;
        bool completed;
        const char* playing;
    } cases[] = {
        {false, 0.5f, false, "wave"},  // "wave" lasts 1 s
        {false, 1.2f, true, ""},       // finished and not looping
        {true, 0.5f, false, "wave"},
        {true, 1.5f, true, "wave"},    // past its first cycle, still looping
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.loop ? "looping " : "once ") + std::to_string(c.seconds));
        // Starting again on the same track replaces what the previous case left there, so each
        // case counts its time from zero. Track 1 is used here, which leaves track 0 unplayed
        // until later.
        node->playAnimation("wave", c.loop, 1);
        // Adding 0.5 before the cut to int rounds to the nearest frame: 1.2 s gives 72.5 and so 72
        // frames, and float error cannot drop one.
        frames(static_cast<int>(c.seconds * 60 + 0.5f));
        EXPECT_EQ(node->isSkeletonAniCompleted(1), c.completed);
        // A finished one-shot gives an empty playing name, while getAnimationName below still
        // reports "wave" for the same track.
        EXPECT_EQ(node->getPlayingAnimationName(1), c.playing);
        EXPECT_EQ(node->isAnimationLoop(1), c.loop);
        EXPECT_EQ(node->getAnimationName(1), "wave");
    }

    // A queued animation records its name when it starts.
    node->playAnimation("rest", false, 0);
    // With "reach" queued behind it, "rest" is still the recorded name. Forty frames, about 0.67
    // s, are enough for "rest" to end and "reach" to take over.
    node->addAnimation("reach", false, 0, 0);
    EXPECT_EQ(node->getAnimationName(0), "rest");
    frames(40);
    EXPECT_EQ(node->getAnimationName(0), "reach");
    node->stopAnimation(0);
    // A stopped track answers like one that never played: completed, with an empty playing name.
    EXPECT_TRUE(node->isSkeletonAniCompleted(0));
    EXPECT_EQ(node->getPlayingAnimationName(0), "");
    node->clearAllAnimation();
    EXPECT_TRUE(node->isSkeletonAniCompleted(1));
}

TEST_F(SkeletonNodeTest, MixesCoverEveryOrderedPair) {
    ZQSkeletonAnimation* node = twoBones();
    ASSERT_TRUE(node);
    const char* names[] = {"wave", "rest", "reach"};
    // Three names give 3 x 2 = 6 ordered pairs. An animation is not paired with itself, so the mix
    // from "wave" to "wave" stays 0.
    node->setAnimationMix(names, 3, 0.25f);
    EXPECT_EQ(node->getStateData().getMixCount(), 6u);
    EXPECT_FLOAT_EQ(node->getStateData().getMix(node->getAnimation("reach"), node->getAnimation("wave")), 0.25f);
    EXPECT_EQ(node->getStateData().getMix(node->getAnimation("wave"), node->getAnimation("wave")), 0.f);
    // The two-name form sets one direction only, so the count goes from 6 to 7, not 8.
    node->setAnimationMix("blink", "wave", 0.5f);
    EXPECT_EQ(node->getStateData().getMixCount(), 7u);
    EXPECT_EQ(node->getAnimation("nothing"), nullptr);
}

TEST_F(SkeletonNodeTest, CompletedAndEventCallbacksCarryTheirTrack) {
    ZQSkeletonAnimation* node = twoBones();
    ASSERT_TRUE(node);
    scene->addChild(node);
    // The test holds the listener for its whole length, since the node is handed just a raw
    // pointer to it.
    eng::RefPtr<Listener> listener = eng::RefPtr<Listener>::adopt(new Listener());
    node->setOnSkeletonCompleted(listener.get(), &Listener::onCompleted);
    node->setOnSkeletonEventsTrigger(listener.get(), &Listener::onEvent);

    node->playAnimation("wave", false, 2);  // fires "step" at 0.5 s with int 7, then completes at 1 s
    // Seventy frames are about 1.17 s, past the end at 1 s, so a completion reported again on
    // later frames would show up in the list.
    frames(70);
    // The event text reads name, float, int, string, track. The closing 2 in both entries is the
    // track the animation was played on.
    EXPECT_EQ(listener->calls,
              (std::vector<std::string>{"event step 0.500000 7 left 2", "complete 2"}));
}

TEST_F(SkeletonNodeTest, NodesOverCachedDataHoldTheirEntry) {
    // A cache local to the test starts empty, so the reference counts below do not depend on other
    // tests.
    ZQSkeletonDataCache cache;
    ZQSkeletonData* data = cache.addSkeletonData("two_bones.json", "two_bones.atlas");
    // The same skeleton under a second file name makes a second cache entry, so one entry can fall
    // out of use while the other stays in use.
    assets.write("kept.json", assets.read("two_bones.json"));
    ZQSkeletonData* kept = cache.addSkeletonData("kept.json", "two_bones.atlas");
    ASSERT_TRUE(data && kept);
    // Taken after both entries exist, so dropping one of them must give exactly one less.
    const int liveBefore = ZQSkeletonData::getLiveCount();
    {
        ZQSkeletonAnimation* node = ZQSkeletonAnimation::createWithData(data);
        ASSERT_TRUE(node);
        EXPECT_FALSE(node->isOwnsSkeletonData());
        // The node works on the cached object itself, not on a copy, which is why the entry has to
        // stay alive as long as the node does.
        EXPECT_EQ(&node->getSkeletonData(), data->getSkeletonData());
        scene->addChild(node);
        ZQSkeletonAnimation* user = ZQSkeletonAnimation::createWithData(kept);
        scene->addChild(user);
        frames(2);
        scene->removeChild(node);
    }
    // Removing the node from the scene may leave it in the pool. Draining destroys it, and with it
    // the hold on its entry.
    eng::AutoreleasePool::instance().drain();
    // One reference is the cache's own. "kept" has a second one from the node still in the scene,
    // and that is what saves it from removeUnusedSkeletonData.
    EXPECT_EQ(data->getReferenceCount(), 1u);
    EXPECT_EQ(kept->getReferenceCount(), 2u);
    cache.removeUnusedSkeletonData();
    EXPECT_EQ(cache.getSkeletonData("two_bones.json"), nullptr);
    EXPECT_EQ(cache.getSkeletonData("kept.json"), kept);
    EXPECT_EQ(ZQSkeletonData::getLiveCount(), liveBefore - 1);
}

// Clones hold the shared data: they outlive the original (ASan sees any use after free) and keep its
// scale.
TEST_F(SkeletonNodeTest, ClonesShareTheDataAndOutliveTheirOriginal) {
    for (bool withData : {false, true}) {
        SCOPED_TRACE(withData ? "cloneWithSkeletonData" : "clone");
        // Keeps the clone alive across the drain that destroys the original.
        eng::RefPtr<ZQSkeletonAnimation> clone;
        eng::Rect originalBox;
        {
            // Scale 2 makes the box comparison below meaningful: a clone made at the default scale
            // of 1 would have a smaller box. The original is not added to the scene, so draining
            // the pool is enough to destroy it.
            ZQSkeletonAnimation* original = twoBones(2);
            ASSERT_TRUE(original);
            EXPECT_TRUE(original->isOwnsSkeletonData());
            EXPECT_EQ(original->getSkeletonDataFile(), "two_bones.json");
            original->setPosition(30, 40);
            original->setColor2({10, 20, 30});
            original->setOpacity(90);
            // Stored by value now, because the original cannot be asked after the drain.
            originalBox = original->getSkeletonBoundingBox();
            if (withData) {
                clone = original->cloneWithSkeletonData(true, false);
            } else {
                // clone() returns a base type, so the result is cast back; a clone of another type
                // would give null and fail the assertion below.
                clone = dynamic_cast<ZQSkeletonAnimation*>(original->clone(false, false));
            }
            ASSERT_TRUE(clone);
        }
        eng::AutoreleasePool::instance().drain();  // the original is gone
        EXPECT_EQ(clone->getSkeletonDataFile(), "two_bones.json");
        EXPECT_EQ(clone->getAtlasFile(), "two_bones.atlas");
        EXPECT_EQ(clone->getPosition(), eng::Point(30, 40));
        EXPECT_EQ(clone->getColor2(), (eng::Color3B{10, 20, 30}));
        EXPECT_EQ(clone->getOpacity(), 90);
        EXPECT_EQ(clone->getSkeletonBoundingBox(), originalBox);
        scene->addChild(clone.get());
        // Playing and stepping make the clone read animations and slots from the shared data after
        // the original is gone, which a mere look at its fields would not do.
        clone->playAnimation("blink", true);
        frames(10);
        EXPECT_TRUE(clone->findSlot("hand"));
        scene->removeChild(clone.get());
    }
}

TEST_F(SkeletonNodeTest, ANodeOverBareDataClonesOverTheSameData) {
    ZQSkeletonDataCache cache;
    ZQSkeletonData* data = cache.addSkeletonData("two_bones.json", "two_bones.atlas");
    ASSERT_TRUE(data);
    // Passing the inner skeleton data picks the overload without a cache object. The node then has
    // no entry to hold, so the data object is null and the entry's count stays at 1.
    ZQSkeletonAnimation* node = ZQSkeletonAnimation::createWithData(data->getSkeletonData());
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getSkeletonDataObject(), nullptr);
    auto* clone = dynamic_cast<ZQSkeletonAnimation*>(node->clone(true, false));
    ASSERT_TRUE(clone);
    EXPECT_EQ(&clone->getSkeletonData(), data->getSkeletonData());
    EXPECT_EQ(data->getReferenceCount(), 1u) << "bare data is not held";
    // The cast chooses between the createWithData overloads, since a plain nullptr would fit more
    // than one pointer type.
    EXPECT_EQ(ZQSkeletonAnimation::createWithData(static_cast<const skel::SkeletonData*>(nullptr)), nullptr);
    EXPECT_EQ(ZQSkeletonAnimation::createWithFile("missing.json", "two_bones.atlas"), nullptr);
    EXPECT_TRUE(logged("ZQUtils: createWithFile: missing.json"));
}

TEST_F(SkeletonNodeTest, SlotAndBonePositionsAddTheNodeAndTheRootBone) {
    ZQSkeletonAnimation* node = twoBones();
    ASSERT_TRUE(node);
    node->setPosition(10, 20);
    // "upper" stands at (100, 50) pointing up; "lower" is 40 along it.
    EXPECT_EQ(node->getBoneWorldPosition("upper"), eng::Point(110, 70));
    // "lower" starts 40 above "upper", so its origin is (100, 90) in the skeleton and (110, 110)
    // with the node's (10, 20) added. Rotation goes through sine and cosine, hence the tolerance.
    const eng::Point hand = node->getSlotWorldPosition("hand");
    EXPECT_NEAR(hand.x, 110, 1e-4);
    EXPECT_NEAR(hand.y, 110, 1e-4);

    // The arm picture: centre 20 along the bone, turned back by -90: the bone origin lies at the
    // middle of its width, 1.25 heights below its centre.
    eng::Point anchor, position;
    eng::Size size;
    float rotation = 0;
    node->getSlotInfo("arm", &anchor, &position, &size, &rotation);
    EXPECT_NEAR(anchor.x, 0.5f, 1e-5);
    // 20 / 16 = 1.25 heights below the centre, and 0.5 - 1.25 = -0.75. An anchor outside 0..1 is
    // normal here, because the bone need not lie within its picture.
    EXPECT_NEAR(anchor.y, -0.75f, 1e-5);
    EXPECT_EQ(position, eng::Point(110, 70));
    EXPECT_EQ(size, eng::Size(32, 16));
    EXPECT_FLOAT_EQ(rotation, 90);

    // Missing slots and bones give the node's place and a neutral anchor, with a log line.
    logLines.clear();
    // The variables still hold the arm's values from the call above, so these checks also prove
    // that a miss overwrites all four outputs.
    node->getSlotInfo("nothing", &anchor, &position, &size, &rotation);
    EXPECT_EQ(anchor, eng::Point(0.5f, 0.5f));
    EXPECT_EQ(position, eng::Point(10, 20));
    EXPECT_EQ(size, eng::Size());
    EXPECT_EQ(rotation, 0);
    EXPECT_EQ(node->getSlotAnchorPoint("nothing"), eng::Point(0.5f, 0.5f));
    EXPECT_EQ(node->getSlotWorldPosition("nothing"), eng::Point(10, 20));
    EXPECT_EQ(node->getBoneWorldPosition("nothing"), eng::Point(10, 20));
    EXPECT_TRUE(logged("ZQUtils: getSlotInfo: no slot nothing"));
    EXPECT_TRUE(logged("ZQUtils: getBoneWorldPosition: no bone nothing"));
}

TEST_F(SkeletonNodeTest, APictureOfZeroSizeOrScaleGivesAHalfAnchorOnThatAxis) {
    std::string json = assets.read("two_bones.json");
    // Must match the asset's text character for character, spaces included. If the asset is
    // reformatted, the assertion below stops the test before the replacement.
    const std::string arm = R"("x": 20, "rotation": -90, "width": 32, "height": 16)";
    const size_t at = json.find(arm);
    ASSERT_NE(at, std::string::npos);
    // The anchor on an axis is an offset divided by the picture's size there, so a zero size has
    // no answer and 0.5 stands in. Width 0 leaves y at -0.75, while scaleY 0 turns y into 0.5.
    struct Case {
        const char* placement;
        float x, y;
    } cases[] = {
        {R"("x": 20, "rotation": -90, "width": 0, "height": 16)", 0.5f, -0.75f},
        {R"("x": 20, "rotation": -90, "width": 32, "height": 16, "scaleY": 0)", 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        // Each case edits a fresh copy, so the offset found in the unchanged text stays right.
        std::string changed = json;
        changed.replace(at, arm.size(), c.placement);
        assets.write("changed.json", changed);
        ZQSkeletonAnimation* node = ZQSkeletonAnimation::createWithFile("changed.json", "two_bones.atlas");
        ASSERT_TRUE(node);
        const eng::Point anchor = node->getSlotAnchorPoint("arm");
        EXPECT_NEAR(anchor.x, c.x, 1e-5);
        EXPECT_NEAR(anchor.y, c.y, 1e-5);
    }
}

TEST_F(SkeletonNodeTest, TouchesAreClaimedInsideTheSkeletonsBoxOrTheTouchRectangle) {
    eng::TouchDispatcher* touches = director()->getTouchDispatcher();
    ZQSkeletonAnimation* node = twoBones();
    ASSERT_TRUE(node);
    node->clickAble = true;
    node->setPosition(200, 100);
    scene->addChild(node);
    // Registration has already happened when addChild returns, without a frame in between. The
    // click flag was set beforehand.
    EXPECT_TRUE(node->isTouchDelegateAdded());
    frames(1);
    // Taken in the parent's coordinates, which match the points given to the dispatcher because
    // the parent is the scene.
    const eng::Rect box = node->getSkeletonBoundingBoxInParent();
    ASSERT_GT(box.size.width, 0);

    int id = 0;
    // Each probe is a new touch with its own id and is cancelled at once, so no probe is still
    // active when the next one begins. The answer has to be read between the two calls.
    const auto claims = [&](eng::Point p) {
        touches->touchBegan(++id, p.x, p.y);
        const bool claimed = node->isTouching();
        touches->touchCancelled(id, p.x, p.y);
        return claimed;
    };
    EXPECT_TRUE(claims({box.getMidX(), box.getMidY()}));
    EXPECT_FALSE(claims({box.getMinX() - 1, box.getMidY()}));
    EXPECT_FALSE(claims({200, 100})) << "the origin lies outside this skeleton's pictures";

    // With the anchor in the middle, the 80 x 80 rectangle around (200, 100) covers x 160..240 and
    // y 60..140.
    node->setAnchorPoint({0.5f, 0.5f});
    node->setTouchAbleSize(80, 80);
    // Points on the edges count as inside, and half a unit beyond them does not. The last row is
    // the middle of the skeleton's box, claimed before: once a touch size is set, it replaces the
    // box.
    struct Case {
        float x, y;
        bool claimed;
    } cases[] = {
        {200, 100, true},   {160, 100, true},     {240, 100, true},     {200, 60, true},   {200, 140, true},
        {160, 60, true},    {240, 140, true},     {159.5f, 100, false}, {240.5f, 100, false},
        {200, 59.5f, false}, {200, 140.5f, false}, {box.getMidX(), box.getMidY(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(claims({c.x, c.y}), c.claimed) << c.x << ", " << c.y;
    }

    // Taken off the stage, it no longer answers.
    node->retain();
    // The extra reference keeps the node alive when the scene drops it, so it can still be
    // questioned.
    scene->removeChild(node);
    EXPECT_FALSE(node->isTouchDelegateAdded());
    // The cast names the delegate base; with several base classes its address can differ from the
    // node's own.
    EXPECT_FALSE(touches->isRegistered(static_cast<eng::TargetedTouchDelegate*>(node)));
    node->release();
}

TEST_F(SkeletonNodeTest, OnlyNodesThatCanClaimATouchRegister) {
    eng::TouchDispatcher* touches = director()->getTouchDispatcher();
    ZQSkeletonAnimation* still = twoBones();
    ZQSkeletonAnimation* scalable = twoBones();
    ASSERT_TRUE(still && scalable);
    // Being scalable does not by itself make a node claim touches, so it stays unregistered just
    // like the node with no flag set.
    scalable->scaleAble = true;
    scene->addChild(still);
    scene->addChild(scalable);
    EXPECT_FALSE(touches->isRegistered(static_cast<eng::TargetedTouchDelegate*>(still)));
    EXPECT_FALSE(touches->isRegistered(static_cast<eng::TargetedTouchDelegate*>(scalable)));
}

TEST_F(SkeletonNodeTest, AMovableSkeletonFollowsADrag) {
    eng::TouchDispatcher* touches = director()->getTouchDispatcher();
    ZQSkeletonAnimation* node = twoBones();
    ASSERT_TRUE(node);
    eng::RefPtr<Listener> listener = eng::RefPtr<Listener>::adopt(new Listener());
    // The moveAble flag is not set here: the moving callback and the touch rectangle are the whole
    // setup.
    node->setOnMoving(listener.get(), &Listener::onMoving);
    node->setPosition(200, 100);
    node->setTouchAbleSize(80, 80);
    scene->addChild(node);

    touches->touchBegan(1, 200, 100);
    frames(1);
    // Ten steps of (6, 3) lead from (200, 100) to (260, 130), with a frame after each so that
    // movement handled per frame can keep up. The touch starts on the node's position, so both end
    // at the same point.
    for (int i = 1; i <= 10; ++i) {
        touches->touchMoved(1, 200 + 6.f * i, 100 + 3.f * i);
        frames(1);
    }
    touches->touchEnded(1, 260, 130);
    frames(1);
    EXPECT_NEAR(node->getPositionX(), 260, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 130, 1e-3);
    EXPECT_GT(listener->moves, 0);
}

// Fades do not look at visibility, and stopping first keeps the skeleton animating.
TEST_F(SkeletonNodeTest, FadesRunOnHiddenNodesAndKeepTheAnimationGoing) {
    ZQSkeletonAnimation* node = twoBones();
    ASSERT_TRUE(node);
    scene->addChild(node);
    node->playAnimation("wave", true);
    node->setVisible(false);
    // Hidden and fully transparent at the start, so both the visibility and the opacity checked
    // below must come from the fade.
    node->setOpacity(0);
    node->runActionFadeIn(0.2f, 0.1f, true, 0, true);
    // Thirty frames are 0.5 s, longer than the 0.2 and 0.1 passed to the fade put together.
    frames(30);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getOpacity(), 255);
    // About 0.5 s into a loop of 1 s, and six frames later about 0.6 s. The time stays within the
    // first cycle, so a plain greater-than shows that the track still advances.
    const float before = node->getState().getCurrent(0)->getTime();
    frames(6);
    EXPECT_GT(node->getState().getCurrent(0)->getTime(), before);

    node->runActionFadeOut(0.2f, 0, true, 0, true);
    frames(30);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getOpacity(), 0);
    // The node is still hidden from the fade-out, so reaching 128 shows that this fade runs
    // without visibility too.
    node->runActionFadeTo(0.1f, 128, 0, false);
    frames(12);
    EXPECT_EQ(node->getOpacity(), 128);
}

TEST_F(SkeletonNodeTest, TheSecondColourStartsWhiteAndTintsTheNode) {
    ZQSkeletonAnimation* node = twoBones();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getColor2(), eng::Color3B::white());
    node->setColor2({200, 100, 50});
    EXPECT_EQ(node->getColor(), (eng::Color3B{200, 100, 50}));
    EXPECT_EQ(node->getUserTag(), -1.f);
    // Node and ZQBase each keep a tag. The call through the base pointer below still gives the
    // default -1 after the node's own has become 3.5.
    node->setUserTag(3.5f);
    EXPECT_EQ(node->getUserTag(), 3.5f);
    EXPECT_EQ(static_cast<ZQBase*>(node)->getUserTag(), -1.f) << "separate from the touch model's tag";
}

}  // namespace
}  // namespace hospital::test
