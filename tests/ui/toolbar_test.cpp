// The toolbar on a fixture scene with the real button pictures: the music switch, the back and menu
// keys, and the items it is given.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/UserDefaults.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "tests/ui/UiFixture.h"

namespace hospital::test {
namespace {

constexpr const char* kOn = "button/music_on.png";
constexpr const char* kOff = "button/music_off.png";

// The picture an item shows: a sprite item's file, or the image item's normal picture's texture.
bool shows(eng::Node* item, const std::string& file) {
    // A sprite item can exist without a picture, as the last test of this file shows, so its file
    // name alone would not prove that anything is drawn.
    if (auto* sprite = dynamic_cast<ZQSprite*>(item)) return sprite->isSpriteLoaded() && sprite->getSpriteFileName() == file;
    auto* image = dynamic_cast<eng::MenuItemImage*>(item);
    auto* picture = image ? dynamic_cast<eng::Sprite*>(image->getNormalImage()) : nullptr;
    // Textures are compared as pointers, so this holds only while the cache hands out one texture
    // per file. A null item, or one of neither kind, fails the casts and gives false.
    return picture && picture->getTexture() == eng::TextureCache::getInstance()->addImage(file);
}

// Plain pointers that own nothing: they are filled inside the boot callback and read after it,
// while the test's harness still exists.
struct Built {
    FixtureLayer* layer = nullptr;
    YRToolbar* toolbar = nullptr;
    eng::Node* music = nullptr;
};

// A toolbar with a music item of either kind at (100, 600).
Built buildMusic(FixtureLayer* layer, bool spriteItem) {
    Built b;
    b.layer = layer;
    b.toolbar = YRToolbar::create(layer, &FixtureLayer::onMenuClick);
    b.toolbar->setMusicButtonFile(kOn, kOff);
    if (spriteItem)
        b.music = b.toolbar->addSpriteMenuItem(kOn, 100, 600, YRToolbar::kMusicTag, 1, "_", "selected", 0, -128);
    else
        b.music = b.toolbar->addMenuItem(kOn, "", 100, 600, YRToolbar::kMusicTag, 1);
    // Added last, so that the item and both files are in place when the toolbar enters and matches
    // the picture to the stored flag.
    layer->addChild(b.toolbar);
    return b;
}

// The parameter true builds the music item as a ZQSprite, false as an eng::MenuItemImage; both
// must pass the same checks.
class ToolbarMusic : public ::testing::TestWithParam<bool> {};

TEST_P(ToolbarMusic, OneTapMutesMusicAndEffectsShowsTheOffPictureThenTellsTheHandler) {
    Harness h(fixtureOptions());
    Built b;
    ASSERT_TRUE(bootFixture(h, [&](FixtureLayer* layer) { b = buildMusic(layer, GetParam()); })) << h.error();
    ASSERT_NE(b.music, nullptr);
    // Each tap toggles the switch, so the expectations below hold only from an unmuted start.
    ASSERT_FALSE(ZQUtils::getIsBGMusicMute());
    EXPECT_TRUE(shows(b.music, kOn));

    h.tap(h.centreOf(b.music));
    EXPECT_TRUE(ZQUtils::getIsBGMusicMute());
    EXPECT_TRUE(ZQUtils::getIsEffectMute());
    // The fallback passed here is 0, so a 1 shows that the key was really stored.
    EXPECT_EQ(eng::UserDefaults::instance().getInt("isBGMusicMute", 0), 1);
    EXPECT_EQ(eng::UserDefaults::instance().getInt("isEffectMute", 0), 1);
    EXPECT_TRUE(shows(b.music, kOff));
    // A fatal check, because the next lines index the first click.
    ASSERT_EQ(b.layer->menuClicks.size(), 1u);
    EXPECT_EQ(b.layer->menuClicks[0], b.music);
    EXPECT_TRUE(b.layer->muteSeenByHandler[0]) << "the switch happens before the handler hears the click";

    h.tap(h.centreOf(b.music));
    EXPECT_FALSE(ZQUtils::getIsBGMusicMute());
    EXPECT_FALSE(ZQUtils::getIsEffectMute());
    EXPECT_TRUE(shows(b.music, kOn));
    EXPECT_EQ(b.layer->menuClicks.size(), 2u);
}

TEST_P(ToolbarMusic, ThePictureFollowsTheStoredFlagOnEveryEntry) {
    Harness h(fixtureOptions());
    Built b;
    ASSERT_TRUE(bootFixture(h, [&](FixtureLayer* layer) {
        ZQUtils::setIsBGMusicMute(true);  // stored before the toolbar enters
        b = buildMusic(layer, GetParam());
    })) << h.error();
    // The item was built with kOn, so finding kOff without a tap shows that the toolbar itself
    // changed it.
    EXPECT_TRUE(shows(b.music, kOff));

    // Off stage the flag changes (another scene's switch); back on stage the picture follows.
    eng::RefPtr<YRToolbar> keep(b.toolbar);
    // The reference held above keeps the toolbar alive while it has no parent, so that it can be
    // added again.
    b.toolbar->removeFromParent(false);
    ZQUtils::setIsBGMusicMute(false);
    b.layer->addChild(b.toolbar);
    EXPECT_TRUE(shows(b.music, kOn));

    // Without files of its own the toolbar shows the default pictures.
    b.toolbar->setMusicButtonFile("", "");
    // The music was unmuted before the toolbar came back, so the default picture expected here is
    // the "on" one. The muted default is checked next, through the other refresh method.
    b.toolbar->musicButtonStatus();
    EXPECT_TRUE(shows(b.music, YRToolbar::kDefaultMusicOnFile));
    ZQUtils::setIsBGMusicMute(true);
    b.toolbar->resetMusicButtonStatus();
    EXPECT_TRUE(shows(b.music, YRToolbar::kDefaultMusicOffFile));

    // A missing picture keeps the one shown.
    b.toolbar->setMusicButtonFile(kOn, "button/no_such_picture.png");
    // The music is still muted, so the missing "off" file is the one wanted. The default "off"
    // picture staying in place also shows that the toolbar does not fall back to kOn, the file of
    // its own that exists.
    b.toolbar->musicButtonStatus();
    EXPECT_TRUE(shows(b.music, YRToolbar::kDefaultMusicOffFile));
    EXPECT_TRUE(logHas(h, "musicButtonStatus: no picture button/no_such_picture.png"));
}

INSTANTIATE_TEST_SUITE_P(ItemKinds, ToolbarMusic, ::testing::Values(true, false),
                         [](const auto& p) { return p.param ? "SpriteItem" : "ImageItem"; });

TEST(Toolbar, MenuKeySendsActionSixteenAtMostOnceASecondAndTheFirstPressCounts) {
    Harness h(fixtureOptions());
    ASSERT_TRUE(bootFixture(h, [](FixtureLayer* layer) {
        layer->addChild(YRToolbar::create(layer, &FixtureLayer::onMenuClick));
    })) << h.error();
    // The wait takes a duration, so the time already passed is subtracted to arrive at 0.2 s. A
    // limiter that started as if a press had come at time zero would drop this press.
    h.wait(0.2 - h.now());
    h.keyMenu();  // in the run's first second
    EXPECT_EQ(bridgeCount(h, YRToolbar::kKeyMenuAction), 1);
    const double first = h.now();
    h.wait(first + 0.5 - h.now());
    h.keyMenu();
    EXPECT_EQ(bridgeCount(h, YRToolbar::kKeyMenuAction), 1) << "500 ms after the first";
    // Measured from the accepted press, not from the refused one. With the first at 0.2 s, the
    // refused one comes at 0.7 s and this one at 1.2 s; if a refused press restarted the second,
    // this one would be only 500 ms late and would be dropped.
    h.wait(first + 1.0 - h.now());
    h.keyMenu();
    EXPECT_EQ(bridgeCount(h, YRToolbar::kKeyMenuAction), 2) << "1000 ms after the first";
    int lines = 0;
    // Three log lines against two bridge calls show that the limit holds back the bridge call but
    // not the log.
    for (const std::string& line : gameLog(h)) lines += line == "keyMenuClicked: android on menu button click." ? 1 : 0;
    EXPECT_EQ(lines, 3) << "every press is logged";
    for (const auto& e : h.log().entries()) {
        if (e.type == "bridge" && e.code == YRToolbar::kKeyMenuAction) {
            EXPECT_EQ(e.text, "");
        }
    }
}

// What the back key does, by the toolbar's back item.
struct BackCase {
    const char* name;
    int tag;                // the item's tag
    bool spriteItem;
    bool itemEnabled;
    bool toolbarEnabled;
    bool itemVisible;
    bool clicks;
};

class ToolbarBackKey : public ::testing::TestWithParam<BackCase> {};

// Each case builds a toolbar with a single item, sets the switches and presses the key once.
// Visibility does not count: a hidden back item is still clicked as long as it and the toolbar are
// enabled.
TEST_P(ToolbarBackKey, ClicksTheBackItemOnlyWhereTheButtonWouldAnswer) {
    const BackCase c = GetParam();
    Harness h(fixtureOptions());
    FixtureLayer* fixture = nullptr;
    eng::Node* item = nullptr;
    ASSERT_TRUE(bootFixture(h, [&](FixtureLayer* layer) {
        fixture = layer;
        YRToolbar* toolbar = YRToolbar::create(layer, &FixtureLayer::onMenuClick);
        if (c.spriteItem) {
            ZQSprite* sprite = toolbar->addSpriteMenuItem("button/back.png", 60, 700, c.tag, 1, nullptr, "", 0, -128);
            sprite->setEnabled(c.itemEnabled, false);
            item = sprite;
        } else {
            eng::MenuItemImage* image = toolbar->addMenuItem("button/back.png", "", 60, 700, c.tag, 1);
            image->setEnabled(c.itemEnabled);
            item = image;
        }
        item->setVisible(c.itemVisible);
        toolbar->setEnabled(c.toolbarEnabled, false);
        layer->addChild(toolbar);
    })) << h.error();
    h.keyBack();
    if (c.clicks) {
        ASSERT_EQ(fixture->menuClicks.size(), 1u);
        // The handler must receive the item itself, just as it does after a tap on a toolbar item.
        EXPECT_EQ(fixture->menuClicks[0], item);
    } else {
        EXPECT_TRUE(fixture->menuClicks.empty());
    }
}

// After the name and tag, the flags read: sprite item, item enabled, toolbar enabled, visible,
// click expected. Each other sprite case differs from EnabledSprite in one condition only (tag,
// visibility, item or toolbar), so a failure points at that condition.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolbarBackKey,
    ::testing::Values(BackCase{"NoBackItem", 77, true, true, true, true, false},
                      BackCase{"EnabledSprite", YRToolbar::kBackTag, true, true, true, true, true},
                      BackCase{"EnabledHiddenSprite", YRToolbar::kBackTag, true, true, true, false, true},
                      BackCase{"EnabledHiddenImage", YRToolbar::kBackTag, false, true, true, false, true},
                      BackCase{"DisabledSprite", YRToolbar::kBackTag, true, false, true, true, false},
                      BackCase{"DisabledImage", YRToolbar::kBackTag, false, false, true, true, false},
                      BackCase{"DisabledToolbar", YRToolbar::kBackTag, true, true, false, true, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Toolbar, ItemsAreFoundInTheMenuFirstAndAMissingPictureGivesAnEmptyItem) {
    Harness h(fixtureOptions());
    YRToolbar* toolbar = nullptr;
    ASSERT_TRUE(bootFixture(h, [&](FixtureLayer* layer) {
        toolbar = YRToolbar::toolbar(layer, &FixtureLayer::onMenuClick);
        layer->addChild(toolbar);
    })) << h.error();
    ASSERT_NE(toolbar->getMenu(), nullptr);
    EXPECT_EQ(toolbar->getMenu()->getTag(), YRToolbar::kMenuTag);
    EXPECT_EQ(toolbar->getMenu()->getZOrder(), 1);

    ZQSprite* sprite = toolbar->addSpriteMenuItem("button/info.png", 300, 300, 5, 1.5f, nullptr, "", 2, -128);
    // Gets the same tag 5 as the sprite, on purpose. The sprite was added first, so a search in
    // order of adding would return it; getting the image shows that the menu is searched before
    // the toolbar's own children, where the sprite hangs.
    eng::MenuItemImage* image = toolbar->addMenuItem("button/info.png", "", 400, 300, 5, 0.5f, "", 3);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(toolbar->getItemByTag(5), image);
    EXPECT_EQ(image->getParent(), toolbar->getMenu());
    EXPECT_FLOAT_EQ(image->getScale(), 0.5f);
    EXPECT_EQ(image->getZOrder(), 3);
    EXPECT_EQ(sprite->getParent(), toolbar);
    EXPECT_EQ(sprite->getZOrder(), 2);
    EXPECT_FLOAT_EQ(sprite->getScale(), 1.5f);
    EXPECT_TRUE(sprite->swallowTouches);
    EXPECT_EQ(sprite->touchPriority, -128);
    EXPECT_EQ(toolbar->getItemByTag(6), nullptr);

    // The two kinds differ when the picture is missing: the image kind returns null and leaves
    // nothing under tag 9, while the sprite kind below still returns an item, only without a
    // picture. Callers of this method have to check for null.
    EXPECT_EQ(toolbar->addMenuItem("button/no_such.png", "", 10, 10, 9, 1), nullptr);
    EXPECT_TRUE(logHas(h, "createMenuItem: no picture button/no_such.png"));
    EXPECT_EQ(toolbar->getItemByTag(9), nullptr);
    ZQSprite* empty = toolbar->addSpriteMenuItem("button/no_such.png", 10, 10, 9, 1, nullptr, "", 0, -128);
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->isSpriteLoaded());
    EXPECT_TRUE(logHas(h, "no picture button/no_such.png"));
}

}  // namespace
}  // namespace hospital::test
