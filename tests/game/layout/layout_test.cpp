// Building sprites and layers from layout documents: slots, keys, attributes, saved places, lazy
// loading, replacing children, menu items, and the documents the reader refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "src/game/common/SpritePatient.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "tests/game/support/GameHarness.h"

namespace hospital::test {
namespace {

// Counts the callbacks it gets.
struct Receiver : eng::Ref {
    // Target of setSubSpriteOnClick. It has its own counter, apart from the menu one, so a test
    // sees which kind of callback arrived.
    void onClick(eng::Node*, void*) { ++clicks; }
    // Target of convertSpriteToMenuItem, with the signature a menu item calls.
    void onMenu(eng::Ref*) { ++menus; }
    int clicks = 0;
    int menus = 0;
};

class LayoutTest : public GameHarnessTest {};

// Without an "index", a child's place in the document becomes its slot, and the slot number is
// also its tag, its z-order and its saved z-order. Code that changes one of these has to keep the
// others in step.
TEST_F(LayoutTest, ChildrenWithoutIndexTakeDocumentOrderAndKeepTheirAttributes) {
    // The second argument chooses lazy building. With false the pictures are loaded during create,
    // so sizes can be checked at once.
    ZQSpritePList* layout = ZQSpritePList::create("test/layout/order.plist", false);
    ASSERT_NE(layout, nullptr);
    // The container's own picture and place.
    EXPECT_EQ(layout->getSpriteFileName(), "test/layout/wide.png");
    EXPECT_TRUE(layout->isSpriteLoaded());
    EXPECT_EQ(layout->getContentSize(), eng::Size(100, 50));
    EXPECT_TRUE(at(layout->getPosition(), {512, 384}));

    // The hidden child and the one without a file take slots like the others, hence four.
    const std::vector<std::string> keys = {"first", "second", "third", "empty"};
    ASSERT_EQ(layout->getSubNodeCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(keys[static_cast<size_t>(i)]);
        EXPECT_EQ(layout->getSubKeyByIndex(i), keys[static_cast<size_t>(i)]);
        EXPECT_EQ(layout->getSubNodeIndexByKey(keys[static_cast<size_t>(i)]), i);
        ZQSprite* child = layout->getSubSpriteByIndex(i);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(layout->getSubSpriteByKey(keys[static_cast<size_t>(i)]), child);
        EXPECT_EQ(child->getTag(), i);
        EXPECT_EQ(child->getZOrder(), i);
        EXPECT_EQ(child->getSavedZOrder(), i);
        EXPECT_EQ(layout->getSubKeyByNode(child), keys[static_cast<size_t>(i)]);
    }
    // "visible" true and missing leave a child visible; false hides it.
    EXPECT_TRUE(layout->getSubNodeByKey("first")->isVisible());
    EXPECT_TRUE(layout->getSubNodeByKey("second")->isVisible());
    EXPECT_FALSE(layout->getSubNodeByKey("third")->isVisible());
    // Scale and rotation are applied and saved.
    ZQSprite* second = layout->getSubSpriteByKey("second");
    EXPECT_FLOAT_EQ(second->getScale(), 1.5f);
    EXPECT_FLOAT_EQ(second->getRotation(), 30.f);
    EXPECT_FLOAT_EQ(second->getSavedScale(), 1.5f);
    EXPECT_FLOAT_EQ(second->getSavedRotate(), 30.f);
    // A child without a file shows the placeholder.
    ZQSprite* empty = layout->getSubSpriteByKey("empty");
    EXPECT_EQ(empty->getSpriteFileName(), "");
    EXPECT_FALSE(empty->isSpriteLoaded());

    // Keys are exact; what is not there gives null, −1 or "".
    EXPECT_EQ(layout->getSubNodeIndexByKey("First"), -1);
    EXPECT_EQ(layout->getSubNodeByKey("nothing"), nullptr);
    // Slots run from 0 to 3, so 4 is the first one past the end.
    EXPECT_EQ(layout->getSubNodeByIndex(4), nullptr);
    EXPECT_EQ(layout->getSubKeyByIndex(-1), "");
    EXPECT_EQ(layout->getSubKeyByIndex(4), "");
    EXPECT_EQ(layout->getSubKeyByNode(nullptr), "");

    // Found from an ancestor, as the runners' node names look keys up.
    eng::Node* holder = eng::Node::create();
    // An empty sibling comes first, so the search has to go on past a branch that holds no layout.
    holder->addChild(eng::Node::create());
    holder->addChild(layout);
    EXPECT_EQ(ZQNodePList::findNodeByLayoutKey(holder, "third"), layout->getSubNodeByKey("third"));
    EXPECT_EQ(ZQNodePList::findNodeByLayoutKey(holder, "nothing"), nullptr);
}

TEST_F(LayoutTest, RectanglesByKeyAndSlot) {
    // Both layers are built lazily: rectangles need no picture and can be read before any is
    // loaded.
    ZQLayerPList* ordered = ZQLayerPList::create("test/layout/order.plist", true);
    ZQLayerPList* indexed = ZQLayerPList::create("test/layout/indexed.plist", true);
    ASSERT_NE(ordered, nullptr);
    ASSERT_NE(indexed, nullptr);
    struct Case {
        ZQLayerPList* layout;
        std::string key;
        int slot;
        eng::Rect rect;
    };
    for (const Case& c : std::vector<Case>{{ordered, "target", 0, {10, 20, 30, 40}},
                                           {ordered, "zone", 1, {50, 60, 70, 80}},
                                           {indexed, "roof", 0, {0, 600, 1024, 168}},
                                           {indexed, "door", 1, {0, 0, 100, 200}}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.layout->getRectIndexByKey(c.key), c.slot);
        EXPECT_EQ(c.layout->getRectKeyByIndex(c.slot), c.key);
        ASSERT_NE(c.layout->getRectByKey(c.key), nullptr);
        EXPECT_EQ(*c.layout->getRectByKey(c.key), c.rect);
        // Pointers are compared here, not values: the look-ups by slot and by key must lead to the
        // same stored rectangle.
        EXPECT_EQ(c.layout->getRectByIndex(c.slot), c.layout->getRectByKey(c.key));
    }
    EXPECT_EQ(ordered->getRectsCount(), 2);
    EXPECT_EQ(ordered->getRectByIndex(-1), nullptr);
    EXPECT_EQ(ordered->getRectByIndex(2), nullptr);
    EXPECT_EQ(ordered->getRectByKey("nothing"), nullptr);
    EXPECT_EQ(ordered->getRectKeyByIndex(2), "");
}

TEST_F(LayoutTest, IndexedSlotsAnchorsOpacityAndSizes) {
    ZQLayerPList* layout = ZQLayerPList::create("test/layout/indexed.plist", false);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getContentSize(), eng::Size(1024, 768));
    ASSERT_EQ(layout->getSubNodeCount(), 4);

