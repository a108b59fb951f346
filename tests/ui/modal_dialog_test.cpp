// The modal dialog on a fixture scene with a button under it and one in its content: which touches
// reach what, the mask's fades, the show and close animations, and closing with removal.
#include <gtest/gtest.h>

#include <string>

#include "engine/action/Scheduler.h"
#include "engine/scene/LayerColor.h"
#include "src/toolkit/layer/ZQLayer.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/ui/YRModalDialog.h"
#include "tests/ui/UiFixture.h"

namespace hospital::test {
namespace {

// The nodes are not owned here: the scene tree holds them. A test that has the dialog removed and
// still wants to look at it must keep its own reference.
struct Scene {
    FixtureLayer* layer = nullptr;
    ZQSprite* below = nullptr;   // a button of the scene, outside the content
    YRModalDialog* dialog = nullptr;
    ZQLayer* content = nullptr;
    ZQSprite* panel = nullptr;   // the content's background
    ZQSprite* inside = nullptr;  // the content's button
};

// Makes a button whose clicks land in the layer's nodeClicks, where clicksOf tells the buttons
// apart by node. The caller still has to add it to a parent.
ZQSprite* button(FixtureLayer* layer, const char* file, float x, float y, int priority) {
    ZQSprite* b = ZQSprite::create(file);
    b->setPosition(eng::Point(x, y));
    b->setOnClick(layer, &FixtureLayer::onNodeClick);
    b->swallowTouches = true;
    b->setNewTouchPriority(priority);
    return b;
}

// The scene's button at (150, 150); the dialog's content, a panel with a button, around (512, 384).
Scene buildScene(FixtureLayer* layer, float contentScale = 1) {
    Scene s;
    s.layer = layer;
    s.below = button(layer, "test/btn.png", 150, 150, 0);
    layer->addChild(s.below);
    s.content = ZQLayer::create();
    s.panel = ZQSprite::create("test/btn.png");
    s.panel->setPosition(eng::Point(512, 384));
    // Tripled so that the point 150 to the right of its centre, which a test taps, is still on the
    // panel although it is well off the button.
    s.panel->setScale(3);
    s.content->addChild(s.panel);
    s.inside = button(layer, "button/info.png", 512, 384, -128);
    s.content->addChild(s.inside, 1);
    // Set before the dialog is created, because the tests expect this value as the content's saved
    // scale, the one it comes to rest at when shown.
    s.content->setScale(contentScale);
    s.dialog = YRModalDialog::create(s.content);
    // A click outside is recorded with the dialog itself as the node, so clicksOf(s.dialog) counts
    // them.
    s.dialog->setOnClickOutside(layer, &FixtureLayer::onNodeClick);
    layer->addChild(s.dialog, 30);
    return s;
}

// Looks for both timers, as show runs one and close the other; false means that no mask fade is
// under way in either direction.
bool fadeScheduled(YRModalDialog* dialog) {
    eng::Scheduler* scheduler = dialog->getScheduler();
    return scheduler->isScheduled(eng::Selector(dialog, &YRModalDialog::fadeInMaskLayerTimer), dialog) ||
           scheduler->isScheduled(eng::Selector(dialog, &YRModalDialog::fadeOutMaskLayerTimer), dialog);
}

TEST(ModalDialog, ShownItSwallowsEveryTouchOutsideItsContentAndReportsOnlyTaps) {
    Harness h(fixtureOptions());
    Scene s;
    // The builder runs while the harness boots and fills s by reference, so s is usable only after
    // this assertion.
    ASSERT_TRUE(bootFixture(h, [&](FixtureLayer* layer) { s = buildScene(layer); })) << h.error();
    ASSERT_NE(s.dialog, nullptr);
    EXPECT_EQ(s.dialog->touchPriority, YRModalDialog::kDialogTouchPriority);
    EXPECT_EQ(s.content->touchPriority, YRModalDialog::kContentTouchPriority);
    EXPECT_FALSE(s.content->isEnabled());
    EXPECT_FALSE(s.inside->isEnabled());

    // Hidden: the scene's button answers, the content's does not.
    h.tap(h.centreOf(s.below));
    EXPECT_EQ(s.layer->clicksOf(s.below), 1);
    h.tap(h.centreOf(s.inside));
    EXPECT_EQ(s.layer->clicksOf(s.inside), 0);

    s.dialog->show(YRModalDialogAnimationPop);
    EXPECT_TRUE(s.dialog->isShowing());
    // Longer than the 0.4 s of the pop, so the content rests at its final scale before centreOf is
    // used to aim at it.
    h.wait(0.5);
    h.tap(h.centreOf(s.below));
    EXPECT_EQ(s.layer->clicksOf(s.below), 1) << "nothing below hears a tap outside";
    EXPECT_EQ(s.layer->clicksOf(s.dialog), 1) << "the tap outside is reported once";
    // The finger moves 200 points along each axis between press and release, which must not count
    // as a tap although it starts outside the content.
    h.drag(eng::Point(900, 100), eng::Point(700, 300), 0.3);
    EXPECT_EQ(s.layer->clicksOf(s.dialog), 1) << "a drag is no tap";
    // This drag starts right on the scene's button, so the press itself must be kept from it, not
    // just the release.
    h.drag(h.centreOf(s.below), eng::Point(600, 100), 0.2);
    EXPECT_EQ(s.layer->clicksOf(s.below), 1);
    h.tap(h.centreOf(s.inside));
    EXPECT_EQ(s.layer->clicksOf(s.inside), 1) << "the content's own button";
    h.tap(h.centreOf(s.panel) + eng::Point(150, 0));  // the panel, beside the button
    EXPECT_EQ(s.layer->clicksOf(s.dialog), 1) << "a tap on the content is not outside";
    EXPECT_EQ(s.layer->clicksOf(s.below), 1);

    // Closing: the vanishing dialog still holds every touch, and reports nothing.
    s.dialog->close(false);
    // isShowing turns false at the call, while isVisible stays true until the closing has run; the
    // next two taps fall in between.
    EXPECT_FALSE(s.dialog->isShowing());
    h.tap(h.centreOf(s.below));
    h.tap(h.centreOf(s.inside));
    EXPECT_EQ(s.layer->clicksOf(s.below), 1);
    EXPECT_EQ(s.layer->clicksOf(s.inside), 1);
    EXPECT_EQ(s.layer->clicksOf(s.dialog), 1);

    h.wait(0.6);
    ASSERT_FALSE(s.dialog->isVisible());
    h.tap(h.centreOf(s.below));
    EXPECT_EQ(s.layer->clicksOf(s.below), 2) << "hidden, touches go through";
    EXPECT_EQ(s.layer->clicksOf(s.dialog), 1);
}

// Two window widths are run because a mask fixed at the design width of 1024 would pass the first
// and leave a strip uncovered in the second.
TEST(ModalDialog, TheMaskCoversTheWindowFadesToOneHundredFiftyAndBack) {
    for (int width : {1024, 1366}) {
        SCOPED_TRACE(width);
        Harness h(fixtureOptions(width, 768));
        Scene s;
        ASSERT_TRUE(bootFixture(h, [&](FixtureLayer* layer) { s = buildScene(layer); })) << h.error();
        eng::LayerColor* mask = s.dialog->getMaskLayer();
        EXPECT_EQ(mask->getOpacity(), 0);
        s.dialog->show(1);
        EXPECT_FLOAT_EQ(mask->getPosition().x, 0);
        EXPECT_FLOAT_EQ(mask->getPosition().y, 0);
        EXPECT_FLOAT_EQ(mask->getContentSize().width, static_cast<float>(width));
        EXPECT_FLOAT_EQ(mask->getContentSize().height, 768);
        h.wait(0.25);
        // The fade takes 0.5 s to reach 150, so half-way it stands at 75. At 60 frames a second a
        // frame adds 150 / 30 = 5, and the tolerance of 6 allows for being one frame off.
        EXPECT_NEAR(mask->getOpacity(), 75, 6);
        EXPECT_TRUE(fadeScheduled(s.dialog));
        h.wait(0.25);
        // One frame more, so that a last tick falling right on the 0.5 s mark has run and the
        // timer has stopped itself.
        h.step(1);
        EXPECT_EQ(mask->getOpacity(), 150);
        EXPECT_FALSE(fadeScheduled(s.dialog)) << "the fade stops at 150";

        s.dialog->close(false);
        h.wait(0.5);
        h.step(1);
        EXPECT_EQ(mask->getOpacity(), 0);
        EXPECT_FALSE(fadeScheduled(s.dialog));
    }
}

float scaleOf(const Scene& s) { return s.content->getScale(); }

// The scales are multiples of the saved 1.2: showing starts at 0.5 (0.6) and passes 1.2 (1.44) and
// 0.8 (0.96) to end at 1; closing goes through 1.3 (1.56) down to 0.1 (0.12). With a saved scale
// of 1, multiples and absolute scales could not be told apart.
TEST(ModalDialog, PopShowsThroughItsScalesAndClosesThroughItsOwn) {
    Harness h(fixtureOptions());
    Scene s;
    ASSERT_TRUE(bootFixture(h, [&](FixtureLayer* layer) { s = buildScene(layer, 1.2f); })) << h.error();
    EXPECT_FLOAT_EQ(s.content->getSavedScale(), 1.2f);
    const double start = h.now();
    s.dialog->show(YRModalDialogAnimationPop);
    EXPECT_FLOAT_EQ(scaleOf(s), 0.6f);
    for (auto [at, scale] : {std::pair{0.2, 1.44f}, {0.3, 0.96f}, {0.4, 1.2f}}) {
        // Waits until a moment counted from the start rather than for a fixed span, so the
        // rounding of one wait to whole frames does not add up over the next ones.
        h.wait(start + at - h.now());
        EXPECT_NEAR(scaleOf(s), scale, 0.02) << "at " << at;
    }
    EXPECT_TRUE(s.content->isVisible());

    const double closing = h.now();
    s.dialog->close(false);
    h.wait(closing + 0.1 - h.now());
    // Had this restarted the animation, the content would not be at 1.56 when the first close is
    // 0.2 s old.
    s.dialog->close(false);  // a second close changes nothing
    for (auto [at, scale] : {std::pair{0.2, 1.56f}, {0.4, 0.12f}}) {
        h.wait(closing + at - h.now());
        EXPECT_NEAR(scaleOf(s), scale, 0.02) << "at " << at;
    }
    h.step(1);
    EXPECT_FALSE(s.content->isVisible());
    EXPECT_TRUE(s.dialog->isVisible()) << "the dialog hides at 0.6 s";

    // Within 0.6 s of the close, show is refused.
    s.dialog->show(YRModalDialogAnimationPop);
    EXPECT_FALSE(s.dialog->isShowing());
    // Still counted from the first close: neither the second close nor the refused show may put
    // off the hiding.
    h.wait(closing + 0.6 - h.now());
    h.step(1);
    EXPECT_FALSE(s.dialog->isVisible());
    s.dialog->show(YRModalDialogAnimationPop);
    EXPECT_TRUE(s.dialog->isShowing());
    EXPECT_TRUE(s.dialog->isVisible());
    h.wait(0.4);
    // The closing left the content at 0.12, so coming back to 1.2 proves that show works from the
    // saved scale and not from the current one.
    EXPECT_NEAR(scaleOf(s), 1.2f, 0.001);
}

TEST(ModalDialog, GrowShowsWithABackOutAndClosesFadingAndShrinking) {
    Harness h(fixtureOptions());
    Scene s;
    ZQSprite* sprite = nullptr;
    ASSERT_TRUE(bootFixture(h, [&](FixtureLayer* layer) {
        s = buildScene(layer, 1.2f);
        // A sprite content, so the fade shows.
        sprite = ZQSprite::create("button/info.png");
        sprite->setPosition(eng::Point(800, 600));
        sprite->setScale(1.2f);
        // Replaces only the pointer; the first dialog stays in the layer, hidden, below this one.
        s.dialog = YRModalDialog::create(sprite);
        layer->addChild(s.dialog, 40);
    })) << h.error();
    s.dialog->show(YRModalDialogAnimationGrow);
    EXPECT_EQ(s.dialog->getAnimationType(), 2);
    EXPECT_FLOAT_EQ(sprite->getScale(), 0.6f);
    h.wait(0.25);
    EXPECT_GT(sprite->getScale(), 1.2f) << "the back-out overshoots";
    h.wait(0.25);
    h.step(1);
    EXPECT_FLOAT_EQ(sprite->getScale(), 1.2f);

    s.dialog->close(false);
    h.wait(0.5);
    h.step(1);
    // An absolute 0.5, unlike the start of the show, which is half of the resting scale: 0.5 × 1.2
    // = 0.6.
    EXPECT_FLOAT_EQ(sprite->getScale(), 0.5f);
    EXPECT_EQ(sprite->getOpacity(), 0);
    EXPECT_FALSE(sprite->isVisible());
    // Takes the time since the close past 0.6 s, when the dialog itself hides after its content.
    h.wait(0.2);
    ASSERT_FALSE(s.dialog->isVisible());

    // Shown again it is opaque again.
    s.dialog->show(YRModalDialogAnimationGrow);
    EXPECT_EQ(sprite->getOpacity(), 255);
    h.wait(0.6);
    EXPECT_FLOAT_EQ(sprite->getScale(), 1.2f);
}

TEST(ModalDialog, CloseWithRemovalLeavesTheParentAtSevenTenthsAndRefusesToShowMeanwhile) {
    Harness h(fixtureOptions());
    Scene s;
    ASSERT_TRUE(bootFixture(h, [&](FixtureLayer* layer) { s = buildScene(layer); })) << h.error();
    s.dialog->show(YRModalDialogAnimationPop);
    h.wait(0.5);
    // Keeps the dialog alive once its parent lets go of it; the checks after the removal would
    // otherwise use a dangling pointer.
    eng::RefPtr<YRModalDialog> watched(s.dialog);
    const double closing = h.now();
    s.dialog->close(true);
    // At 0.65 s the dialog has been hidden since 0.6 but leaves its parent only at 0.7, so a show
    // in this gap must be refused on account of the pending removal.
    h.wait(closing + 0.65 - h.now());
    ASSERT_FALSE(s.dialog->isVisible());
    ASSERT_NE(s.dialog->getParent(), nullptr);
    s.dialog->show(YRModalDialogAnimationPop);
    EXPECT_FALSE(s.dialog->isShowing());
    EXPECT_FALSE(s.dialog->isVisible());
    EXPECT_TRUE(logHas(h, "YRModalDialog::show: the dialog is being removed"));
    h.wait(closing + 0.7 - h.now());
    h.step(1);
    EXPECT_EQ(s.dialog->getParent(), nullptr);
    // Off stage nothing answers: the scene's button is reached again.
    h.tap(h.centreOf(s.below));
    EXPECT_EQ(s.layer->clicksOf(s.below), 1);

    // Added again, it shows again.
    s.layer->addChild(s.dialog, 30);
    s.dialog->show(YRModalDialogAnimationPop);
    EXPECT_TRUE(s.dialog->isShowing());
    h.wait(0.5);
    h.tap(h.centreOf(s.below));
    EXPECT_EQ(s.layer->clicksOf(s.below), 1);
    EXPECT_EQ(s.layer->clicksOf(s.dialog), 1);
    s.dialog->close(true);
    // From here the tree alone keeps the dialog, so the removal may destroy it and s.dialog must
    // not be used after the wait.
    watched.reset();
    h.wait(0.8);
    h.tap(h.centreOf(s.below));
    EXPECT_EQ(s.layer->clicksOf(s.below), 2) << "removed and released";
}

TEST(ModalDialog, ANullContentGivesNoDialog) {
    Harness h(fixtureOptions());
    ASSERT_TRUE(bootFixture(h, [](FixtureLayer*) {})) << h.error();
    EXPECT_EQ(YRModalDialog::create(nullptr), nullptr);
    EXPECT_TRUE(logHas(h, "YRModalDialog::create: no content"));
}

}  // namespace
}  // namespace hospital::test
