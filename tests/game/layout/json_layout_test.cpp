// ZQLayerJson over the generated fixtures in test/json/: every node type and its options, positions
// relative to the parent's anchor, sprite sheets, shared skeletons, the scroll, list and page views,
// animations with their timing and easing, look-ups and changes, and documents that must not build.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/action/Easing.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LabelTTF.h"
#include "src/toolkit/layout/ZQLayerJson.h"
#include "src/toolkit/scroll/ZQScrollLayer.h"
#include "src/toolkit/skeleton/ZQSkeletonAnimation.h"
#include "src/toolkit/sprite/ZQButton.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "tests/game/toolkit/nodes/ToolkitTest.h"

namespace hospital::test {
namespace {

// The same constant builds the layer and is compared with the name the layer reports, so the path
// must come back exactly as it was passed in.
constexpr const char* kWidgets = "test/json/widgets.json";

::testing::AssertionResult at(eng::Point actual, eng::Point expected) {
    // The tolerance of 0.001 absorbs float rounding in positions that are sums and products.
    // Returning an AssertionResult instead of a bool lets a failing EXPECT_TRUE print both points.
    if (actual.fuzzyEquals(expected, 1e-3f)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << actual.x << ", " << actual.y << "), expected (" << expected.x
                                         << ", " << expected.y << ")";
}

// Receiver for the click test. onClick has the member signature that setSubNodeOnClick takes, and
// the count shows a double delivery as well as a missing one.
class ClickCounter : public eng::Node {
public:
    static ClickCounter* create() { return eng::createAutoreleased<ClickCounter>(); }
    void onClick(eng::Node*, void*) { ++clicks; }
    int clicks = 0;
};

class JsonLayoutTest : public ToolkitTest {
protected:
    // Checks with EXPECT and returns null on failure, because ASSERT macros only work in functions
    // returning void; callers therefore assert the returned pointer themselves. The layer sits at
    // (100, 100) in the scene, an offset that does not enter the node positions checked below,
    // since those are relative to each node's parent.
    ZQLayerJson* widgets() {
        ZQLayerJson* layer = ZQLayerJson::create(kWidgets);
        EXPECT_TRUE(layer);
        if (layer) {
            layer->setPosition(100, 100);
            scene()->addChild(layer);
        }
        return layer;
    }
    // True when at least one line reported for the layout's tag contains the given part. Tests
    // call forgetLog() just before the step they examine, so that a match belongs to that step.
    bool logged(const std::string& part) {
        for (const std::string& line : takeLines("ZQLayerJson"))
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(JsonLayoutTest, EveryNodeTypeIsBuiltAndRegisteredInDocumentOrder) {
    ZQLayerJson* layer = widgets();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->getJsonFileName(), kWidgets);
    EXPECT_FALSE(layer->usesSpriteFrames());
    EXPECT_EQ(layer->getContentSize(), eng::Size(700, 560));
    // Depth first, parent before children; the skeleton without atlas and the unknown class are skipped.
    const std::vector<std::string> names = {"box", "inBox", "imgStar", "btnOK", "caption", "digits", "bird",
                                            "bird2", "scroll", "s0", "s1", "s2", "s3", "s4", "list", "l0",
                                            "l1", "l2", "l3", "l4", "pages", "p0", "p1", "p2"};
    // An ASSERT, since the loop below reads by index and would compare names against wrong or
    // absent entries if the counts differed. The list has 24 names, so valid indices run from 0 to
    // 23.
    ASSERT_EQ(layer->getSubNodeCount(), static_cast<int>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) EXPECT_STREQ(layer->getSubKeyByIndex(static_cast<int>(i)), names[i].c_str());
    // A name that was not registered gives index -1, which is how a skipped node shows up here.
    EXPECT_EQ(layer->getSubNodeIndexByKey("noAtlas"), -1);
    EXPECT_EQ(layer->getSubNodeIndexByKey("unknown"), -1);
    EXPECT_EQ(layer->getSubNodeIndexByKey("BTNOK"), -1);  // names are case-sensitive
    // 99 lies past the last index and -1 before the first; both ends must answer with null and not
    // read outside the list.
    EXPECT_EQ(layer->getSubNodeByIndex(99), nullptr);
    EXPECT_EQ(layer->getSubKeyByIndex(-1), nullptr);

    EXPECT_TRUE(layer->getSubLayerByKey("box"));
    EXPECT_TRUE(layer->getSubSpriteByKey("imgStar"));
    EXPECT_EQ(layer->getSubButtonByKey("imgStar"), nullptr);  // a look-up of another type
    ZQButton* ok = layer->getSubButtonByKey("btnOK");
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->clickAble);
    EXPECT_EQ(ok->getNormalFileName(), "test/btn.png");
    EXPECT_FALSE(ok->clickEffect);  // a pressed picture replaces the press effect
    EXPECT_EQ(ok->getZOrder(), 2);
    EXPECT_TRUE(layer->getSubLabelByKey("caption"));
    EXPECT_EQ(layer->getSubLabelByKey("caption")->getString(), "Widgets");
    ASSERT_TRUE(layer->getSubLabelBMFontByKey("digits"));
    EXPECT_EQ(layer->getSubLabelBMFontByKey("digits")->getString(), "0123456789");
    EXPECT_TRUE(layer->getSubScrollLayerByKey("scroll"));
    // The reverse look-up, from node to name. Wrapping the expected name in std::string makes this
    // a comparison of characters and not of pointers.
    EXPECT_EQ(layer->getSubKeyByNode(ok), std::string("btnOK"));

    ZQSprite* star = layer->getSubSpriteByKey("imgStar");
    EXPECT_EQ(star->getZOrder(), 4);  // written "zorder"
    EXPECT_EQ(star->getTag(), 9);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas in the colour would otherwise split the macro's arguments.
    EXPECT_EQ(star->getColor2(), (eng::Color3B{255, 200, 0}));
    EXPECT_EQ(star->getOpacity2(), 200);
    EXPECT_TRUE(star->swallowTouches);
    EXPECT_TRUE(at(star->getPosition(), {150, 280}));
    // A sprite keeps a saved position beside its current one, and building the layout must set
    // both to the same point.
    EXPECT_TRUE(at(star->getSavedPosition(), {150, 280}));
}

// A node's position is counted from its parent's lower left corner, while the document counts from
// the parent's anchor, so the anchor's offset is added: 10 + 200 × 0.5 = 110 across and 20 + 100 ×
// 0.5 = 70 up.
TEST_F(JsonLayoutTest, PositionsAreRelativeToTheParentsAnchor) {
    ZQLayerJson* layer = widgets();
    ASSERT_TRUE(layer);
    // (10, 20) under a 200 × 100 panel anchored in its middle.
    EXPECT_TRUE(at(layer->getSubNodeByKey("inBox")->getPosition(), {110, 70}));
    EXPECT_TRUE(at(layer->getSubNodeByKey("box")->getPosition(), {100, 430}));
    EXPECT_TRUE(layer->getSubLayerByKey("box")->isClipAreaEnabled());
}

TEST_F(JsonLayoutTest, ScrollListAndPageViews) {
    ZQLayerJson* layer = widgets();
    ASSERT_TRUE(layer);
    ZQScrollLayer* scroll = layer->getSubScrollLayerByKey("scroll");
    ZQScrollLayer* list = layer->getSubScrollLayerByKey("list");
    ZQScrollLayer* pages = layer->getSubScrollLayerByKey("pages");
    ASSERT_TRUE(scroll && list && pages);
    EXPECT_TRUE(scroll->isHScrollbox());
    EXPECT_FALSE(scroll->isPageMode());
    EXPECT_EQ(scroll->getPageCount(), 2);
    // The box rests at 20, the left edge of its clip area, and can travel left to -180. That range
    // of 200 plus the 300 wide window makes 500 of content, which needs 2 pages of 300.
    EXPECT_EQ(scroll->getMaxPosition(), 20);
    EXPECT_EQ(scroll->getMinPosition(), -180);
    EXPECT_TRUE(scroll->isClipAreaEnabled());
    EXPECT_EQ(scroll->getClipArea(), eng::Rect(20, 220, 300, 100));
    EXPECT_EQ(layer->getSubNodeByKey("s3")->getTag(), 3);

    // The list's first item sat 30 above its top: every item moved down by 30.
    EXPECT_FALSE(list->isHScrollbox());
    EXPECT_FALSE(list->isPageMode());
    // With the shift of 30 undone, l0 was at 280 and l4 at -160. The spacing between the items is
    // unchanged: (250 + 190) / 4 = 110.
    EXPECT_TRUE(at(layer->getSubNodeByKey("l0")->getPosition(), {50, 250}));
    EXPECT_TRUE(at(layer->getSubNodeByKey("l4")->getPosition(), {50, -190}));
    // The saved position has to take part in the shift too; otherwise it would still hold the
    // point from before the move.
    EXPECT_TRUE(at(layer->getSubSpriteByKey("l4")->getSavedPosition(), {50, -190}));
    // The travel is 250 - 10 = 240, so 540 of content is seen through a window of 300, and 540 /
    // 300 rounds up to the 2 pages expected below.
    EXPECT_EQ(list->getContentHeight(), 540);
    EXPECT_EQ(list->getMinPosition(), 10);
    EXPECT_EQ(list->getMaxPosition(), 250);
    EXPECT_EQ(list->getPageCount(), 2);

    EXPECT_TRUE(pages->isPageMode());
    EXPECT_EQ(pages->getPageCount(), 3);
    pages->showNextPage();
    // The page change is animated, so the position is read only after 0.4 s. Pages count from 0,
    // and one step moves the view left by one page width, from 20 to -280.
    h().wait(0.4);
    EXPECT_EQ(pages->getCurrentPage(), 1);
    EXPECT_FLOAT_EQ(pages->getPositionX(), 20 - 300);
}

TEST_F(JsonLayoutTest, SheetsAreUsedOnlyWhenBothListsMatch) {
    // With matching lists the nodes take their pictures from the sheets, and their content sizes
    // must be those of the single pictures and not of a whole sheet.
    ZQLayerJson* matched = ZQLayerJson::create("test/json/sheet/matched.json");
    ASSERT_TRUE(matched);
    EXPECT_TRUE(matched->usesSpriteFrames());
    ZQSprite* dot = matched->getSubSpriteByKey("dot");
    ASSERT_TRUE(dot);
    EXPECT_TRUE(dot->isSpriteLoaded());
    EXPECT_EQ(dot->getContentSize(), eng::Size(40, 40));
    EXPECT_EQ(matched->getSubButtonByKey("bar")->getContentSize(), eng::Size(60, 30));

    ZQLayerJson* mismatched = ZQLayerJson::create("test/json/sheet/mismatched.json");
    ASSERT_TRUE(mismatched);
    // Mismatched lists are no error: the layer still builds, without sprite frames, and the node's
    // picture has to load all the same.
    EXPECT_FALSE(mismatched->usesSpriteFrames());
    ZQSprite* square = mismatched->getSubSpriteByKey("square");
    ASSERT_TRUE(square);
    EXPECT_TRUE(square->isSpriteLoaded());
    EXPECT_EQ(square->getContentSize(), eng::Size(100, 100));
}

TEST_F(JsonLayoutTest, TwoSkeletonsOfOneFileShareDataThatOutlivesTheFirst) {
    ZQLayerJson* layer = widgets();
    ASSERT_TRUE(layer);
    ZQSkeletonAnimation* first = layer->getSubSkeletonByKey("bird");
    ZQSkeletonAnimation* second = layer->getSubSkeletonByKey("bird2");
    ASSERT_TRUE(first && second);
    // Comparing addresses, not contents, proves that both nodes refer to one data object and not
    // to two equal copies.
    EXPECT_EQ(&first->getSkeletonData(), &second->getSkeletonData());
    EXPECT_EQ(first->getPlayingAnimationName(), "bird2");
    layer->removeSubNode("bird", true);
    EXPECT_EQ(layer->getSubNodeIndexByKey("bird"), -1);
    // Draining the pool lets go of autoreleased references now, so the removed skeleton does not
    // linger while the second one runs on. The 30 frames then make the survivor use the shared
    // data; if it had gone with the first node, this is where it would show.
    eng::AutoreleasePool::instance().drain();
    h().step(30);
    EXPECT_TRUE(second->getAnimation("bird1"));
    EXPECT_EQ(second->getPlayingAnimationName(), "bird2");
}

TEST_F(JsonLayoutTest, AnimationsFollowTheirFramesAndNames) {
    ZQLayerJson* layer = widgets();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->getAnimationCount(), 2);
    EXPECT_FLOAT_EQ(layer->getAnimationDuration("hop"), 3.0f);
    EXPECT_FALSE(layer->isAnimationLoop("hop"));
    EXPECT_TRUE(layer->isAnimationLoop("spin"));
    EXPECT_FLOAT_EQ(layer->getAnimationDuration("spin"), 2.0f);
    ZQSprite* star = layer->getSubSpriteByKey("imgStar");
    // Moved away from its laid-out place first, so that finding x near 150 after one frame shows
    // the animation put it there.
    star->setPosition(0, 0);
    layer->playAnimation("hop", false);
    EXPECT_TRUE(layer->isAnimationPlaying("hop"));
    h().step();
    EXPECT_NEAR(star->getPositionX(), 150, 2);  // frame 0 is reached at once
    // One frame of 1/60 s has already run, so this wait completes exactly the first second, when x
    // must have reached 250. The wide tolerance on y allows its own move, from 280 to 380 over the
    // next 2 s, to have just begun.
    h().wait(1.0 - 1.0 / 60);
    EXPECT_NEAR(star->getPositionX(), 250, 0.01);
    EXPECT_NEAR(star->getPositionY(), 280, 5);
    // 1 s and 2 s together make the 3 s reported as the duration, after which the animation must
    // stop by itself on its last frame.
    h().wait(2.0);
    EXPECT_TRUE(at(star->getPosition(), {250, 380}));
    EXPECT_FALSE(layer->isAnimationPlaying("hop"));

    layer->playAllAnimation(false);
    EXPECT_TRUE(layer->isAnimationPlaying("spin"));
    // "spin" loops and would not end by itself, so this stop is what has to end it.
    layer->stopAllAnimation();
    EXPECT_FALSE(layer->isAnimationPlaying("spin"));
    EXPECT_FALSE(layer->isAnimationPlaying("hop"));

    forgetLog();
    // An unknown name is logged and otherwise ignored. The queries for it answer with neutral
    // values: not playing, duration 0, no loop.
    layer->playAnimation("nope", true);
    EXPECT_TRUE(logged("no animation \"nope\""));
    EXPECT_FALSE(layer->isAnimationPlaying("nope"));
    EXPECT_EQ(layer->getAnimationDuration("nope"), 0);
    EXPECT_FALSE(layer->isAnimationLoop("nope"));
}

TEST_F(JsonLayoutTest, EveryTweenTypeEasesAFrameAlongTheEnginesCurve) {
    ZQLayerJson* layer = ZQLayerJson::create();
    ASSERT_TRUE(layer);
    // Both lists agree in their first six values, so a different result between them comes from
    // the length alone.
    const std::vector<float> eight = {0, 0, 0, 0.9f, 0.1f, 1, 0, 0};
    const std::vector<float> six = {0, 0, 0, 0.9f, 0.1f, 1};
    // The range runs one past each end of the numbered curves: 0 and 28 have no curve, and -1 is
    // the type that takes its curve from the parameters. Only -1 is tried with the short list.
    for (int type = -1; type <= 28; ++type) {
        for (const std::vector<float>* params : {&eight, &six}) {
            if (type != -1 && params == &six) continue;
            SCOPED_TRACE(std::to_string(type) + " with " + std::to_string(params->size()) + " parameters");
            std::string text = "{\"positionx\": 100, \"tweenType\": " + std::to_string(type) + ", \"tweenParameter\": [";
            for (size_t i = 0; i < params->size(); ++i) text += (i ? "," : "") + std::to_string((*params)[i]);
            text += "]}";
            yr::Json* frame = yr::Json_create(text.c_str());
            ASSERT_TRUE(frame);
            eng::Node* node = eng::Node::create();
            eng::FiniteTimeAction* action = layer->readJsonNodeAnimationFrame(node, frame, 1.0f);
            // Disposed of before the action runs, so the action must have copied what it needs; a
            // pointer kept into the document would dangle here.
            yr::Json_dispose(frame);
            ASSERT_TRUE(action);
            // The action is driven by hand, without the scheduler. update takes a share of the
            // duration, so 0.5 is the halfway point of a move from x 0 to x 100, and the expected
            // x is 100 times the eased value.
            action->startWithTarget(node);
            action->update(0.5f);
            const float expected = 100 * eng::easing::tween(type, 0.5f, *params);
            EXPECT_NEAR(node->getPositionX(), expected, 1e-3);
            const bool eased = type >= 1 && type <= 27 && !(type == -1 && params->size() != 8);
            // Types 0 and 28 must fall back to a straight line, which puts the node at 100 × 0.5 =
            // 50. This check is independent of the tween function used for the expected value
            // above.
            if (!eased && type != -1) {
                EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
            }
        }
    }
    // Spot checks against the named curves.
    EXPECT_NEAR(eng::easing::tween(23, 0.5f), eng::easing::apply(eng::easing::Curve::BackOut, 0.5f), 1e-6);
    // Given six parameters where eight are needed, type -1 leaves time unchanged: 0.5 goes in and
    // 0.5 comes out.
    EXPECT_NEAR(eng::easing::tween(-1, 0.5f, six), 0.5f, 1e-6);
}

TEST_F(JsonLayoutTest, ReplaceRemoveAndClickHookUp) {
    ZQLayerJson* layer = widgets();
    ASSERT_TRUE(layer);
    ZQSprite* star = layer->getSubSpriteByKey("imgStar");
    eng::Node* parent = star->getParent();
    // A scale other than the default, so that the replacement can only show 1.5 by taking it over
    // from the old node.
    star->setScale(1.5f);
    ZQSprite* fresh = ZQSprite::create("test/btn.png");
    // The new node takes over the name, parent, z-order, tag, scale and position of the old one,
    // which is left without a parent. The values 4, 9 and (150, 280) are those the document gave
    // the star.
    layer->replaceSubNode("imgStar", fresh, true);
    EXPECT_EQ(layer->getSubNodeByKey("imgStar"), fresh);
    EXPECT_EQ(fresh->getParent(), parent);
    EXPECT_EQ(fresh->getZOrder(), 4);
    EXPECT_EQ(fresh->getTag(), 9);
    EXPECT_FLOAT_EQ(fresh->getScaleX(), 1.5f);
    EXPECT_TRUE(at(fresh->getPosition(), {150, 280}));
    EXPECT_EQ(star->getParent(), nullptr);

    // An unparented node only has its registration swapped.
    eng::Node* loose = eng::Node::create();
    layer->addSubNode("loose", loose);
    EXPECT_EQ(loose->getParent(), nullptr);
    eng::Node* other = eng::Node::create();
    layer->replaceSubNode("loose", other, false);
    EXPECT_EQ(layer->getSubNodeByKey("loose"), other);
    EXPECT_EQ(other->getParent(), nullptr);

    const int count = layer->getSubNodeCount();
    eng::Node* digits = layer->getSubNodeByKey("digits");
    layer->removeSubNode("digits", true);
    // Repeated on purpose: removing a name that is already gone must change nothing, so the count
    // drops by one and not by two.
    layer->removeSubNode("digits", true);
    EXPECT_EQ(layer->getSubNodeCount(), count - 1);
    EXPECT_EQ(layer->getSubNodeIndexByKey("digits"), -1);
    (void)digits;

    ClickCounter* counter = ClickCounter::create();
    scene()->addChild(counter);
    ZQButton* ok = layer->getSubButtonByKey("btnOK");
    ok->removeFromParent();  // registered again on entering, with the new settings
    layer->setSubNodeOnClick<ClickCounter>("btnOK", counter, &ClickCounter::onClick, 1, -300, true);
    layer->addChild(ok);
    EXPECT_EQ(ok->touchPriority, -300);
    EXPECT_TRUE(ok->clickEffect);
    // The layer is offset in the scene, so the tap has to aim at the centre of the button's
    // rectangle in world coordinates.
    const eng::Rect box = ok->getContentRectInWorld();
    h().tap(eng::Point(box.getMidX(), box.getMidY()));
    // The wait gives the press and its effect time to finish before the count is read.
    h().wait(0.3);
    EXPECT_EQ(counter->clicks, 1);
}

TEST_F(JsonLayoutTest, BadDocumentsGiveNullAndALogLine) {
    const struct {
        const char* file;
        const char* line;
    } cases[] = {{"test/json/missing.json", "cannot be read"},
                 {"test/json/bad/broken.json", "bad JSON"},
                 {"test/json/bad/nowidgets.json", "no \"widgetTree\""}};
    // The log is cleared for each case, so a line left by an earlier document cannot satisfy a
    // later one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        forgetLog();
        EXPECT_EQ(ZQLayerJson::create(c.file), nullptr);
        EXPECT_TRUE(logged(c.line));
    }
    forgetLog();
    ZQLayerJson* partial = ZQLayerJson::create("test/json/bad/partial.json");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->getSubNodeCount(), 1);
    EXPECT_TRUE(partial->getSubSpriteByKey("kept"));
    // Unlike the documents above, this one builds: faulty entries are left out one by one while
    // the good node stays. The lines are counted here because logged() only tells whether there is
    // at least one.
    int skipped = 0;
    for (const std::string& line : takeLines("ZQLayerJson"))
        if (line.find("without \"classname\" or \"options\"") != std::string::npos) ++skipped;
    EXPECT_EQ(skipped, 2);
}

}  // namespace
}  // namespace hospital::test