    // "index" 3 on the first child of the document.
    ZQSprite* car = layout->getSubSpriteByIndex(3);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(layout->getSubKeyByIndex(3), "car");
    EXPECT_EQ(car->getZOrder(), 3);
    EXPECT_EQ(car->getTag(), 3);
    // "newAnchorPoint" {0,0} on a 100 × 50 picture at {200,300}: the picture stays where a centred
    // anchor put it.
    EXPECT_EQ(car->getContentSize(), eng::Size(100, 50));
    EXPECT_EQ(car->getAnchorPoint(), eng::Point(0, 0));
    // The place is moved by the anchor's distance from the centre times the size: 200 + (0 - 0.5)
    // * 100 = 150 and 300 + (0 - 0.5) * 50 = 275.
    EXPECT_TRUE(at(car->getPosition(), {150, 275}));
    // The saved place already includes this shift, so restoring it does not bring back the
    // document's raw {200,300}.
    EXPECT_TRUE(at(car->getSavedPosition(), {150, 275}));

    ZQSprite* wheel1 = layout->getSubSpriteByKey("wheel1");
    EXPECT_EQ(wheel1->getTag(), 0);
    EXPECT_EQ(wheel1->getAnchorPoint(), eng::Point(0, 1));
    EXPECT_TRUE(at(wheel1->getPosition(), {150, 260}));
    EXPECT_EQ(wheel1->getOpacity(), 128);
    EXPECT_EQ(layout->getSubSpriteByKey("wheel2")->getContentSize(), eng::Size(20, 10));

