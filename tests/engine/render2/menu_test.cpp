// Menu touch rules through the director's touch dispatcher (no view: touches are in design points).
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"

namespace eng {
namespace {

// A delegate behind the menu that claims everything, to see what the menu lets through.
class Behind : public TargetedTouchDelegate {
public:
    bool onTouchBegan(Touch*, Event*) override {
        // A count of 0 after a touch means the menu swallowed it; 1 means the touch got past the
        // menu.
        ++began;
        return true;
    }
    int began = 0;
};

Node* box(float w, float h) {
    Node* node = Node::create();
    node->setContentSize(Size(w, h));
    return node;
}

// Builds scene, holder, menu and one item by hand and enters the scene without running it in the
// director, so the tests feed touches straight to the shared dispatcher. The item's callback
// records its sender, and the delegate behind the menu records what the menu lets through.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_scene = Scene::create();
        // The holder sits between scene and menu so that a test can hide an ancestor of the menu.
        m_holder = Node::create();
        m_scene->addChild(m_holder.get());
        // Item A: 100 x 50 centred at (200, 100), so x 150..250, y 75..125.
        m_item = MenuItemImage::createWithSprites(box(100, 50), box(100, 50), box(100, 50),
                                                  [this](Ref* sender) { m_senders.push_back(sender); });
        m_item->setPosition(Point(200, 100));
        m_menu = Menu::create({m_item.get()});
        m_holder->addChild(m_menu.get());
        // Priority 0 comes after the menu's default of -128, so this delegate sees a touch only
        // when the menu has not claimed it.
        dispatcher()->addTargetedDelegate(&m_behind, 0, true);
        // Entering the scene is what registers the menu with the dispatcher; without it no touch
        // would reach the item.
        m_scene->onEnter();
    }
    void TearDown() override {
        m_scene->onExit();
        // The dispatcher outlives the fixture and holds a plain pointer to this member, so it has
        // to be taken out before the fixture is destroyed.
        dispatcher()->removeDelegate(&m_behind);
        AutoreleasePool::instance().drain();
    }
    static TouchDispatcher* dispatcher() { return Director::getInstance()->getTouchDispatcher(); }
    bool pressedLook() const {
        // Both halves matter: the selected picture must replace the normal one, not be drawn along
        // with it.
        return m_item->getSelectedImage()->isVisible() && !m_item->getNormalImage()->isVisible();
    }

    // These references keep the nodes alive when a test drains the pool or takes the menu out of
    // the tree.
    RefPtr<Scene> m_scene;
    RefPtr<Node> m_holder;
    RefPtr<MenuItemImage> m_item;
    RefPtr<Menu> m_menu;
    Behind m_behind;
    // The senders are only compared with known items and never dereferenced.
    std::vector<Ref*> m_senders;
};

TEST_F(MenuTest, PressShowsSelectedAndReleaseOverTheItemActivatesIt) {
    EXPECT_EQ(dispatcher()->getPriority(m_menu.get()), -128);
    dispatcher()->touchBegan(0, 200, 100);
    EXPECT_EQ(m_behind.began, 0) << "a claiming menu swallows";
    EXPECT_TRUE(pressedLook());
    EXPECT_EQ(m_menu->getSelectedItem(), m_item.get());
    dispatcher()->touchMoved(0, 240, 120);  // still over it
    EXPECT_TRUE(pressedLook());
    EXPECT_TRUE(m_senders.empty()) << "nothing fires before the release";
    dispatcher()->touchEnded(0, 240, 120);
    ASSERT_EQ(m_senders.size(), 1u);
    EXPECT_EQ(m_senders[0], m_item.get());
    EXPECT_FALSE(pressedLook());
    EXPECT_EQ(m_menu->getSelectedItem(), nullptr);
}

TEST_F(MenuTest, MovingOffUnselectsAndOnlyAReleaseOverThePressedItemCounts) {
    struct Case {
        const char* what;
        std::vector<Point> moves;
        Point release;
        bool cancel;
        bool fires;
    };
    // The fields are the moves, the release point, whether the touch is cancelled instead of
    // ended, and whether the callback should fire. In the third case the last move is back over
    // the item but the release at (400, 400) is not, so the release point decides.
    const std::vector<Case> cases = {
        {"off and release off", {{300, 100}}, {300, 100}, false, false},
        {"off and back", {{300, 100}, {210, 90}}, {210, 90}, false, true},
        {"released off after being back", {{300, 100}, {210, 90}}, {400, 400}, false, false},
        {"cancelled over the item", {}, {200, 100}, true, false},
    };
    for (const Case& c : cases) {
        m_senders.clear();
        dispatcher()->touchBegan(0, 200, 100);
        for (Point p : c.moves) {
            dispatcher()->touchMoved(0, p.x, p.y);
            // These are the item's bounds from SetUp: (210, 90) is inside and (300, 100) is past
            // the right edge at 250, so the pressed look must follow each move.
            const bool over = p.x >= 150 && p.x <= 250 && p.y >= 75 && p.y <= 125;
            EXPECT_EQ(pressedLook(), over) << c.what;
        }
        if (c.cancel) {
            dispatcher()->touchCancelled(0, c.release.x, c.release.y);
        } else {
            dispatcher()->touchEnded(0, c.release.x, c.release.y);
        }
        EXPECT_EQ(m_senders.size(), c.fires ? 1u : 0u) << c.what;
        EXPECT_FALSE(pressedLook()) << c.what;
        EXPECT_EQ(m_menu->getSelectedItem(), nullptr) << c.what;
    }
}

