// ZQSpriteAni on the fixture frames, and the toolkit's instant actions and random delay.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/action/InstantActions.h"
#include "engine/action/IntervalActions.h"
#include "engine/base/Random.h"
#include "src/toolkit/action/ZQActionRemove.h"
#include "src/toolkit/action/ZQInstantActions.h"
#include "src/toolkit/layer/ZQLayer.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/sprite/ZQSpriteAni.h"
#include "tests/game/toolkit/nodes/ToolkitTest.h"

namespace hospital::test {
namespace {

// Each test builds nodes in the harness scene, moves the virtual clock with step or wait, and then
// reads back textures, tagged actions, node state or recorded log lines. Playback is judged by
// which fixture picture the sprite shows, the actions by their effect on nodes and by the sound
// lines. Reading the log consumes it, so a test empties it just before the part it measures. Waits
// are chosen to land inside a frame's time slot or clearly past the end of a delay, so rounding to
// 1/60 second does not matter.
constexpr unsigned kEndless = static_cast<unsigned>(-1);

class AniTest : public ToolkitTest {
protected:
    // Starts on the first fixture picture. The scene holds the sprite, so the raw pointer stays
    // good while it remains a child.
    ZQSpriteAni* ani() {
        ZQSpriteAni* sprite = ZQSpriteAni::create("test/ani/001.png");
        scene()->addChild(sprite);
        return sprite;
    }
    // Which fixture frame the sprite shows (1 … 3), 0 for another picture.
    static int frameOf(eng::Sprite* sprite) {
        // Compares texture pointers, which works because the cache keeps one texture for each
        // file.
        for (int i = 1; i <= 3; ++i)
            if (sprite->getTexture() == texture("test/ani/00" + std::to_string(i) + ".png")) return i;
        return 0;
    }
};

TEST_F(AniTest, TheFrameListFollowsPrefixStartAndDigits) {
    // Both 2s matter: two names, counting from 2, and the 3 pads the number to three digits, which
    // gives 002 and 003.
    EXPECT_EQ(ZQUtils::createFileList("welcome/car/", 2, 2, 3),
              (std::vector<std::string>{"welcome/car/002.png", "welcome/car/003.png"}));
    // Frames that are not there are skipped, one log line each, and leave no animation to play.
    ZQSpriteAni* sprite = ani();
    // Drops whatever creating the sprite logged, so that the two lines counted below come from
    // initAni alone.
    forgetLog();
    sprite->initAni("welcome/nothing/", 2, 0.1f, kEndless, true, 2, 3);
    const auto lines = takeLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("welcome/nothing/002.png"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("welcome/nothing/003.png"), std::string::npos) << lines[1];
    EXPECT_EQ(sprite->getAnimation(), nullptr);
    // Playing without an animation has to be harmless: no action may start.
    sprite->playAni(true, true, false);
    EXPECT_EQ(sprite->getActionByTag(ZQSpriteAni::kAnimationTag), nullptr);

    // Asks for 001 to 004. The three pictures found still make an animation, and the loop count of
    // 1 is passed on to it.
    sprite->initAni("test/ani/", 4, 0.1f, 1, false, 1, 3);  // 004.png is missing
    ASSERT_NE(sprite->getAnimation(), nullptr);
    EXPECT_EQ(sprite->getAnimation()->getFrames().size(), 3u);
    EXPECT_EQ(sprite->getAnimation()->getLoops(), 1u);
}

TEST_F(AniTest, PlayRestartStopAndRestore) {
    ZQSpriteAni* sprite = ani();
    sprite->initAni("test/ani/", 3, 0.1f, kEndless, true, 1, 3);
    sprite->playAni(true, true, false);
    EXPECT_NE(sprite->getActionByTag(ZQSpriteAni::kAnimationTag), nullptr);
    // At 0.1 seconds a frame, 0.15 is the middle of the second frame's slot.
    h().wait(0.15);
    EXPECT_EQ(frameOf(sprite), 2);

    // Playing again restarts from the first frame.
    sprite->playAni(true, true, false);
    // No step has run since playAni, so the restart itself must put the first picture back.
    EXPECT_EQ(frameOf(sprite), 1);
    h().wait(0.05);
    EXPECT_EQ(frameOf(sprite), 1);
    // 0.05 + 0.2 = 0.25 seconds after the restart, inside the third slot (0.2 to 0.3).
    h().wait(0.2);
    EXPECT_EQ(frameOf(sprite), 3);

    // With false the action goes but the current picture stays; with true, below, the first
    // picture and its file name return even though nothing is playing any more.
    sprite->stopAni(false);
    EXPECT_EQ(sprite->getActionByTag(ZQSpriteAni::kAnimationTag), nullptr);
    h().wait(0.3);
    EXPECT_EQ(frameOf(sprite), 3);
    sprite->stopAni(true);
    EXPECT_EQ(frameOf(sprite), 1);
    EXPECT_EQ(sprite->getSpriteFileName(), "test/ani/001.png");

    // Backwards: the last frame first.
    sprite->playAni(false, false, true);
    h().step();
    EXPECT_EQ(frameOf(sprite), 3);

    // A caller's action carries the tag too.
    sprite->playAni(eng::DelayTime::create(1), true);
    EXPECT_NE(sprite->getActionByTag(ZQSpriteAni::kAnimationTag), nullptr);
}

using ActionTest = AniTest;

TEST_F(ActionTest, StopEffectStopsALoopingEffectAtItsPlaceInTheSequence) {
    const uint32_t id = ZQUtils::playEffect("close", true);
    ASSERT_NE(id, ZQUtils::kNoSound);
    eng::Node* node = eng::Node::create();
    scene()->addChild(node);
    // Removes the playEffect line, so the log is empty until the stop action runs.
    takeSounds();
    node->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), ZQActionStopEffect::create(id)));
    h().wait(0.4);
    EXPECT_TRUE(takeSounds().empty());
    h().wait(0.2);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"stopEffect " + std::to_string(id)});
}