    // Built lazily, the shift uses the placeholder's 2 × 2 and the opacity is gone once the picture
    // loads: documents for lazy building use "anchorPoint" and no "opacity".
    ZQLayerPList* lazy = ZQLayerPList::create("test/layout/indexed.plist", true);
    ASSERT_NE(lazy, nullptr);
    // The same shift with the 2 × 2 placeholder moves the child by only 1 each way: 200 - 1 = 199
    // and 300 - 1 = 299.
    EXPECT_TRUE(at(lazy->getSubSpriteByKey("car")->getPosition(), {199, 299}));
    lazy->loadVisibleSpriteTexture(false);
    // The eager build above gave this child an opacity of 128; after the lazy load it is fully
    // opaque.
    EXPECT_EQ(lazy->getSubSpriteByKey("wheel1")->getOpacity(), 255);
}

// Three children claim only two slots. "early" and "late" share slot 1 and the later one keeps it,
// so the slot count does not mean that every slot is filled: it stays 3 while slot 2 has no key.
TEST_F(LayoutTest, TwoChildrenInOneSlotLeaveTheSlotToTheLaterKey) {
    ZQSpritePList* layout = ZQSpritePList::create("test/layout/shared.plist", false);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getSubNodeCount(), 3);
    EXPECT_EQ(layout->getSubKeyByIndex(0), "base");
    EXPECT_EQ(layout->getSubKeyByIndex(1), "late");
    EXPECT_EQ(layout->getSubKeyByIndex(2), "");
    EXPECT_EQ(layout->getSubNodeIndexByKey("early"), -1);
    // "early" can no longer be found by key, but it is still a child node of the layout. Walking
    // the slots therefore does not reach every child.
    EXPECT_EQ(layout->getChildrenCount(), 3u);
    EXPECT_NE(layout->getSubNodeByKey("late"), nullptr);
}

TEST_F(LayoutTest, LazyLayoutShowsPlaceholdersUntilItsVisibleChildrenAreLoaded) {
    for (bool async : {false, true}) {
        SCOPED_TRACE(async ? "async" : "at once");
        // This layout is never added to a scene, so the RefPtr is what keeps it alive while frames
        // are stepped below.
        eng::RefPtr<ZQSpritePList> layout = ZQSpritePList::create("test/layout/order.plist", true);
        ASSERT_TRUE(layout);
        // The container itself, a visible child and a hidden child all start out the same way, as
        // unloaded placeholders.
        for (ZQSprite* sprite : {static_cast<ZQSprite*>(layout.get()), layout->getSubSpriteByKey("first"),
                                 layout->getSubSpriteByKey("third")}) {
            EXPECT_FALSE(sprite->isSpriteLoaded());
            EXPECT_EQ(sprite->getContentSize(), eng::Size(2, 2)) << "the placeholder";
        }
        // The file name is known before the picture is loaded; a later load depends on it.
        EXPECT_EQ(layout->getSubSpriteByKey("first")->getSpriteFileName(), "test/layout/box.png");

        layout->loadVisibleSpriteTexture(async);
        // Asynchronous loads finish during later frames, so a few are run before sizes are
        // checked. The synchronous pass must be complete without any.
        if (async) h().step(5);
        EXPECT_EQ(layout->getContentSize(), eng::Size(100, 50));
        EXPECT_EQ(layout->getSubSpriteByKey("first")->getContentSize(), eng::Size(40, 40));
        EXPECT_EQ(layout->getSubSpriteByKey("second")->getContentSize(), eng::Size(40, 40));
        EXPECT_FALSE(layout->getSubSpriteByKey("third")->isSpriteLoaded()) << "hidden: not loaded";
        EXPECT_FALSE(layout->getSubSpriteByKey("empty")->isSpriteLoaded()) << "no file: the placeholder";
    }
}

