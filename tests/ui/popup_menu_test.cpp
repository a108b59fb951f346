// The popup menu on a fixture scene: where its rows unfold in each quadrant of two screen widths, how
// they close, and what changing or removing items while open does.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/scene/MenuItem.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/ui/YRPopupMenu.h"
#include "tests/ui/UiFixture.h"

namespace hospital::test {
namespace {

constexpr int kMain = YRPopupMenu::kMainItemTag;
// Horizontal row: image items; vertical row: sprite items (both kinds of item unfold alike).
const std::vector<int> kRowH{201, 202};
const std::vector<int> kRowV{301, 302};

// Plain pointers into the scene, filled by buildMenu while the harness boots and valid as long as
// the nodes stay in the tree.
struct Menu {
    FixtureLayer* layer = nullptr;
    YRPopupMenu* popup = nullptr;
    ZQSprite* main = nullptr;
};

// A popup with its main button at (x, y) and two items in each row, every picture 80 × 80.
Menu buildMenu(FixtureLayer* layer, float x, float y) {
    Menu m;
    m.layer = layer;
    m.popup = YRPopupMenu::create(layer, &FixtureLayer::onMenuClick);
    m.main = m.popup->addSpriteMenuItem("button/menu.png", x, y, kMain, 1, nullptr, "", 10, -128);
    // The row items are added at (0, 0) because their own position does not matter: setting the
    // row tags below puts them on the main button and hides them.
    m.popup->addMenuItem("button/info.png", "", 0, 0, 201, 1);
    m.popup->addMenuItem("button/back.png", "", 0, 0, 202, 1);
    m.popup->addSpriteMenuItem("button/music_on.png", 0, 0, 301, 1, nullptr, "", 0, -128);
    m.popup->addSpriteMenuItem("button/info.png", 0, 0, 302, 1, nullptr, "", 0, -128);
    m.popup->setHorizontalItemTags(kRowH);
    m.popup->setVerticalItemTags(kRowV);
    layer->addChild(m.popup);
    return m;
}

void expectNear(eng::Point actual, eng::Point expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 0.01) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01) << what;
}

// An item is home when it sits hidden on the main button. The assertion on null leaves only this
// helper, so the calling test goes on with its next check.
void expectHome(const Menu& m, int tag) {
    eng::Node* item = m.popup->getItemByTag(tag);
    ASSERT_NE(item, nullptr) << tag;
    expectNear(item->getPosition(), m.main->getPosition(), "item " + std::to_string(tag) + " home");
    EXPECT_FALSE(item->isVisible()) << tag;
}

// One place for the main button. A dx of 1 means that the horizontal row unfolds to the right and
// -1 to the left; a dy of 1 means up and -1 down.
struct GeometryCase {
    const char* name;
    int width;
    float x, y;  // the main button, in design points
    float dx, dy;  // the signs of the horizontal and the vertical step
};

class PopupGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(PopupGeometry, RowsUnfoldAwayFromTheEdgeAndTowardsTheMiddleThenGoHome) {
    const GeometryCase c = GetParam();
    Harness h(fixtureOptions(c.width, 768));
    Menu m;
    ASSERT_TRUE(bootFixture(h, [&](FixtureLayer* layer) { m = buildMenu(layer, c.x, c.y); })) << h.error();
    // The design height is fixed at 768, so a wider window gives more design points across, 1366
    // instead of 1024. The menu's choice of side has to follow this width.
    ASSERT_FLOAT_EQ(eng::Director::getInstance()->getWinSize().width, static_cast<float>(c.width));
    for (int tag : kRowH) expectHome(m, tag);
    for (int tag : kRowV) expectHome(m, tag);

    h.tap(h.centreOf(m.main));
    ASSERT_TRUE(m.popup->isOpened());
    ASSERT_EQ(m.layer->menuClicks.size(), 1u);
    EXPECT_EQ(m.layer->menuClicks[0], m.main);
    EXPECT_EQ(m.main->getSpriteFileName(), "button/menu_opened.png");
    // Enough for the rows to come to rest; positions read earlier could be somewhere on the way.
    h.wait(0.2);
    const eng::Point at = m.main->getPosition();
    // Measured from the main button after it has changed its picture, as the step between items is
    // its size plus a gap of 10.
    const float w = m.main->getBoundingBox().size.width, hh = m.main->getBoundingBox().size.height;
    for (size_t k = 1; k <= 2; ++k) {
        eng::Node* horizontal = m.popup->getItemByTag(kRowH[k - 1]);
        eng::Node* vertical = m.popup->getItemByTag(kRowV[k - 1]);
        // For a main button at (60, 60) and 80 wide, the first item lands at x = 60 + 1 × (10 +
        // 80) = 150 and the second at 60 + 2 × 90 = 240. At x = 964 the sign turns, giving 874 and
        // 784.
        expectNear(horizontal->getPosition(), at + eng::Point(c.dx * k * (10 + w), 0), "horizontal " + std::to_string(k));
        expectNear(vertical->getPosition(), at + eng::Point(0, c.dy * k * (10 + hh)), "vertical " + std::to_string(k));
        EXPECT_TRUE(horizontal->isVisible());
        EXPECT_TRUE(vertical->isVisible());
    }

