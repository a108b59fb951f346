// ZQLayer as a group: its touch area from its toolkit children, what it passes down, fades with depth,
// loading, clones; and the touch binding of sprites and layers (registration at entry and exit).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "src/toolkit/layer/ZQLayer.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "tests/game/toolkit/nodes/ToolkitTest.h"

namespace hospital::test {
namespace {

// Counts the clicks its nodes report.
class ClickCounter : public eng::Node {
public:
    static ClickCounter* create() { return eng::createAutoreleased<ClickCounter>(); }
    void onClick(eng::Node*, void*) { ++clicks; }
    int clicks = 0;
};

// Keeps a click counter in the scene as the callback target for the nodes under test, and gives
// access to the dispatcher for the registration checks.
class LayerTest : public ToolkitTest {
protected:
    // The counter can only be added once the base has booted and the scene exists. The scene then
    // keeps it alive for the whole test.
    void SetUp() override {
        ToolkitTest::SetUp();
        counter = ClickCounter::create();
        scene()->addChild(counter);
    }
    eng::TouchDispatcher* touches() { return eng::Director::getInstance()->getTouchDispatcher(); }
    ClickCounter* counter = nullptr;
};

TEST_F(LayerTest, ALayerWithoutToolkitChildrenIsTouchedInsideItsContentSize) {
    ZQLayer* layer = ZQLayer::create();
    // Placed at (100, 100), the layer covers x 100 to 400 and y 100 to 300. The first two taps lie
    // 10 points inside opposite corners; the others miss by 10 points on the left, right and top.
    layer->setContentSize(eng::Size(300, 200));
    layer->setPosition(100, 100);
    layer->addChild(eng::Sprite::create("test/btn.png"));  // plain children do not count
    layer->setOnClick(counter, &ClickCounter::onClick);
    scene()->addChild(layer);
    const struct {
        eng::Point at;
        int clicks;
    } taps[] = {{{110, 110}, 1}, {{390, 290}, 1}, {{90, 150}, 0}, {{410, 150}, 0}, {{200, 310}, 0}};
    for (const auto& tap : taps) {
        counter->clicks = 0;
        h().tap(tap.at);
        EXPECT_EQ(counter->clicks, tap.clicks) << tap.at.x << "," << tap.at.y;
    }
}

TEST_F(LayerTest, ALayerIsTouchedOnlyOverItsToolkitChildren) {
    ZQLayer* layer = ZQLayer::create();
    ZQSprite* square = ZQSprite::create("test/square100.png");
    // Centred here, the 100-point square covers x 450 to 550 and y 250 to 350, and that becomes
    // the layer's touch area. (455, 345) is just inside a corner, while (440, 300) and (500, 360)
    // are 10 points outside.
    square->setPosition(500, 300);
    layer->addChild2(square);
    layer->setOnClick(counter, &ClickCounter::onClick);
    scene()->addChild(layer);
    EXPECT_EQ(layer->getContentRectInWorld(), eng::Rect(450, 250, 100, 100));
    EXPECT_EQ(layer->getContentScaleSize(), eng::Size(100, 100));
    const struct {
        eng::Point at;
        int clicks;
    } taps[] = {{{500, 300}, 1}, {{455, 345}, 1}, {{440, 300}, 0}, {{100, 100}, 0}, {{500, 360}, 0}};
    for (const auto& tap : taps) {
        // The counter runs on across taps, so each one starts from zero.
        counter->clicks = 0;
        h().tap(tap.at);
        EXPECT_EQ(counter->clicks, tap.clicks) << tap.at.x << "," << tap.at.y;
    }
}

TEST_F(LayerTest, TheGroupBoxIsRecursiveAndLeavesTheLayersOwnFrameOut) {
    ZQLayer* outer = ZQLayer::create();
    ZQLayer* inner = ZQLayer::create();
    inner->setPosition(100, 0);  // layers ignore the anchor for position
    ZQSprite* a = ZQSprite::create("test/square100.png");
    a->setPosition(50, 50);
    ZQSprite* b = ZQSprite::create("test/square100.png");
    b->setPosition(300, 400);
    // Half scale makes b 50 points wide. With the inner layer's offset its centre is at (400,
    // 400), so it spans 375 to 425 on both axes; joined with a, 0 to 100, the box is 0 to 425.
    b->setScale(0.5f);
    inner->addChild2(b);
    outer->addChild2(a);
    outer->addChild2(inner);
    scene()->addChild(outer);
    const eng::Rect box(0, 0, 425, 425);
    EXPECT_EQ(outer->getContentRectInWorld(), box);
    // The outer layer sits at the origin unscaled, so the boxes with and without its transform
    // agree.
    EXPECT_EQ(outer->getContentRectNotTransform(), box);

    // The frame's pieces reach beyond the corners of the content. If they counted as content, the
    // box would grow, and again with each reset, which is why the reset runs twice.
    outer->showSelectedFrame(true);
    outer->resetSelectedFramePos();
    outer->resetSelectedFramePos();
    EXPECT_EQ(outer->getContentRectInWorld(), box);
}

TEST_F(LayerTest, LooksAndStateGoToTheToolkitChildren) {
    ZQLayer* layer = ZQLayer::create();
    ZQSprite* sprite = ZQSprite::create("test/btn.png");
    ZQLayer* sub = ZQLayer::create();
    ZQSprite* deep = ZQSprite::create("test/btn.png");
    eng::Sprite* plain = eng::Sprite::create("test/btn.png");
    // Puts deep two levels below the layer, so the checks on it show that changes go down through
    // nested layers.
    sub->addChild2(deep);
    layer->addChild2(sprite);
    layer->addChild2(sub);
    layer->addChild(plain);
    // A layer without children still has a colour to report.
    EXPECT_EQ(ZQLayer::create()->getColor2(), eng::Color3B::white());

    layer->setColor2(eng::Color3B(10, 20, 30));
    layer->setOpacity2(77);
    EXPECT_EQ(layer->getColor2(), eng::Color3B(10, 20, 30));
    EXPECT_EQ(deep->getColor(), eng::Color3B(10, 20, 30));
    EXPECT_EQ(deep->getOpacity(), 77);
    // A child that is no toolkit node keeps its full opacity.
    EXPECT_EQ(plain->getOpacity(), 255);

    layer->loadSpriteTextureAddSuffix("_selected", "", false);
    EXPECT_EQ(deep->getSpriteFileName(), "test/btn_selected.png");
    // Undoes the step above: the name returns to the plain file, so suffixes do not build up.
    layer->loadSpriteTextureRemoveSuffix("_selected", false);
    EXPECT_EQ(sprite->getSpriteFileName(), "test/btn.png");

    layer->setEnabled(false, true);
    EXPECT_FALSE(deep->isEnabled());
    // Without the second flag only the layer changes, so its children stay disabled from the call
    // before.
    layer->setEnabled(true, false);
    EXPECT_TRUE(layer->isEnabled());
    EXPECT_FALSE(sprite->isEnabled());

    // Unloading also hides the layer; loading again shows it.
    layer->unloadSpriteTexture();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(deep->isSpriteLoaded());
    layer->spriteTexture(true, false);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_TRUE(deep->isSpriteLoaded());
    // The opacity set before the unload survives the reload.
    EXPECT_EQ(deep->getOpacity(), 77);
}

TEST_F(LayerTest, FadeOutHidesToDepthAndTheLayerAtTheEnd) {
    ZQLayer* layer = ZQLayer::create();
    ZQLayer* child = ZQLayer::create();
    ZQSprite* sprite = ZQSprite::create("test/btn.png");
    ZQSprite* grandchild = ZQSprite::create("test/btn.png");
    eng::Sprite* plain = eng::Sprite::create("test/btn.png");
    // The grandchild is at depth 2, one below the limit given to the fade, while the other three
    // nodes are direct children.
    child->addChild2(grandchild);
    layer->addChild2(child);
    layer->addChild2(sprite);
    layer->addChild(plain);
    scene()->addChild(layer);

    layer->runActionFadeOut(0.5f, 0, true, 1, false);
    // Just short of the 0.5-second fade: the layer may not vanish early. The next wait brings the
    // total to 0.55, past the end.
    h().wait(0.45);
    EXPECT_TRUE(layer->isVisible());
    h().wait(0.1);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(child->isVisible());
    EXPECT_FALSE(sprite->isVisible());
    // Hiding covers plain children too, unlike the colour and opacity calls.
    EXPECT_FALSE(plain->isVisible());
    // Beyond depth 1 the fade still takes the opacity to 0 but leaves the visible flag alone.
    EXPECT_TRUE(grandchild->isVisible());
    EXPECT_EQ(grandchild->getOpacity(), 0);

    // Fading in again shows the layer at once and its children down to the depth.
    layer->runActionFadeIn(0.2f, 0, true, 1, false);
    // No step has run yet. The layer has to be visible from the start, or the fade could not be
    // seen.
    EXPECT_TRUE(layer->isVisible());
    h().wait(0.3);
    EXPECT_TRUE(child->isVisible());
    EXPECT_TRUE(sprite->isVisible());
    EXPECT_EQ(sprite->getOpacity(), 255);
    // This one was never hidden, so getting its opacity back is enough to show it again.
    EXPECT_EQ(grandchild->getOpacity(), 255);
}

TEST_F(LayerTest, ClonesCopyToolkitChildrenAndDeepPlainSprites) {
    ZQLayer* layer = ZQLayer::create();
    layer->setContentSize(eng::Size(200, 100));
    layer->ignoreAnchorPointForPosition(false);
    layer->setPosition(5, 6);
    // Made without loading its picture; the copy must stay unloaded as well, so cloning does not
    // load textures.
    ZQSprite* lazy = ZQSprite::spriteWithoutLoad("test/btn.png");
    layer->addChild2(lazy, 3, 31);
    eng::Sprite* plain = eng::Sprite::create("test/swap/ok.png");
    plain->setPosition(7, 8);
    plain->setRotation(30);
    plain->setBlendFunc(eng::BlendFunc::additive());
    layer->addChild(plain, 4, 41);
    // Adds frame pieces to the layer, which the child counts below must not include.
    layer->showSelectedFrame(true);

    // The second argument chooses whether plain sprites are copied. With false only the toolkit
    // child comes along, hence one child.
    auto* shallow = static_cast<ZQLayer*>(layer->clone(false, false)->nodeInstance());
    EXPECT_EQ(shallow->getContentSize(), eng::Size(200, 100));
    EXPECT_FALSE(shallow->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(shallow->getPosition(), eng::Point(5, 6));
    // The count is asserted first, so that a wrong set of children stops the test before one is
    // looked up by tag.
    ASSERT_EQ(shallow->getChildrenCount(), 1u);
    auto* lazyCopy = dynamic_cast<ZQSprite*>(shallow->getChildByTag(31));
    ASSERT_NE(lazyCopy, nullptr);
    // A new node, not the original moved over or shared.
    EXPECT_NE(lazyCopy, lazy);
    EXPECT_EQ(lazyCopy->getZOrder(), 3);
    EXPECT_FALSE(lazyCopy->isSpriteLoaded());

    auto* deep = static_cast<ZQLayer*>(layer->clone(false, true)->nodeInstance());
    ASSERT_EQ(deep->getChildrenCount(), 2u);  // the corner frame is not copied
    auto* plainCopy = dynamic_cast<eng::Sprite*>(deep->getChildByTag(41));
    ASSERT_NE(plainCopy, nullptr);
    EXPECT_NE(plainCopy, plain);
    // The copy is a separate sprite but uses the same texture as the original.
    EXPECT_EQ(plainCopy->getTexture(), plain->getTexture());
    EXPECT_EQ(plainCopy->getPosition(), eng::Point(7, 8));
    EXPECT_FLOAT_EQ(plainCopy->getRotation(), 30);
    EXPECT_EQ(plainCopy->getBlendFunc(), eng::BlendFunc::additive());
    EXPECT_EQ(plainCopy->getZOrder(), 4);
}

TEST_F(LayerTest, TwoFingersPinchASpriteAndALayerThroughTheirStandardDelegates) {
    ZQSprite* sprite = ZQSprite::create("test/square100.png");
    sprite->setPosition(300, 300);
    ZQLayer* layer = ZQLayer::create();
    ZQSprite* member = ZQSprite::create("test/square100.png");
    // The layer takes its touch area from this square, so the second pinch is centred here.
    member->setPosition(700, 300);
    layer->addChild2(member);
    // The casts give both nodes one type, which the list needs, so sprite and layer get exactly
    // the same setup.
    for (ZQBase* node : {static_cast<ZQBase*>(sprite), static_cast<ZQBase*>(layer)}) {
        node->setOnClick(counter, &ClickCounter::onClick);
        node->scaleAble = true;
        // The fingers go from 60 to 200 points apart, a ratio of about 3.3, so the limit is raised
        // to leave room for growth.
        node->maxScale = 3;
        scene()->addChild(node->nodeInstance());
    }
    h().pinch(eng::Point(300, 300), 60, 200, 0.5);
    h().pinch(eng::Point(700, 300), 60, 200, 0.5);
    // Asks for clear growth only, not for an exact factor.
    EXPECT_GT(sprite->getScale(), 1.1f);
    EXPECT_GT(layer->getScale(), 1.1f);
    // The layer scales as a group: its own scale changes and the child's stays at 1.
    EXPECT_FLOAT_EQ(member->getScale(), 1.0f);
    EXPECT_EQ(counter->clicks, 0);  // a second finger is no click
}

TEST_F(LayerTest, DelegatesLiveFromEntryToExit) {
    ZQSprite* sprite = ZQSprite::create("test/btn.png");
    sprite->setOnClick(counter, &ClickCounter::onClick);
    // Scaling needs the standard delegate beside the targeted one for clicks, so this sprite is
    // registered twice.
    sprite->scaleAble = true;
    ZQLayer* layer = ZQLayer::create();
    // Rotation alone, without a click callback, gives the layer a standard delegate and no
    // targeted one.
    layer->rotateAble = true;
    ZQSprite* idle = ZQSprite::create("test/btn.png");  // neither clickable nor movable
    scene()->addChild(sprite);
    scene()->addChild(layer);
    scene()->addChild(idle);
    const auto targeted = [&](eng::Node* n) {
        // A sprite has two delegate bases, and the cast chooses which registration is asked about.
        // The argument must be a ZQSprite, or the dynamic cast gives null.
        return touches()->isRegistered(static_cast<eng::TargetedTouchDelegate*>(dynamic_cast<ZQSprite*>(n)));
    };
    EXPECT_TRUE(targeted(sprite));
    EXPECT_TRUE(touches()->isRegistered(static_cast<eng::StandardTouchDelegate*>(sprite)));
    EXPECT_TRUE(touches()->isRegistered(static_cast<eng::StandardTouchDelegate*>(layer)));
    EXPECT_FALSE(touches()->isRegistered(static_cast<eng::TargetedTouchDelegate*>(layer)));
    EXPECT_FALSE(targeted(idle));
    // With nothing to react to, the sprite stays out of the dispatcher altogether.
    EXPECT_FALSE(idle->isDelegateRegistered());

    // Turning auto-registration off after entry still removes the delegates at exit.
    sprite->autoRegisterTouchDelegate = false;
    sprite->removeFromParent();
    layer->removeFromParent();
    // The pointers can still be used after removal because no step has run: the pool still holds
    // the creation references.
    EXPECT_FALSE(touches()->isRegistered(static_cast<eng::TargetedTouchDelegate*>(sprite)));
    EXPECT_FALSE(touches()->isRegistered(static_cast<eng::StandardTouchDelegate*>(sprite)));
    EXPECT_FALSE(touches()->isRegistered(static_cast<eng::StandardTouchDelegate*>(layer)));
    // The sprite's own flag must be cleared along with the dispatcher's entries.
    EXPECT_FALSE(sprite->isDelegateRegistered());
}

}  // namespace
}  // namespace hospital::test