TEST_F(LayoutTest, RestoringTheSavedPositionAfterADragReturnsToTheDocumentsPlace) {
    ZQLayerPList* layout = ZQLayerPList::create("test/layout/order.plist", false);
    ASSERT_NE(layout, nullptr);
    ZQSprite* first = layout->getSubSpriteByKey("first");
    first->moveAble = true;  // before entering the scene, where the delegate is registered
    scene()->addChild(layout);
    h().step();
    // The drag is given in scene coordinates, so the start is taken from the child's centre on the
    // scene and not from its position within the layout.
    const eng::Point start = h().centreOf(first);
    h().drag(start, start + eng::Point(120, -60), 0.2);
    // The child starts at {100,100}, and the drag of (120, -60) takes it to {220,40}.
    EXPECT_TRUE(at(first->getPosition(), {220, 40}));
    // Dragging changes the current position only; the saved one still holds the document's place.
    // The result is checked without stepping a frame, so the restore has to act at once.
    first->restoreSavedPosition(0);
    EXPECT_TRUE(at(first->getPosition(), {100, 100}));
}

TEST_F(LayoutTest, SetSubNodeReplacesAChildInItsSlotOrAppendsANewKey) {
    ZQLayerPList* layout = ZQLayerPList::create("test/layout/indexed.plist", false);
    ASSERT_NE(layout, nullptr);
    scene()->addChild(layout);
    // The extra reference keeps the replaced node alive, so that its parent can still be read
    // after the layout has let go of it.
    eng::RefPtr<eng::Node> oldCar = layout->getSubNodeByKey("car");
    SpritePatient* patient = SpritePatient::create("test/layout/box.png");
    layout->setSubNode("car", patient);
    EXPECT_EQ(oldCar->getParent(), nullptr);
    EXPECT_EQ(layout->getSubNodeByKey("car"), patient);
    // The newcomer takes over slot 3 completely, z-order and tag included, so it is drawn at the
    // depth of the node it replaces.
    EXPECT_EQ(patient->getZOrder(), 3);
    EXPECT_EQ(patient->getTag(), 3);
    EXPECT_EQ(layout->getSubNodeCount(), 4);

    // The node already in the slot stays alive and in place, even when nothing else holds it.
    drain();
    // Makes sure the layout holds the one remaining reference. With a second owner, the next call
    // would pass even if it released the node before taking it back.
    ASSERT_EQ(patient->getReferenceCount(), 1u);
    layout->setSubNode(3, layout->getSubNodeByIndex(3));
    EXPECT_EQ(layout->getSubNodeByKey("car"), patient);
    EXPECT_EQ(patient->getParent(), layout);

    // A key the document does not have gets a new slot.
    ZQSprite* plane = ZQSprite::create("test/layout/box.png");
    layout->setSubNode("plane", plane);
    EXPECT_EQ(layout->getSubNodeCount(), 5);
    // Slots 0 to 3 are taken, so the new key gets 4, which also becomes its tag and z-order.
    EXPECT_EQ(layout->getSubNodeIndexByKey("plane"), 4);
    EXPECT_EQ(plane->getTag(), 4);
    EXPECT_EQ(plane->getZOrder(), 4);

    // Null empties a slot and keeps its key; a slot that is not there is refused.
    layout->setSubNode("wheel2", nullptr);
    EXPECT_EQ(layout->getSubNodeByKey("wheel2"), nullptr);
    // Emptying a slot does not move the later ones: "wheel2" keeps index 1, and a node can be put
    // back under the same key.
    EXPECT_EQ(layout->getSubNodeIndexByKey("wheel2"), 1);
    // Marks the log before the refused call, so that only lines written by that call are counted.
    const size_t mark = logMark();
    layout->setSubNode(9, ZQSprite::create());
    EXPECT_EQ(logSince(mark).size(), 1u);
    EXPECT_EQ(layout->getSubNodeByIndex(9), nullptr);
}