    h.tap(h.centreOf(m.main));
    EXPECT_FALSE(m.popup->isOpened());
    EXPECT_EQ(m.main->getSpriteFileName(), "button/menu.png");
    h.wait(0.2);
    for (int tag : kRowH) expectHome(m, tag);
    for (int tag : kRowV) expectHome(m, tag);
    // Closed items lie exactly where the main button is, so a lower z order has to keep them
    // beneath it.
    for (const std::vector<int>& row : {kRowH, kRowV})
        for (int tag : row) EXPECT_LT(m.popup->getItemByTag(tag)->getZOrder(), m.main->getZOrder()) << tag;
    // One click for opening and one for closing, both from the main button; the moving items add
    // none.
    EXPECT_EQ(m.layer->menuClicks.size(), 2u);
}

// The corner cases put the button 60 points from two edges: 964 is 1024 - 60, 1306 is 1366 - 60
// and 708 is 768 - 60. In the last case the wide screen's middle is 683, so a button at 600 still
// unfolds to the right, where comparing with 512 would send the row left.
INSTANTIATE_TEST_SUITE_P(Quadrants, PopupGeometry,
                         ::testing::Values(GeometryCase{"Narrow_LowerLeft", 1024, 60, 60, 1, 1},
                                           GeometryCase{"Narrow_LowerRight", 1024, 964, 60, -1, 1},
                                           GeometryCase{"Narrow_UpperLeft", 1024, 60, 708, 1, -1},
                                           GeometryCase{"Narrow_UpperRight", 1024, 964, 708, -1, -1},
                                           GeometryCase{"Wide_LowerLeft", 1366, 60, 60, 1, 1},
                                           GeometryCase{"Wide_LowerRight", 1366, 1306, 60, -1, 1},
                                           GeometryCase{"Wide_UpperLeft", 1366, 60, 708, 1, -1},
                                           GeometryCase{"Wide_UpperRight", 1366, 1306, 708, -1, -1},
                                           // Right of 512 but left of the wide screen's middle.
                                           GeometryCase{"Wide_UpperLeftOfMiddle", 1366, 600, 708, 1, -1}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PopupMenu, AMissingItemTakesNoPlaceAndRowCountsStartAtZero) {
    Harness h(fixtureOptions());
    Menu m;
    ASSERT_TRUE(bootFixture(h, [&](FixtureLayer* layer) {
        YRPopupMenu* bare = YRPopupMenu::create();
        EXPECT_EQ(bare->getHorizontalItemCount(), 0);
        EXPECT_EQ(bare->getVerticalItemCount(), 0);
        bare->toggleMenu();  // no main button: nothing opens
        EXPECT_FALSE(bare->isOpened());
        m = buildMenu(layer, 60, 60);
        // Takes the place of the row set by buildMenu; no item carries the tag 999.
        m.popup->setHorizontalItemTags(std::vector<int>{201, 999, 202});
    })) << h.error();
    // The count is that of the tags set, the unknown one included, and not that of the items
    // found.
    EXPECT_EQ(m.popup->getHorizontalItemCount(), 3);
    EXPECT_EQ(m.popup->getVerticalItemCount(), 2);
    EXPECT_EQ(m.popup->getButtonSpace(), 10);
    m.popup->openMenu(false);
    h.wait(0.2);
    // With a step of 90 the two items belong at x = 150 and 240; if the missing one kept its
    // place, the second would stand at 330.
    const float step = 10 + m.main->getBoundingBox().size.width;
    expectNear(m.popup->getItemByTag(201)->getPosition(), m.main->getPosition() + eng::Point(step, 0), "first");
    expectNear(m.popup->getItemByTag(202)->getPosition(), m.main->getPosition() + eng::Point(2 * step, 0),
               "after the missing one");
    EXPECT_TRUE(m.layer->menuClicks.empty()) << "openMenu(false) tells nobody";
}

TEST(PopupMenu, SettingARowWhileOpenSendsItHomeAtOnceAndTheMenuStaysOpen) {
    Harness h(fixtureOptions());
    Menu m;
    ASSERT_TRUE(bootFixture(h, [&](FixtureLayer* layer) { m = buildMenu(layer, 60, 60); })) << h.error();
    m.popup->openMenu(true);
    ASSERT_EQ(m.layer->menuClicks.size(), 1u) << "the handler hears one main-button click";
    EXPECT_EQ(m.layer->menuClicks[0], m.main);
    EXPECT_TRUE(m.popup->isOpened()) << "the notification does not toggle again";
    m.popup->openMenu(true);
    EXPECT_EQ(m.layer->menuClicks.size(), 1u) << "already open";
    h.wait(0.1);

    // Half-way out: the row comes home at once and stays there.
    m.popup->setHorizontalItemTags(kRowH);
    // Setting a row touches that row alone and does not close the menu.
    EXPECT_TRUE(m.popup->isOpened());
    for (int tag : kRowH) expectHome(m, tag);
    // Runs past the end of the interrupted unfolding, so a move left running would have carried
    // the items away from the main button by now.
    h.wait(0.3);
    for (int tag : kRowH) expectHome(m, tag);
    EXPECT_TRUE(m.popup->getItemByTag(302)->isVisible()) << "the other row stays out";
    expectNear(m.popup->getItemByTag(302)->getPosition(),
               m.main->getPosition() + eng::Point(0, 2 * (10 + m.main->getBoundingBox().size.height)), "302");

    // The first argument asks for the handler to be told and the second for an immediate close.
    // This call closes silently, so the next one finds the menu closed and adds no click despite
    // its true.
    m.popup->closeMenu(false, false);
    EXPECT_FALSE(m.popup->isOpened());
    m.popup->closeMenu(true, false);
    EXPECT_EQ(m.layer->menuClicks.size(), 1u) << "closing a closed menu does nothing";
    m.popup->closeMenu(true, true);
    EXPECT_EQ(m.layer->menuClicks.size(), 2u) << "an immediate close always runs";
    // No time has passed since the first close set this row moving, so only the immediate close
    // can have brought it home.
    for (int tag : kRowV) expectHome(m, tag);
}

TEST(PopupMenu, RemovingAnItemWhileOpenClosesTellsTheHandlerAndRemovesItAfterHalfASecond) {
    Harness h(fixtureOptions());
    Menu m;
    ASSERT_TRUE(bootFixture(h, [&](FixtureLayer* layer) { m = buildMenu(layer, 60, 60); })) << h.error();
    m.popup->openMenu(false);
    h.wait(0.2);
    // Holds the item so that its parent can still be asked for after the menu has dropped it.
    eng::RefPtr<eng::Node> removed(m.popup->getItemByTag(302));
    m.popup->removeItem(302);
    EXPECT_FALSE(m.popup->isOpened());
    ASSERT_EQ(m.layer->menuClicks.size(), 1u);
    // The handler gets the main button and not the removed item: closing is reported as a click on
    // the main button.
    EXPECT_EQ(m.layer->menuClicks[0], m.main);
    // The tag leaves the row at once, while the node stays a child until the closing is over.
    EXPECT_EQ(m.popup->getVerticalItemCount(), 1);
    // The two waits stand on either side of the half second: at 0.45 s the item must still be
    // there, at 0.55 s it must be gone.
    h.wait(0.45);
    EXPECT_NE(removed->getParent(), nullptr) << "still closing";
    h.wait(0.1);
    EXPECT_EQ(removed->getParent(), nullptr);
    EXPECT_EQ(m.popup->getItemByTag(302), nullptr);
    for (int tag : kRowH) expectHome(m, tag);

    // Closed: at once, silently; an image item goes from the engine menu.
    m.popup->removeItem(201);
    // Checked without a wait, as a closed menu has no closing to sit out before the item can go.
    EXPECT_EQ(m.popup->getItemByTag(201), nullptr);
    EXPECT_EQ(m.popup->getHorizontalItemCount(), 1);
    EXPECT_EQ(m.layer->menuClicks.size(), 1u);
    m.popup->removeItem(12345);  // unknown: nothing
    EXPECT_EQ(m.popup->getHorizontalItemCount(), 1);

    // The remaining items still unfold without gaps.
    m.popup->toggleMenu();
    h.wait(0.2);
    const float step = 10 + m.main->getBoundingBox().size.width;
    // Item 202 was second in its row at x = 240; with 201 gone it moves up to the first place, 60
    // + 90 = 150.
    expectNear(m.popup->getItemByTag(202)->getPosition(), m.main->getPosition() + eng::Point(step, 0), "202");
}

}  // namespace
}  // namespace hospital::test