TEST_F(ActionTest, RandomDelaysDrawAnewEachRound) {
    // A fixed seed makes the drawn waits repeatable, so the counts below do not vary from run to
    // run.
    eng::Random::seed(42);
    eng::Node* node = eng::Node::create();
    scene()->addChild(node);
    std::vector<double> times;
    const auto record = [&] { times.push_back(h().now()); };
    node->runAction(eng::RepeatForever::create(
        eng::Sequence::create(ZQActionDelayTimeRandom::create(1, 2), eng::CallFunc::create(record))));
    const double start = h().now();
    // Waits average 1.5 seconds, so 9 seconds hold about six rounds.
    h().wait(9);
    ASSERT_GE(times.size(), 5u);
    std::set<long> waits;
    double previous = start;
    for (double t : times) {
        const double wait = t - previous;
        // Callbacks run on frames, so a measured wait can be off by up to 1/60 second, about
        // 0.017; the slack of 0.02 covers that.
        EXPECT_GE(wait, 1.0 - 0.02);
        EXPECT_LT(wait, 2.0 + 0.02);
        // Whole milliseconds, so that tiny floating-point differences do not pass for different
        // waits.
        waits.insert(static_cast<long>(wait * 1000));
        previous = t;
    }
    EXPECT_GE(waits.size(), 4u) << "the waits should differ";

    // Max below min waits min; the draw never goes negative nor overflows.
    node->stopAllActions();
    times.clear();
    node->runAction(eng::RepeatForever::create(
        eng::Sequence::create(ZQActionDelayTimeRandom::create(2, 1), eng::CallFunc::create(record))));
    const double again = h().now();
    // Three waits of 2 seconds end at about 6.0; the extra 0.1 leaves room for frame rounding.
    h().wait(6.1);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[0] - again, 2, 0.02);
    EXPECT_NEAR(times[2] - times[1], 2, 0.02);
    EXPECT_FLOAT_EQ(ZQActionDelayTimeRandom::draw(1.5f, 1.5f), 1.5f);
    // The whole range is negative, so the result is clamped to zero.
    EXPECT_FLOAT_EQ(ZQActionDelayTimeRandom::draw(-3, -2.5f) , 0.0f);
    const float huge = ZQActionDelayTimeRandom::draw(0, 1e9f);
    EXPECT_GE(huge, 0.0f);
    EXPECT_LT(huge, 1e9f);
    // The callback writes to the local vector, so it must not run again once the test has
    // returned.
    node->stopAllActions();
}