TEST_F(LayoutTest, AConvertedChildIsAMenuItemInItsSlotThatAnswersATapOnce) {
    Receiver receiver;
    // The reference is needed because the layout has no parent yet and the drain below would
    // otherwise free it.
    eng::RefPtr<ZQLayerPList> layout = ZQLayerPList::create("test/layout/indexed.plist", false);
    ASSERT_TRUE(layout);
    // Copied before the conversion, because the sprite it is read from does not outlive it.
    const eng::Point place = layout->getSubNodeByKey("light")->getPosition();
    drain();  // the child sprite is now held by the layout alone: the conversion frees it
    layout->convertSpriteToMenuItem("light", true, true, &receiver, &Receiver::onMenu, -130);

    // The slot now holds a node of another class, so it is fetched as a plain node and cast. The
    // look-up by key for toolkit sprites gives null from here on, and callers that kept using it
    // have to change.
    auto* item = dynamic_cast<eng::MenuItemImage*>(layout->getSubNodeByIndex(2));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(layout->getSubNodeByKey("light"), item);
    EXPECT_EQ(layout->getSubSpriteByKey("light"), nullptr) << "no longer a toolkit sprite";
    EXPECT_EQ(item->getTag(), 2);
    EXPECT_EQ(item->getZOrder(), 2);
    EXPECT_TRUE(at(item->getPosition(), place));
    EXPECT_NE(item->getSelectedImage(), nullptr);
    EXPECT_NE(item->getDisabledImage(), nullptr);
    eng::Menu* menu = layout->getMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getParent(), layout.get());
    // With anchor and position at zero, the menu's coordinates match the layout's. The item can
    // then sit one level deeper, inside the menu, and still keep the sprite's old position.
    EXPECT_EQ(menu->getAnchorPoint(), eng::Point(0, 0));
    EXPECT_EQ(menu->getPosition(), eng::Point(0, 0));
    EXPECT_FALSE(menu->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(menu->getTouchPriority(), -130);
    // The menu is itself a child of the layout, so its tag must not equal the number of a filled
    // slot, or it could be taken for that slot's node.
    EXPECT_EQ(layout->getSubNodeByIndex(menu->getTag()), nullptr) << "the menu is in no slot";

    scene()->addChild(layout.get());
    h().step();
    h().tap(h().centreOf(item));
    EXPECT_EQ(receiver.menus, 1);

    // Converting again keeps the first menu; an unknown key changes nothing.
    layout->convertSpriteToMenuItem("wheel1", false, false, &receiver, &Receiver::onMenu, 0);
    EXPECT_EQ(layout->getMenu(), menu);
    // The menu now holds "light" and "wheel1": converted children gather in one menu instead of
    // each getting its own.
    EXPECT_EQ(menu->getChildrenCount(), 2u);
    layout->convertSpriteToMenuItem("nothing", false, false, &receiver, &Receiver::onMenu, 0);
    EXPECT_EQ(menu->getChildrenCount(), 2u);
}

TEST_F(LayoutTest, SetSubSpriteOnClickMakesASwallowingButton) {
    Receiver receiver;
    ZQLayerPList* layout = ZQLayerPList::create("test/layout/order.plist", false);
    ASSERT_NE(layout, nullptr);
    // The click is set up before the layer enters the scene, since touch delegates are registered
    // on entering. One call turns on both clicking and swallowing, so a touch on the button does
    // not go on to receivers behind it.
    layout->setSubSpriteOnClick("first", &receiver, &Receiver::onClick, -7, "_selected", "");
    ZQSprite* first = layout->getSubSpriteByKey("first");
    EXPECT_TRUE(first->clickAble);
    EXPECT_TRUE(first->swallowTouches);
    EXPECT_EQ(first->touchPriority, -7);
    EXPECT_EQ(first->getSelectedSpriteSuffix(), "_selected");
    EXPECT_FALSE(first->getSelectedSpriteFlag());

    scene()->addChild(layout);
    h().step();
    h().tap(h().centreOf(first));
    EXPECT_EQ(receiver.clicks, 1);
}

