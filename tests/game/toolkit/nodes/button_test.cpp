// ZQButton: click effects and the bounce gate, the click sound, idle animations, the title and the
// class defaults; the pressed look of a sprite with a selected suffix.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/LabelTTF.h"
#include "src/toolkit/sprite/ZQButton.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "tests/game/toolkit/nodes/ToolkitTest.h"

namespace hospital::test {
namespace {

// A tap goes through the harness to the button, which calls onClick on a counter node in the
// scene; tests then compare the count, the recorded sounds, and the button's scale or tagged
// action. Reading the sounds consumes them, so each check covers only what happened since the
// previous one. Timed tests note a start time and wait up to absolute offsets from it, so frames
// used up by a tap do not shift later samples. The click effect and sound defaults are static, so
// the fixture resets them after each test.
class Clicks : public eng::Node {
public:
    static Clicks* create() { return eng::createAutoreleased<Clicks>(); }
    void onClick(eng::Node*, void*) { ++count; }
    int count = 0;
};

class ButtonTest : public ToolkitTest {
protected:
    // The base must boot the harness first, because scene() has nothing to return before that.
    void SetUp() override {
        ToolkitTest::SetUp();
        clicks = Clicks::create();
        scene()->addChild(clicks);
    }
    // Static defaults would leak into the next test. These are the values that
    // ClassDefaultsApplyToButtonsMadeAfterwards expects on its first button.
    void TearDown() override {
        ZQButton::setClickEffectDefault(kClickEffectNone);
        ZQButton::setClickButtonSoundName("button");
        ToolkitTest::TearDown();
    }
    // Sets the effect on this one button, whatever the class default is, and places it at the
    // point the tests tap.
    ZQButton* button(clickEffectType effect) {
        ZQButton* b = ZQButton::create("test/btn.png");
        b->setClickEffect(effect);
        b->setPosition(300, 300);
        b->setOnClick(clicks, &Clicks::onClick);
        scene()->addChild(b);
        return b;
    }
    // Counts plays of button.mp3 only, but consumes every sound line, so a second call without a
    // new tap gives 0.
    int buttonSounds() {
        int n = 0;
        for (const std::string& s : takeSounds())
            if (s.find("playEffect") != std::string::npos && s.find("button.mp3") != std::string::npos) ++n;
        return n;
    }
    Clicks* clicks = nullptr;
};

TEST_F(ButtonTest, EffectOneIgnoresATapDuringTheBounce) {
    ZQButton* b = button(kClickEffectSoundAndScale);
    takeSounds();
    const double start = h().now();
    h().tap(eng::Point(300, 300));
    EXPECT_EQ(clicks->count, 1);
    EXPECT_EQ(buttonSounds(), 1);
    EXPECT_NE(b->getActionByTag(ZQButton::kEffectScaleTag), nullptr);

    // 0.3 seconds after the start the bounce is still running: the tap is swallowed whole, with
    // neither click nor sound.
    h().wait(start + 0.3 - h().now());
    h().tap(eng::Point(300, 300));
    EXPECT_EQ(clicks->count, 1);
    EXPECT_EQ(buttonSounds(), 0);

    // By 0.7 seconds the bounce is over. Its action is gone and the scale is back at exactly 1, so
    // taps count again.
    h().wait(start + 0.7 - h().now());
    EXPECT_EQ(b->getActionByTag(ZQButton::kEffectScaleTag), nullptr);
    EXPECT_FLOAT_EQ(b->getScale(), 1.0f);
    h().tap(eng::Point(300, 300));
    EXPECT_EQ(clicks->count, 2);
    EXPECT_EQ(buttonSounds(), 1);
}

TEST_F(ButtonTest, EffectsZeroAndTwo) {
    const struct {
        clickEffectType effect;
        int sounds;
        bool bounces;
    } cases[] = {{kClickEffectNone, 0, false}, {kClickEffectSound, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effect);
        ZQButton* b = button(c.effect);
        // The counter node is shared by both cases and would carry the first one's clicks over.
        clicks->count = 0;
        takeSounds();
        h().tap(eng::Point(300, 300));
        EXPECT_EQ(clicks->count, 1);
        EXPECT_EQ(buttonSounds(), c.sounds);
        EXPECT_EQ(b->getActionByTag(ZQButton::kEffectScaleTag) != nullptr, c.bounces);
        // Taps in quick succession all click without the bounce.
        h().wait(0.3);
        h().tap(eng::Point(300, 300));
        EXPECT_EQ(clicks->count, 2);
        // Both cases place their button at the same point, so the old one must go before the next
        // is tapped.
        b->removeFromParent();
    }
}

TEST_F(ButtonTest, ClassDefaultsApplyToButtonsMadeAfterwards) {
    ZQButton* before = ZQButton::create("test/btn.png");
    ZQButton::setClickEffectDefault(kClickEffectSound);
    ZQButton::setClickButtonSoundName("close");
    ZQButton* after = ZQButton::create("test/btn.png");
    // Defaults are read when a button is made; changing them leaves existing buttons alone.
    EXPECT_EQ(before->getClickEffect(), kClickEffectNone);
    EXPECT_EQ(before->getClickSoundName(), "button");
    EXPECT_EQ(after->getClickEffect(), kClickEffectSound);
    after->setPosition(600, 300);
    after->setOnClick(clicks, &Clicks::onClick);
    scene()->addChild(after);
    takeSounds();
    h().tap(eng::Point(600, 300));
    const auto sounds = takeSounds();
    // Exactly one sound: the new name replaces the usual one and does not play beside it.
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_NE(sounds[0].find("close.mp3"), std::string::npos) << sounds[0];
}

TEST_F(ButtonTest, IdleAnimations) {
    ZQButton* bounce = ZQButton::create("test/btn.png");
    bounce->setIdleAnimation(1);
    ZQButton* breathe = ZQButton::create("test/btn.png");
    breathe->setIdleAnimation(2);
    const double start = h().now();
    scene()->addChild(bounce);
    scene()->addChild(breathe);
    // Leaving and coming back does not double the animation.
    breathe->retain();
    breathe->removeFromParent(false);
    scene()->addChild(breathe);
    // The extra reference carried the button through its time without a parent; the scene holds it
    // again now.
    breathe->release();
    // Two entries, yet one running action.
    EXPECT_EQ(breathe->numberOfRunningActions(), 1u);

    // Breathing goes linearly from 1 to 0.8 in one second and back in the next: at 4.9 it is 0.9
    // seconds into a cycle, so 1 - 0.9 × 0.2 = 0.82. The bounce rests at 1 for about five seconds,
    // jumps to 1.2 and settles, and by 10.7 it is at its peak again.
    const struct {
        double at;
        float bounceScale, breatheScale;
    } samples[] = {{0.5, 1.0f, 0.9f},   {1.0, 1.0f, 0.8f},   {2.0, 1.0f, 1.0f},   {4.9, 1.0f, 0.82f},
                   {5.1, 1.2f, 0.82f},  {5.3, 1.15f, 0.86f}, {5.8, 1.0f, 0.96f},  {10.5, 1.0f, 0.9f},
                   {10.7, 1.2f, 0.86f}};
    for (const auto& s : samples) {
        h().wait(start + s.at - h().now());
        SCOPED_TRACE(s.at);
        // One frame shifts the steep part of the bounce by about 0.033, hence a wider tolerance
        // than for the slow breathing.
        EXPECT_NEAR(bounce->getScale(), s.bounceScale, 0.04f);  // 0.2 a tenth of a second
        EXPECT_NEAR(breathe->getScale(), s.breatheScale, 0.02f);
    }
}

TEST_F(ButtonTest, TheTitleIsCentredAndHiddenUntilSet) {
    ZQButton* b = ZQButton::create("test/btn.png");
    eng::LabelTTF* title = b->getTitleControl();
    ASSERT_NE(title, nullptr);
    // Asking again returns the same label; a new one each time would pile up children.
    EXPECT_EQ(title, b->getTitleControl());
    EXPECT_EQ(title->getParent(), b);
    EXPECT_FALSE(title->isVisible());
    EXPECT_EQ(title->getFontName(), "Arial");
    EXPECT_FLOAT_EQ(title->getFontSize(), 20);
    // The middle of a button 120 by 48 points in size.
    EXPECT_EQ(title->getPosition(), eng::Point(60, 24));
    EXPECT_EQ(title->getAnchorPoint(), eng::Point(0.5f, 0.5f));
    b->setTitle("Play");
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->getString(), "Play");
    b->setTitleFontSize(30);
    b->setTitleColor(eng::Color3B(1, 2, 3));
    EXPECT_FLOAT_EQ(title->getFontSize(), 30);
    EXPECT_EQ(title->getColor(), eng::Color3B(1, 2, 3));
    // Null is accepted and hides the label.
    b->setTitle(nullptr);
    EXPECT_FALSE(title->isVisible());
}

TEST_F(ButtonTest, APressedSpriteShowsItsSelectedTwinUntilRelease) {
    ZQSprite* sprite = ZQSprite::create("test/btn.png");
    // The suffix goes before the extension: test/btn.png becomes test/btn_selected.png.
    sprite->setSelectedSpriteSuffix("_selected", "", false);
    sprite->setOnClick(clicks, &Clicks::onClick);
    sprite->setPosition(400, 400);
    scene()->addChild(sprite);
    h().touchDown(0, eng::Point(400, 400));
    h().step();
    EXPECT_EQ(sprite->getSpriteFileName(), "test/btn_selected.png");
    // The name alone could change without the picture, so the texture is checked too.
    EXPECT_EQ(sprite->getTexture(), texture("test/btn_selected.png"));
    h().touchUp(0, eng::Point(400, 400));
    h().step();
    EXPECT_EQ(sprite->getSpriteFileName(), "test/btn.png");
    EXPECT_EQ(sprite->getTexture(), texture("test/btn.png"));
    EXPECT_EQ(clicks->count, 1);
}

}  // namespace
}  // namespace hospital::test
