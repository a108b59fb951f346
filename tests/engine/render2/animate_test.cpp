// Frame animation timing and what a sprite shows when an animate ends or is stopped.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/action/ActionManager.h"
#include "engine/action/IntervalActions.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Animate.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace eng {
namespace {

class AnimateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A texture object without GL pixels: frames only need an identity and a rectangle here.
        m_texture = RefPtr<Texture2D>::adopt(new Texture2D());
        m_manager = RefPtr<ActionManager>::adopt(new ActionManager());
        m_original = SpriteFrame::create(m_texture.get(), Rect(0, 0, 8, 8));
        m_sprite = Sprite::createWithSpriteFrame(m_original.get());
        for (int i = 0; i < 3; ++i) {
            m_frames.push_back(
                SpriteFrame::create(m_texture.get(), Rect(static_cast<float>(10 + 10 * i), 0, 8, 8)));
        }
    }
    void TearDown() override {
        m_manager->removeAllActions();
        AutoreleasePool::instance().drain();
    }

    Animation* animation(unsigned loops, bool restore) {
        std::vector<SpriteFrame*> frames;
        for (auto& f : m_frames) frames.push_back(f.get());
        Animation* a = Animation::createWithSpriteFrames(frames, 0.1f, loops);
        a->setRestoreOriginalFrame(restore);
        return a;
    }
    // Which of the three frames the sprite shows (-1: the original picture, -2: something else).
    int shown() const {
        for (size_t i = 0; i < m_frames.size(); ++i) {
            if (m_sprite->isFrameDisplayed(m_frames[i].get())) return static_cast<int>(i);
        }
        return m_sprite->isFrameDisplayed(m_original.get()) ? -1 : -2;
    }
    void run(Action* action) { m_manager->addAction(action, m_sprite.get(), false); }

    RefPtr<Texture2D> m_texture;
    RefPtr<ActionManager> m_manager;
    RefPtr<SpriteFrame> m_original;
    RefPtr<Sprite> m_sprite;
    std::vector<RefPtr<SpriteFrame>> m_frames;
};

// Three frames of 0.1 s: t = 0, ½ and 1 of the 0.3 s run.
TEST_F(AnimateTest, ShowsTheFrameOfTheElapsedTime) {
    Animate* animate = Animate::create(animation(1, false));
    ASSERT_NE(animate, nullptr);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.3f);
    run(animate);
    EXPECT_EQ(shown(), 0);  // t = 0: shown as soon as it starts
    m_manager->update(0.15f);
    EXPECT_EQ(shown(), 1);  // t = ½
    m_manager->update(0.05f);
    EXPECT_EQ(shown(), 2);  // exactly on a frame boundary: the next frame
    m_manager->update(0.2f);
    EXPECT_EQ(shown(), 2);  // t = 1: the last frame stays without restoreOriginalFrame
    EXPECT_EQ(m_manager->numberOfRunningActionsInTarget(m_sprite.get()), 0u);
}

TEST_F(AnimateTest, OnlyNaturalCompletionRestoresTheOriginalFrame) {
    Animate* completes = Animate::create(animation(2, true));
    run(completes);
    m_manager->update(0.45f);  // second loop, second frame
    EXPECT_EQ(shown(), 1);
    m_manager->update(0.25f);
    EXPECT_EQ(shown(), -1);

    Animate* stopped = Animate::create(animation(1, true));
    run(stopped);
    m_manager->update(0.15f);
    m_manager->removeAction(stopped);
    EXPECT_EQ(shown(), 1) << "stopping leaves the frame it showed";
}

TEST_F(AnimateTest, EndlessLoopsKeepThePace) {
    // The unsigned form of -1: after a day of 0.3 s loops the frame still follows the clock.
    run(Animate::create(animation(UINT_MAX, true)));
    for (int i = 0; i < 24 * 60; ++i) m_manager->update(60.0f);  // about 288000 loops
    m_manager->update(0.05f);  // the float delay drifts 1.3 ms a day: early in a loop
    EXPECT_EQ(shown(), 0);
    m_manager->update(0.2f);
    EXPECT_EQ(shown(), 2);
    EXPECT_EQ(m_manager->numberOfRunningActionsInTarget(m_sprite.get()), 1u);
}

TEST_F(AnimateTest, ReversePlaysBackwardsAndRepeatsInsideContainers) {
    Animate* forward = Animate::create(animation(1, false));
    Animate* backward = forward->reverse();
    ASSERT_NE(backward, nullptr);
    run(Sequence::create(forward, backward));
    m_manager->update(0.25f);
    EXPECT_EQ(shown(), 2);
    m_manager->update(0.1f);  // 0.05 s into the reverse
    EXPECT_EQ(shown(), 2);
    m_manager->update(0.2f);
    EXPECT_EQ(shown(), 0);

    m_manager->removeAllActions();
    run(RepeatForever::create(Animate::create(animation(1, true))));
    m_manager->update(0.35f);  // second run, first frame
    EXPECT_EQ(shown(), 0);
    m_manager->update(0.1f);
    EXPECT_EQ(shown(), 1);
}

TEST_F(AnimateTest, RefusesEmptyAnimationsAndNonSpriteTargets) {
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    EXPECT_EQ(Animate::create(Animation::create()), nullptr);
    RefPtr<Node> plain(Node::create());
    m_manager->addAction(Animate::create(animation(1, true)), plain.get(), false);
    m_manager->update(1.0f);  // nothing to show on, nothing breaks
    m_manager->removeAllActions();
}

}  // namespace
}  // namespace eng