TEST_F(LayoutTest, RefusedDocumentsGiveNullAndOneLogLine) {
    // Broken XML cannot come from the generator: written here, in the temporary folder.
    const std::string broken = eng::FileUtils::instance().getTemporaryPath() + "broken.plist";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // first create reads it. The tags are left open on purpose, to make the XML itself unreadable.
    std::ofstream(broken) << "<plist><dict><key>subSprite</key><dict>";
    struct Case {
        std::string file;
        std::vector<std::string> mentions;  // in the log line
    };
    // Each row lists what the log line has to mention: the file, and for most faults also the key,
    // the text or the number that was refused, so that a bad document can be mended from the log
    // alone.
    const std::vector<Case> cases = {
        {"test/layout/bad/child_index_negative.plist", {"child_index_negative.plist", "\"a\"", "index -1"}},
        {"test/layout/bad/child_index_count.plist", {"child_index_count.plist", "\"b\"", "index 2"}},
        {"test/layout/bad/rect_index_negative.plist", {"rect_index_negative.plist", "\"a\"", "index -1"}},
        {"test/layout/bad/rect_index_count.plist", {"rect_index_count.plist", "\"a\"", "index 1"}},
        {"test/layout/bad/point_without_comma.plist", {"point_without_comma.plist", "{512 384}"}},
        {"test/layout/bad/point_not_number.plist", {"point_not_number.plist", "{a,3}"}},
        {"test/layout/bad/rect_without_size.plist", {"rect_without_size.plist", "\"size\""}},
        {"test/layout/bad/scale_not_number.plist", {"scale_not_number.plist", "\"scale\""}},
        {"test/layout/bad/opacity_out_of_range.plist", {"opacity_out_of_range.plist", "300"}},
        {"test/layout/bad/subsprite_not_dictionary.plist", {"subsprite_not_dictionary.plist", "subSprite"}},
        {"test/layout/bad/rects_not_dictionary.plist", {"rects_not_dictionary.plist", "rects"}},
        {"test/layout/missing.plist", {"missing.plist"}},
        {broken, {"broken.plist"}},
    };
    for (const Case& c : cases) {
        // Sprites and layers are created by separate classes, so every document is tried with both
        // and must be refused alike.
        for (bool layer : {false, true}) {
            SCOPED_TRACE(c.file + (layer ? " as a layer" : " as a sprite"));
            const size_t mark = logMark();
            // The casts give both branches of the conditional one common pointer type.
            eng::Node* node = layer ? static_cast<eng::Node*>(ZQLayerPList::create(c.file, false))
                                    : static_cast<eng::Node*>(ZQSpritePList::create(c.file, false));
            EXPECT_EQ(node, nullptr);
            const std::vector<std::string> lines = logSince(mark);
            // Exactly one line: a fault logged by the reader and again by its caller would fail
            // here. The check has to stop the test, because lines[0] is read next.
            ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
            for (const std::string& part : c.mentions) EXPECT_NE(lines[0].find(part), std::string::npos) << lines[0];
        }
    }
    std::filesystem::remove(broken);
}

// Reads three documents in turn into the same layer. Each read starts by dropping what the last
// one built, so nodes and rectangles fetched earlier must not be used after it.
TEST_F(LayoutTest, ARebuiltLayerForgetsItsOldChildrenAndAFailedRebuildLeavesItEmpty) {
    ZQLayerPList* layout = ZQLayerPList::create("test/layout/indexed.plist", false);
    ASSERT_NE(layout, nullptr);
    ASSERT_TRUE(layout->initFromPListFile("test/layout/order.plist", false));
    // Four children, not eight: those of the first document are gone and not merely hidden.
    EXPECT_EQ(layout->getChildrenCount(), 4u);
    EXPECT_EQ(layout->getSubNodeIndexByKey("car"), -1);
    EXPECT_EQ(layout->getRectIndexByKey("door"), -1);
    // A failed read brings back neither the old content nor part of the new. Children, slots and
    // rectangles are all at zero, so a caller that ignores the false result is left with an empty
    // layer.
    EXPECT_FALSE(layout->initFromPListFile("test/layout/bad/rect_without_size.plist", false));
    EXPECT_EQ(layout->getChildrenCount(), 0u);
    EXPECT_EQ(layout->getSubNodeCount(), 0);
    EXPECT_EQ(layout->getRectsCount(), 0);
}

}  // namespace
}  // namespace hospital::test