TEST_F(MenuTest, ClaimsOnlyWhenShownEnabledAndOverAShownEnabledItem) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
        Point at;
    };
    const std::vector<Case> cases = {
        {"outside every item", [] {}, [] {}, {400, 300}},
        {"disabled item", [&] { m_item->setEnabled(false); }, [&] { m_item->setEnabled(true); }, {200, 100}},
        {"hidden item", [&] { m_item->setVisible(false); }, [&] { m_item->setVisible(true); }, {200, 100}},
        {"disabled menu", [&] { m_menu->setEnabled(false); }, [&] { m_menu->setEnabled(true); }, {200, 100}},
        {"hidden menu", [&] { m_menu->setVisible(false); }, [&] { m_menu->setVisible(true); }, {200, 100}},
        {"hidden ancestor",
         [&] { m_holder->setVisible(false); },
         [&] { m_holder->setVisible(true); },
         {200, 100}},
    };
    for (const Case& c : cases) {
        // Reset for each case, since each one expects exactly one touch to get through.
        m_behind.began = 0;
        c.change();
        dispatcher()->touchBegan(0, c.at.x, c.at.y);
        EXPECT_EQ(m_behind.began, 1) << c.what << ": the touch goes past the menu";
        EXPECT_EQ(m_menu->getSelectedItem(), nullptr) << c.what;
        dispatcher()->touchEnded(0, c.at.x, c.at.y);
        EXPECT_TRUE(m_senders.empty()) << c.what;
        // Undoing the change lets the next case differ from the working menu in one condition
        // only.
        c.undo();
    }
    // The disabled item shows its disabled picture.
    m_item->setEnabled(false);
    EXPECT_TRUE(m_item->getDisabledImage()->isVisible());
    EXPECT_FALSE(m_item->getNormalImage()->isVisible());
}

TEST_F(MenuTest, TopmostItemWinsAndTransformsAreHonoured) {
    // B overlaps A's right half and is added later (drawn on top); it is scaled and rotated.
    std::vector<Ref*> hitsB;
    // The null selected and disabled pictures are deliberate: only the normal picture is required.
    MenuItemImage* b = MenuItemImage::createWithSprites(box(40, 40), nullptr, nullptr,
                                                        [&](Ref* sender) { hitsB.push_back(sender); });
    b->setPosition(Point(240, 100));
    b->setScale(2);      // 80 x 80: x 200..280, y 60..140
    b->setRotation(90);  // a square stays a square
    m_menu->addChild(b);
    // x 230 lies in both A (150..250) and B (200..280), so the order of the items decides.
    // Unscaled, B would start at x 220, and the point would still hit it.
    dispatcher()->touchBegan(0, 230, 100);
    dispatcher()->touchEnded(0, 230, 100);
    EXPECT_EQ(hitsB.size(), 1u);
    EXPECT_TRUE(m_senders.empty());
    dispatcher()->touchBegan(0, 170, 100);  // only A there
    dispatcher()->touchEnded(0, 170, 100);
    EXPECT_EQ(m_senders.size(), 1u);
    EXPECT_EQ(b->getSelectedImage(), nullptr);  // an item without a selected picture still works
}

TEST_F(MenuTest, HandlerMayRemoveTheMenuAndExitUnregisters) {
    m_item->setCallback([this](Ref* sender) {
        m_senders.push_back(sender);
        // Removal drops the holder's reference and the reset drops the fixture's, so the rest of
        // the touch has to run with neither of them holding the menu.
        m_menu->removeFromParent();  // leaves the scene inside its own touch
        m_menu.reset();
    });
    dispatcher()->touchBegan(0, 200, 100);
    dispatcher()->touchEnded(0, 200, 100);
    EXPECT_EQ(m_senders.size(), 1u);
    // Emptying the pool lets go of autoreleased references before the next touch is sent.
    AutoreleasePool::instance().drain();
    m_behind.began = 0;
    dispatcher()->touchBegan(0, 200, 100);
    EXPECT_EQ(m_behind.began, 1) << "an exited menu takes no touches";
    dispatcher()->touchEnded(0, 200, 100);
}

TEST_F(MenuTest, ReenteringRegistersAgainWithTheCurrentPriority) {
    m_scene->onExit();
    EXPECT_FALSE(dispatcher()->isRegistered(m_menu.get()));
    // Set while the menu is unregistered, so the value has to be kept by the menu and used on the
    // next enter.
    m_menu->setTouchPriority(-5);
    m_scene->onEnter();
    EXPECT_EQ(dispatcher()->getPriority(m_menu.get()), -5);
    // Set while registered, so the dispatcher's entry must change at once, without leaving and
    // entering again.
    m_menu->setTouchPriority(-300);
    EXPECT_EQ(dispatcher()->getPriority(m_menu.get()), -300);
}

TEST_F(MenuTest, OnlyMenuItemsJoinAMenu) {
    const size_t before = m_menu->getChildrenCount();
    m_menu->addChild(Node::create());
    EXPECT_EQ(m_menu->getChildrenCount(), before);
    // A missing normal picture gives no item at all, unlike a missing selected one.
    EXPECT_EQ(MenuItemImage::createWithSprites(nullptr, box(1, 1), nullptr), nullptr);
}

}  // namespace
}  // namespace eng