TEST_F(ActionTest, EachActionAndItsCopyDoTheSame) {
    // The second round runs a copy of the whole sequence, which shows that the copied steps keep
    // their arguments.
    for (bool copied : {false, true}) {
        SCOPED_TRACE(copied ? "copy" : "original");
        ZQLayer* parent = ZQLayer::create();
        scene()->addChild(parent);
        ZQSprite* runner = ZQSprite::create("test/btn.png");
        ZQSprite* other = ZQSprite::create("test/btn.png");
        eng::Sprite* shown = eng::Sprite::create("test/btn.png");
        // Starts hidden, so the show action has something to change.
        shown->setVisible(false);
        ZQSprite* child = ZQSprite::create("test/btn.png");
        runner->addChild(child);
        parent->addChild(runner);
        parent->addChild(other);
        parent->addChild(shown);
        const uint32_t id = ZQUtils::playEffect("close", true);
        // The instant steps all take effect in one frame. The random delay comes last to keep the
        // sequence alive while the results are checked.
        std::vector<eng::FiniteTimeAction*> steps = {
            ZQActionShow::create(shown),       ZQActionHide::create(other),
            ZQActionSetZOrder::create(9),      ZQActionSetEnabled::create(false, true),
            ZQActionSetUserTag::create(12.5f), ZQActionStopEffect::create(id),
            ZQActionDelayTimeRandom::create(0.2f, 0.3f),
        };
        eng::FiniteTimeAction* sequence = eng::Sequence::create(steps);
        if (copied) sequence = sequence->copy();
        takeSounds();
        runner->runAction(sequence);
        h().step();
        EXPECT_TRUE(shown->isVisible());
        EXPECT_FALSE(other->isVisible());
        EXPECT_TRUE(runner->isVisible());  // show and hide act on their own nodes
        EXPECT_EQ(runner->getZOrder(), 9);
        EXPECT_FALSE(runner->isEnabled());
        EXPECT_FALSE(child->isEnabled());
        EXPECT_FLOAT_EQ(runner->getUserTag(), 12.5f);
        EXPECT_EQ(takeSounds(), std::vector<std::string>{"stopEffect " + std::to_string(id)});
        EXPECT_NE(runner->numberOfRunningActions(), 0u);  // still in the random delay
        // Longer than the longest possible delay of 0.3 seconds plus a frame.
        h().wait(0.35);
        EXPECT_EQ(runner->numberOfRunningActions(), 0u);

        eng::FiniteTimeAction* remove = ZQActionRemove::create();
        // Removal drops the parent's reference; without this one the runner could be destroyed
        // before getParent is read.
        eng::RefPtr<ZQSprite> held(runner);
        runner->runAction(copied ? remove->copy() : remove);
        h().step();
        EXPECT_EQ(runner->getParent(), nullptr);
        parent->removeFromParent();
    }
}

TEST_F(ActionTest, ShowAndHideHoldTheirNodeAndToolkitActionsNeedAToolkitTarget) {
    eng::Node* node = eng::Node::create();
    node->retain();
    const uint32_t before = node->getReferenceCount();
    ZQActionShow* show = ZQActionShow::create(node);
    ZQActionHide* hide = ZQActionHide::create(node);
    EXPECT_EQ(node->getReferenceCount(), before + 2);
    // The actions need references of their own to outlive the step below, which empties the pool.
    show->retain();
    hide->retain();
    h().step();  // the pool lets go of the node's own creation reference
    // From here on only the two actions keep the node alive.
    node->release();
    // Driven by hand with the scene as target: the node given at creation must be hidden, not the
    // target.
    hide->startWithTarget(scene());
    hide->update(1);
    EXPECT_FALSE(hide->getNode()->isVisible());
    show->release();
    hide->release();

    eng::Node* plain = eng::Node::create();
    scene()->addChild(plain);
    forgetLog();
    // A plain engine node has no toolkit state to set, so each of the two actions logs one line
    // instead.
    plain->runAction(eng::Sequence::create(ZQActionSetEnabled::create(false, false), ZQActionSetUserTag::create(3),
                                           eng::DelayTime::create(0.1f)));
    h().step();
    EXPECT_EQ(takeLines().size(), 2u);
}

}  // namespace
}  // namespace hospital::test
