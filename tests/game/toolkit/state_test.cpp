// ZQBase's saved state, action shortcuts, the remove action, instance tests, the enabled walks and
// copyProperties.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/action/Actions.h"
#include "src/toolkit/action/ZQActionRemove.h"
#include "tests/game/toolkit/ZQTestNode.h"

namespace hospital::test {
namespace {

// Checks what a toolkit node keeps and does outside ordinary touch handling, by acting on
// ZQTestNode objects and comparing them with literal values or text. Tests build a node, call it,
// step time with frames() where an action needs it, then read getters, placement() or the trace
// that the bound handler writes. Taking the trace also empties it, so it is taken wherever earlier
// callbacks must not leak into the next expectation. Nodes that are still read after leaving their
// parent are kept alive by a reference of the test's own.
class StateTest : public ZQBaseTest {
protected:
    // Turns the whole visible state into one string, so that a single comparison also catches a
    // property that changed without being meant to. The words hidden and removed are appended just
    // in those states, and the stream's six significant digits absorb tiny float errors from
    // stepping.
    static std::string placement(const eng::Node* n) {
        std::ostringstream s;
        s << "pos " << n->getPositionX() << "," << n->getPositionY() << " scale " << n->getScaleX() << ","
          << n->getScaleY() << " rot " << n->getRotation() << " z " << n->getZOrder()
          << (n->isVisible() ? "" : " hidden") << (n->getParent() ? "" : " removed");
        return s.str();
    }
};

// Each shortcut right after the call, at a point in between and after it has ended; frames of 1/60 s.
TEST_F(StateTest, SavedStateAndActionShortcuts) {
    // The start text is read before a frame has run, so it shows what the call itself changed. The
    // end text is read 60 frames after the call in total, because the second wait is 60 minus
    // midFrames.
    struct Case {
        const char* name;
        std::function<void(ZQTestNode&)> act;
        int midFrames;
        const char* start;
        const char* mid;
        const char* end;  // 60 frames later
    };
    // Saves the node's state and then overwrites all four properties with other values. A restore
    // of one property must leave the other three at the new values, which is how a case shows that
    // it restored nothing else.
    const auto saved = [](ZQTestNode& n) {
        n.saveCurrentPosition();
        n.saveCurrentScale();
        n.saveCurrentRotate();
        n.saveCurrentZOrder();
        n.setPosition(110, 120);
        n.setScale(3, 4);
        n.setRotation(90);
        n.setZOrder(5);
    };
    // Expected values follow from linear stepping at 60 frames a second. A turn a second from 30
    // gives 120 after 15 frames and 390 after 60, so the angle is not wrapped. The move in starts
    // hidden at 10 + 100 = 110, waits 15 frames, and is halfway back at 60 after 30 frames. The
    // delayed removal is read at frame 29, just before its 0.5 s are over.
    const Case cases[] = {
        {"restore position in 0.5 s",
         [&](ZQTestNode& n) {
             saved(n);
             // After 15 of 30 frames the node is halfway: x goes from 110 to 60 on its way to 10,
             // and y from 120 to 70 on its way to 20.
             n.restoreSavedPosition(0.5f);
         },
         15, "pos 110,120 scale 3,4 rot 90 z 5", "pos 60,70 scale 3,4 rot 90 z 5", "pos 10,20 scale 3,4 rot 90 z 5"},
        {"restore position at once",
         [&](ZQTestNode& n) {
             saved(n);
             // A duration of 0 takes effect inside the call, which is why the start text already
             // has 10,20 although no frame has run.
             n.restoreSavedPosition(0);
         },
         1, "pos 10,20 scale 3,4 rot 90 z 5", "pos 10,20 scale 3,4 rot 90 z 5", "pos 10,20 scale 3,4 rot 90 z 5"},
        {"restore scale in 0.5 s",
         [&](ZQTestNode& n) {
             saved(n);
             // The axes run to their own saved values: halfway, x is 2.5 between 3 and 2, and y is
             // 3 between 4 and 2.
             n.restoreSavedScale(0.5f);
         },
         15, "pos 110,120 scale 3,4 rot 90 z 5", "pos 110,120 scale 2.5,3 rot 90 z 5",
         "pos 110,120 scale 2,2 rot 90 z 5"},
        {"restore scale, rotation and z-order at once",
         [&](ZQTestNode& n) {
             saved(n);
             n.restoreSavedScale(0);
             n.restoreSavedRotate(0);
             // The z-order has no duration to pass, since it is put back in one step. With the two
             // zero durations above, everything except the position is back before the first
             // frame.
             n.restoreSavedZOrder();
         },
         1, "pos 110,120 scale 2,2 rot 30 z 1", "pos 110,120 scale 2,2 rot 30 z 1", "pos 110,120 scale 2,2 rot 30 z 1"},
        {"restore rotation in 0.5 s",
         [&](ZQTestNode& n) {
             saved(n);
             // Halfway between 90 and the saved 30 the rotation reads 60.
             n.restoreSavedRotate(0.5f);
         },
         15, "pos 110,120 scale 3,4 rot 90 z 5", "pos 110,120 scale 3,4 rot 60 z 5", "pos 110,120 scale 3,4 rot 30 z 5"},
        {"rotate forever, a turn a second", [](ZQTestNode& n) { n.runActionRotateForever(1); }, 15,
         "pos 10,20 scale 2,2 rot 30 z 1", "pos 10,20 scale 2,2 rot 120 z 1", "pos 10,20 scale 2,2 rot 390 z 1"},
        {"scale to", [](ZQTestNode& n) { n.runActionScaleTo(0.5f, 4); }, 15, "pos 10,20 scale 2,2 rot 30 z 1",
         "pos 10,20 scale 3,3 rot 30 z 1", "pos 10,20 scale 4,4 rot 30 z 1"},
        {"scale to x, y", [](ZQTestNode& n) { n.runActionScaleTo(0.5f, 4, 0); }, 15, "pos 10,20 scale 2,2 rot 30 z 1",
         "pos 10,20 scale 3,1 rot 30 z 1", "pos 10,20 scale 4,0 rot 30 z 1"},
        {"move to after a delay", [](ZQTestNode& n) { n.runActionMoveTo(0.25f, 110, 20, 0.5f); }, 30,
         "pos 10,20 scale 2,2 rot 30 z 1", "pos 10,20 scale 2,2 rot 30 z 1", "pos 110,20 scale 2,2 rot 30 z 1"},
        {"move to without delay", [](ZQTestNode& n) { n.runActionMoveTo(0.5f, eng::Point(110, 20), 0); }, 15,
         "pos 10,20 scale 2,2 rot 30 z 1", "pos 60,20 scale 2,2 rot 30 z 1", "pos 110,20 scale 2,2 rot 30 z 1"},
        {"move to in 0 s", [](ZQTestNode& n) { n.runActionMoveTo(0, eng::Point(110, 20), 0); }, 1,
         "pos 10,20 scale 2,2 rot 30 z 1", "pos 110,20 scale 2,2 rot 30 z 1", "pos 110,20 scale 2,2 rot 30 z 1"},
        {"move in", [](ZQTestNode& n) { n.runActionMoveIn(0.5f, eng::Point(100, 0), 0.25f); }, 30,
         "pos 110,20 scale 2,2 rot 30 z 1 hidden", "pos 60,20 scale 2,2 rot 30 z 1", "pos 10,20 scale 2,2 rot 30 z 1"},
        {"move out", [](ZQTestNode& n) { n.runActionMoveOut(0.5f, eng::Point(100, 0), 0.25f); }, 30,
         "pos 10,20 scale 2,2 rot 30 z 1", "pos 60,20 scale 2,2 rot 30 z 1", "pos 10,20 scale 2,2 rot 30 z 1 hidden"},
        {"delay remove", [](ZQTestNode& n) { n.runActionDelayRemove(0.5f); }, 29, "pos 10,20 scale 2,2 rot 30 z 1",
         "pos 10,20 scale 2,2 rot 30 z 1", "pos 10,20 scale 2,2 rot 30 z 1 removed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node for each case keeps saved state and running actions of one shortcut from
        // reaching the next. The scale, rotation and z-order set below are the values that saved()
        // stores and that the expected texts start from.
        ZQTestNode* node = addNode("A", 10, 20, {}, false);
        node->setScale(2);
        node->setRotation(30);
        node->setZOrder(1);
        // The delayed removal takes the node out of its parent, which gives up the parent's
        // reference. Holding one here keeps the later placement() calls from reading a destroyed
        // node.
        node->retain();
        c.act(*node);
        EXPECT_EQ(placement(node), c.start);
        frames(c.midFrames);
        EXPECT_EQ(placement(node), c.mid);
        frames(60 - c.midFrames);
        EXPECT_EQ(placement(node), c.end);
        // The endless rotation does not finish by itself, so it is stopped here. The release comes
        // last because the two calls before it still use the node.
        node->stopAllActions();
        node->removeFromParent();
        node->release();
    }
}

// A node that has saved nothing answers neutral values: origin, scale 1, no rotation, z-order 0
// and enabled. Restoring before saving therefore has defined results.
TEST_F(StateTest, SavedStateDefaults) {
    ZQTestNode* node = ZQTestNode::create(&trace, "A");
    EXPECT_EQ(node->getSavedPosition(), eng::Point(0, 0));
    EXPECT_EQ(node->getSavedScale(), 1);
    EXPECT_EQ(node->getSavedScaleY(), 1);
    EXPECT_EQ(node->getSavedRotate(), 0);
    EXPECT_EQ(node->getSavedZOrder(), 0);
    EXPECT_TRUE(node->getSavedEnabled());
    EXPECT_EQ(node->getUserTag(), -1.0f);
    EXPECT_EQ(node->effectOpacity, 200);
    // Writing the saved position does not go through the current one. The restore with 0 then
    // moves the node within the call, so the node needs neither a parent nor a frame.
    node->setSavedPosition(eng::Point(3, 4));
    node->restoreSavedPosition(0);
    EXPECT_EQ(node->getPosition(), eng::Point(3, 4));
}

// The remove action takes its target out of its parent with clean-up, and copies itself.
TEST_F(StateTest, RemoveAction) {
    ZQTestNode* node = addNode("A", 0, 0, {}, false);
    node->retain();
    // The endless rotation is a witness for the clean-up: a removal without clean-up would leave
    // it running, and the count of running actions below would not be 0.
    node->runAction(eng::RepeatForever::create(eng::RotateBy::create(1, 360)));
    // The delay of 0.25 s takes 15 frames and the removal follows it in the sequence, so the 16
    // frames below leave one to spare. The removal runs as a step of the very sequence that its
    // clean-up stops.
    eng::Action* sequence = node->runAction(eng::Sequence::create(eng::DelayTime::create(0.25f), ZQActionRemove::create()));
    ASSERT_NE(sequence, nullptr);
    frames(16);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->numberOfRunningActions(), 0u) << "removed with clean-up";
    node->release();

    ZQActionRemove* action = ZQActionRemove::create();
    // The tag is set before copying to show that state held by the action travels with the copy,
    // and not just its class.
    action->setTag(7);
    eng::Action* copy = action->copy();
    // The copy comes back as a plain eng::Action pointer, so the cast proves that the derived
    // class was copied. It is an ASSERT because the lines below dereference the pointer.
    ASSERT_NE(dynamic_cast<ZQActionRemove*>(copy), nullptr);
    EXPECT_NE(copy, action);
    EXPECT_EQ(copy->getTag(), 7);

    // A target without a parent is left alone.
    eng::RefPtr<ZQTestNode> orphan = ZQTestNode::create(&trace, "B");  // frames drain the pool
    // No parent passes the entry on to this node, so the test enters it by hand and pairs that
    // with the onExit() at the end.
    orphan->onEnter();
    orphan->runAction(ZQActionRemove::create());
    frames(1);
    EXPECT_EQ(orphan->getParent(), nullptr);
    orphan->onExit();
}

TEST_F(StateTest, InstanceTests) {
    // The declared value is what the node says about itself, and the type is the number that
    // nodeZQInstanceType() makes of it: 1, 2, or -1 for a node that declares none.
    struct Case {
        const char* name;
        int declared;
        int type;
        bool converts;
    };
    const Case cases[] = {
        {"sprite", ZQBase::kInstanceSprite, 1, true},
        {"layer", ZQBase::kInstanceLayer, 2, true},
        {"another toolkit node (the skeleton node)", ZQBase::kInstanceNone, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZQTestNode* node = ZQTestNode::create(&trace, "A");
        node->instanceType = c.declared;
        EXPECT_EQ(ZQBase::nodeZQInstanceType(node), c.type);
        // Conversion goes by the declared instance type and not by the C++ class: the third node
        // derives from ZQBase too, yet it converts to null. The cast gives both sides the same
        // pointer type.
        EXPECT_EQ(ZQBase::convertToZQBase(node), c.converts ? static_cast<ZQBase*>(node) : nullptr);
    }
    // Null and plain engine nodes get the same answers as an undeclared toolkit node, -1 and null,
    // so callers can pass any child without checking it first.
    EXPECT_EQ(ZQBase::nodeZQInstanceType(nullptr), -1);
    EXPECT_EQ(ZQBase::nodeZQInstanceType(eng::Node::create()), -1);
    EXPECT_EQ(ZQBase::convertToZQBase(eng::Node::create()), nullptr);
    EXPECT_EQ(ZQBase::convertToZQBase(nullptr), nullptr);
}

// The enabled and auto-register walks go through toolkit sprites and layers only.
TEST_F(StateTest, EnabledAndAutoRegisterWalks) {
    // The tree is L with the children S, a plain node and K; G sits under S, and P under the plain
    // node. P is a declared sprite that can be reached only through a node the walks do not enter,
    // while K is a direct child that declares no type.
    ZQTestNode* layer = ZQTestNode::create(&trace, "L");
    layer->instanceType = ZQBase::kInstanceLayer;
    ZQTestNode* sprite = ZQTestNode::create(&trace, "S");
    sprite->instanceType = ZQBase::kInstanceSprite;
    ZQTestNode* grandchild = ZQTestNode::create(&trace, "G");
    grandchild->instanceType = ZQBase::kInstanceSprite;
    ZQTestNode* underPlain = ZQTestNode::create(&trace, "P");
    underPlain->instanceType = ZQBase::kInstanceSprite;
    ZQTestNode* skeleton = ZQTestNode::create(&trace, "K");
    eng::Node* plain = eng::Node::create();
    layer->addChild(sprite);
    sprite->addChild(grandchild);
    layer->addChild(plain);
    plain->addChild(underPlain);
    layer->addChild(skeleton);
    // The order fixes the position of each digit in the flag strings: L, S, G, P, K.
    ZQTestNode* all[] = {layer, sprite, grandchild, underPlain, skeleton};
    const auto enabledFlags = [&] {
        std::string s;
        for (ZQTestNode* n : all) s += n->isEnabled() ? '1' : '0';
        return s;
    };

    layer->saveCurrentEnabled(true);  // all enabled
    // Every node is switched off by itself, so whichever flag reads 1 afterwards was set by the
    // restore. P and K stay 0 because the walk did not reach them.
    for (ZQTestNode* n : all) n->setEnabled(false, false);
    layer->restoreSavedEnabled(true);
    EXPECT_EQ(enabledFlags(), "11100");
    layer->restoreSavedEnabled(false);
    // Switches S and G off again after the deep restore had enabled them. Without this the next
    // string could not show that restoring with false touches L alone.
    for (ZQTestNode* n : all) n->setEnabled(false, false);
    layer->restoreSavedEnabled(false);
    EXPECT_EQ(enabledFlags(), "10000");

    // The first argument is the new value and the second asks for the descent. P and K keep their
    // initial true, which gives 00011.
    layer->setAutoRegisterTouchDelegate(false, true);
    std::string autoFlags;
    for (ZQTestNode* n : all) autoFlags += n->autoRegisterTouchDelegate ? '1' : '0';
    EXPECT_EQ(autoFlags, "00011");
    layer->setAutoRegisterTouchDelegate(true, false);
    EXPECT_TRUE(layer->autoRegisterTouchDelegate);
    EXPECT_FALSE(sprite->autoRegisterTouchDelegate);
}

// A node without auto-registration registers nothing on entry and keeps its touch state on exit.
TEST_F(StateTest, WithoutAutoRegistration) {
    // The flag is cleared in the configure step, so it is already off when the node enters the
    // scene; entry is the moment at which it would register.
    ZQTestNode* node = addNode("A", 0, 0, [](ZQTestNode& n) { n.setAutoRegisterTouchDelegate(false, false); });
    EXPECT_EQ(node->registrations, 0);
    EXPECT_FALSE(touches()->isRegistered(static_cast<eng::TargetedTouchDelegate*>(node)));
    // Registering by hand still makes the node touchable, so the flag governs just the automatic
    // step. The matching removeDelegate() below has to be made by hand as well.
    node->addTouchDelegate();
    touches()->touchBegan(0, 50, 50);
    EXPECT_TRUE(node->isTouching());
    // With automatic registration off, the exit leaves the claim alone. The end of the touch still
    // arrives through the manual registration and closes it in the normal way.
    node->doOnExit();
    EXPECT_TRUE(node->isTouching());
    touches()->touchEnded(0, 50, 50);
    EXPECT_FALSE(node->isTouching());
    touches()->removeDelegate(node);
    trace.take();
}

// Which fields copyProperties takes: always, only with callbacks, or never.
TEST_F(StateTest, CopyProperties) {
    enum Group { Always, WithCallbacks, Never };
    // Every property is read as a string, so one comparison serves flags, floats, texts and
    // callbacks alike.
    struct Field {
        const char* name;
        Group group;
        std::function<std::string(ZQTestNode&)> read;
    };
    const auto b = [](bool v) { return std::string(v ? "1" : "0"); };
    const auto f = [](float v) { return std::to_string(v); };
    // Calls a slot of the node and answers what the handler heard.
    const auto fires = [this](std::function<void(ZQTestNode&)> call) {
        return [this, call](ZQTestNode& n) {
            call(n);
            return trace.take();
        };
    };
    ZQTouchEvent event;
    const Field fields[] = {
        {"target", WithCallbacks, [](ZQTestNode& n) { return std::to_string(n.getCallbackTarget() != nullptr); }},
        {"touch-able slot", WithCallbacks, fires([](ZQTestNode& n) { n.doEventTouchAble(&n, nullptr); })},
        {"click slot", WithCallbacks, fires([](ZQTestNode& n) { n.doEventClick(&n, nullptr); })},
        {"double-click slot", WithCallbacks, fires([](ZQTestNode& n) { n.doEventDblClick(&n, nullptr); })},
        {"before-moving slot", WithCallbacks, fires([](ZQTestNode& n) { n.doEventBeforeMoving(&n, nullptr); })},
        {"will-move-to slot", WithCallbacks, fires([&](ZQTestNode& n) { n.doEventWillMoveTo(&n, &event); })},
        {"moving slot", WithCallbacks, fires([&](ZQTestNode& n) { n.doEventMoving(&n, &event); })},
        {"move-ended slot", WithCallbacks, fires([&](ZQTestNode& n) { n.doEventMoveEnded(&n, &event); })},
        {"touch-ended slot", WithCallbacks, fires([&](ZQTestNode& n) { n.doEventTouchEnded(&n, &event); })},
        {"selected slot", WithCallbacks, fires([](ZQTestNode& n) { n.doEventSelected(&n); })},
        {"touch-cancelled slot", Never, fires([&](ZQTestNode& n) { n.doEventTouchCancelled(&n, &event); })},
        {"scale", Always, [](ZQTestNode& n) { return std::to_string(n.getScaleX()) + std::to_string(n.getScaleY()); }},
        {"rotation", Always, [&](ZQTestNode& n) { return f(n.getRotation()); }},
        {"anchor", Always, [&](ZQTestNode& n) { return f(n.getAnchorPoint().x) + f(n.getAnchorPoint().y); }},
        {"position", Always, [&](ZQTestNode& n) { return f(n.getPositionX()) + f(n.getPositionY()); }},
        {"visibility", Always, [&](ZQTestNode& n) { return b(n.isVisible()); }},
        {"moveAble", WithCallbacks, [&](ZQTestNode& n) { return b(n.moveAble); }},
        {"moveAbleX, moveAbleY", WithCallbacks, [&](ZQTestNode& n) { return b(n.moveAbleX) + b(n.moveAbleY); }},
        {"clickAble", WithCallbacks, [&](ZQTestNode& n) { return b(n.clickAble); }},
        {"touchPriority", WithCallbacks, [](ZQTestNode& n) { return std::to_string(n.touchPriority); }},
        {"swallowTouches", WithCallbacks, [&](ZQTestNode& n) { return b(n.swallowTouches); }},
        {"move and click effect", WithCallbacks, [&](ZQTestNode& n) { return b(n.moveEffect) + b(n.clickEffect); }},
        {"effect colour and opacity", WithCallbacks,
         [](ZQTestNode& n) { return std::to_string(n.effectColor.g) + "/" + std::to_string(n.effectOpacity); }},
        {"colour and opacity effect", WithCallbacks, [&](ZQTestNode& n) { return b(n.colorEffect) + b(n.opacityEffect); }},
        {"touch rectangle", Always,
         [&](ZQTestNode& n) {
             // For the source node this gives 115.000000: enabled, in node space, and a width of
             // 5.
             return b(n.isCustomizeTouchRectEnabled()) + b(n.isCustomizeTouchRectInNodeSpace()) +
                    f(n.getCustomizeTouchRect().size.width);
         }},
        {"toggleSelectOnClick, singleSelection", Always,
         [&](ZQTestNode& n) { return b(n.toggleSelectOnClick) + b(n.singleSelection); }},
        {"selectedFrameEffect", Always, [&](ZQTestNode& n) { return b(n.selectedFrameEffect); }},
        {"selected suffix and extra", Always,
         [](ZQTestNode& n) { return n.getSelectedSpriteSuffix() + "/" + n.getSelectedSpriteExtra(); }},
        {"selected flag (never: false)", Never, [&](ZQTestNode& n) { return b(n.getSelectedSpriteFlag()); }},
        {"selection", Always, [&](ZQTestNode& n) { return b(n.getIsSelected()); }},
        {"scaleAble, rotateAble", WithCallbacks, [&](ZQTestNode& n) { return b(n.scaleAble) + b(n.rotateAble); }},
        {"minScale, maxScale", WithCallbacks, [&](ZQTestNode& n) { return f(n.minScale) + f(n.maxScale); }},
        {"enabled", Always, [&](ZQTestNode& n) { return b(n.isEnabled()); }},
        {"user data 2", Always, [](ZQTestNode& n) { return std::to_string(n.getUserData2() != nullptr); }},
        {"invisibleTouchAble", Always, [&](ZQTestNode& n) { return b(n.invisibleTouchAble); }},
        {"relativeMove", Always, [&](ZQTestNode& n) { return b(n.relativeMove); }},
        {"userTag", Always, [&](ZQTestNode& n) { return f(n.getUserTag()); }},
        {"doubleClickInterval", Never, [](ZQTestNode& n) { return std::to_string(n.doubleClickInterval); }},
        {"exclusiveTouch", Never, [&](ZQTestNode& n) { return b(n.exclusiveTouch); }},
        {"movable rectangle", Never, [&](ZQTestNode& n) { return f(n.getCustomizeMoveAbleRect().size.height); }},
        {"disabled suffix", Never, [](ZQTestNode& n) { return n.getDisabledSpriteSuffix(); }},
    };

    int data = 0;
    ZQTestNode* from = ZQTestNode::create(&trace, "F");
    // Binding also sets abilities, such as clickAble through the click slot, so those rows differ
    // from a node without a handler.
    m_handler->bindAll(*from);
    // The values from here on are chosen to differ from a new node's. A property left at its
    // default would read the same whether or not it was copied.
    from->setScale(2, 3);
    from->setRotation(30);
    from->setAnchorPoint(eng::Point(0.5f, 0.25f));
    from->setPosition(10, 20);
    from->setVisible(false);
    from->moveAbleX = false;
    from->touchPriority = -100;
    from->swallowTouches = true;
    from->noClickMoveEffect();
    from->setCustomizeTouchRect(eng::Rect(0, 0, 5, 5), true);
    from->toggleSelectOnClick = true;
    // Without single selection the source stays selected while its copies become selected.
    // Otherwise the first copy would deselect it, and the selection row would compare against a
    // changed source.
    from->singleSelection = false;
    from->selectedFrameEffect = true;
    from->setSelectedSpriteSuffix("_on", "x", true);
    from->scaleAble = from->rotateAble = true;
    from->minScale = 0.25f;
    from->maxScale = 4;
    from->setEnabled(false, false);
    from->setUserData2(&data);
    from->setInvisibleTouchAble(true);
    from->setRelativeMove(true);
    from->setUserTag(1002);
    from->doubleClickInterval = 400;
    from->exclusiveTouch = false;
    from->setCustomizeMoveAbleRect(eng::Rect(0, 0, 0, 100));
    from->setDisabledSpriteSuffix("_off", "");
    from->setIsSelected(true);
    trace.take();

    for (bool withCallbacks : {true, false}) {
        // All three nodes carry the name F because the trace entries contain the name; a copied
        // slot must produce exactly the source's text. The fresh node supplies the expected value
        // for whatever is not copied.
        ZQTestNode* fresh = ZQTestNode::create(&trace, "F");
        ZQTestNode* copy = ZQTestNode::create(&trace, "F");
        ZQBase::copyProperties(from, copy, withCallbacks);
        // Copying the selection can fire a callback, which would otherwise turn up in the first
        // slot row.
        trace.take();
        for (const Field& field : fields) {
            SCOPED_TRACE(std::string(field.name) + (withCallbacks ? ", with callbacks" : ", without callbacks"));
            const bool copied = field.group == Always || (field.group == WithCallbacks && withCallbacks);
            const std::string expected = copied ? field.read(*from) : field.read(*fresh);
            EXPECT_EQ(field.read(*copy), expected);
        }
    }
}

// The selection is copied through setIsSelected: a copy of a toggle group's selected node becomes
// the group's selected node (and the original is deselected).
TEST_F(StateTest, CopyOfTheGroupsSelectedNode) {
    ZQTestNode* original = ZQTestNode::create(&trace, "A");
    original->toggleSelectOnClick = true;
    original->setIsSelected(true);
    ZQTestNode* copy = ZQTestNode::create(&trace, "B");
    // The copy has its handler before the properties are copied without callbacks, so the
    // selection it receives is heard as selected(B). The original has no handler, so its
    // deselection leaves no entry.
    m_handler->bindAll(*copy);
    ZQBase::copyProperties(original, copy, false);
    EXPECT_EQ(ZQBase::getToggleSelectedObj(), copy);
    EXPECT_FALSE(original->getIsSelected());
    EXPECT_TRUE(copy->getIsSelected());
    EXPECT_EQ(trace.take(), "selected(B)");
    // clone() goes the same way.
    ZQBase* clone = copy->clone(true, false);
    EXPECT_EQ(ZQBase::getToggleSelectedObj(), clone);
    // The selected slot is copied after the selection, so only the old node's callback fires.
    EXPECT_EQ(trace.take(), "deselected(B)");
}

}  // namespace
}  // namespace hospital::test
