// ZQSprite: suffix swaps, missing pictures, lazy and background loading (with late answers), enabling,
// fades and clones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/TextureCache.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/SpriteFrameCache.h"
#include "src/toolkit/sprite/ZQButton.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/sprite/ZQSpriteAni.h"
#include "tests/game/toolkit/nodes/ToolkitTest.h"

namespace hospital::test {
namespace {

using SpriteTest = ToolkitTest;

const eng::Color3B kRed{255, 0, 0};
const eng::Color3B kWhite = eng::Color3B::white();

TEST_F(SpriteTest, SuffixSwaps) {
    // One swap, run on a sprite of its own. The field add chooses between adding and removing the
    // suffix, and extra is used only when adding: it follows the suffix, as in "_" and "laugh", or
    // is the whole path when the suffix is "|".
    struct Case {
        const char* name;
        const char* start;  // "" makes a sprite without picture
        bool add;
        const char* suffix;
        const char* extra;
        // An empty string means that the sprite has no file name afterwards either, and then the
        // texture must be the one it had before the call.
        const char* expected;
        // An exact number, so a swap that succeeds must log nothing and a missing picture must log
        // once.
        int logLines;
    };
    // Removing "_" cuts the expression off again, boy_laugh to boy, while a suffix found only in
    // the folder name leaves the path alone. A missing target keeps both the old name and the old
    // texture.
    const Case cases[] = {
        {"selected twin", "test/swap/ok.png", true, "_selected", "", "test/swap/ok_selected.png", 0},
        {"adding again reloads nothing", "test/swap/ok_selected.png", true, "_selected", "",
         "test/swap/ok_selected.png", 0},
        {"removed", "test/swap/ok_selected.png", false, "_selected", "", "test/swap/ok.png", 0},
        {"a folder holds the suffix", "test/img_selected/ok.png", false, "_selected", "",
         "test/img_selected/ok.png", 0},
        {"expression twin", "test/P029/boy.png", true, "_", "laugh", "test/P029/boy_laugh.png", 0},
        {"and back", "test/P029/boy_laugh.png", false, "_", "", "test/P029/boy.png", 0},
        {"a whole file", "test/swap/ok.png", true, "|", "test/swap/other.png", "test/swap/other.png", 0},
        {"back to the normal file", "test/swap/other.png", false, "|", "", "test/swap/ok.png", 0},
        {"no file name", "", true, "_selected", "", "", 0},
        {"a missing twin keeps the picture", "test/btn.png", true, "_pressed", "", "test/btn.png", 1},
        {"a missing whole file keeps the picture", "test/btn.png", true, "|", "test/none_such.png",
         "test/btn.png", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Looks at the first character: an empty start takes the create() without a file, which
        // gives a sprite that has no name to add a suffix to.
        ZQSprite* sprite = *c.start ? ZQSprite::create(c.start) : ZQSprite::create();
        ASSERT_NE(sprite, nullptr);
        // The "|" removal needs this name: test/swap/other.png holds no trace of the file it
        // replaced, so the way back to ok.png can come only from here.
        sprite->setNormalFileName("test/swap/ok.png");
        eng::Texture2D* before = sprite->getTexture();
        // Cleared after the sprite is made, so that the count below covers the swap alone.
        forgetLog();
        if (c.add)
            sprite->loadSpriteTextureAddSuffix(c.suffix, c.extra, false);
        else
            sprite->loadSpriteTextureRemoveSuffix(c.suffix, false);
        EXPECT_EQ(sprite->getSpriteFileName(), c.expected);
        EXPECT_EQ(takeLines().size(), static_cast<size_t>(c.logLines));
        if (*c.expected) {
            EXPECT_TRUE(sprite->isSpriteLoaded());
            EXPECT_EQ(sprite->getTexture(), texture(c.expected));
        } else {
            EXPECT_EQ(sprite->getTexture(), before);
        }
    }
}

TEST_F(SpriteTest, FrameNamedSpritesLoadAndSwapThroughTheFrameCache) {
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    // The frame names differ from the names of the picture files behind them, so a swap that
    // looked for a file instead of a frame would find nothing under sheet/.
    frames->addSpriteFrame(eng::SpriteFrame::createWithTexture(texture("test/swap/ok.png")), "sheet/ok.png");
    frames->addSpriteFrame(eng::SpriteFrame::createWithTexture(texture("test/swap/ok_selected.png")),
                           "sheet/ok_selected.png");
    ZQSprite* sprite = ZQSprite::createWithSpriteFrameName("sheet/ok.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isFromFrame());
    EXPECT_EQ(sprite->getSpriteFileName(), "sheet/ok.png");
    sprite->loadSpriteTextureAddSuffix("_selected", "", false);
    EXPECT_EQ(sprite->getSpriteFileName(), "sheet/ok_selected.png");
    EXPECT_EQ(sprite->getTexture(), texture("test/swap/ok_selected.png"));
    forgetLog();
    sprite->loadSpriteTextureAddSuffix("_disabled", "", false);  // no such frame
    EXPECT_EQ(sprite->getSpriteFileName(), "sheet/ok_selected.png");
    EXPECT_EQ(takeLines().size(), 1u);

    sprite->setOpacity2(60);
    // Unloading shows the placeholder but keeps the frame's name and the wanted opacity, which the
    // load below uses to restore both without being told again.
    sprite->unloadSpriteTexture();
    EXPECT_EQ(sprite->getTexture(), texture(ZQSprite::kPlaceholderFile));
    sprite->loadSpriteTexture(true);  // frames come from the cache at once
    EXPECT_EQ(sprite->getTexture(), texture("test/swap/ok_selected.png"));
    EXPECT_EQ(sprite->getOpacity(), 60);
    // The frame cache is a shared instance, so the names added above are taken out again and
    // cannot turn up in a later test.
    frames->removeSpriteFrames();
}

TEST_F(SpriteTest, AMissingPictureGivesThePlaceholderNotLoadedWithOneLogLine) {
    forgetLog();
    // A missing file still yields a sprite, one that shows the placeholder and remembers the
    // wanted name. Callers must ask isSpriteLoaded() instead of testing for null.
    ZQSprite* sprite = ZQSprite::create("test/missing.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_FALSE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getSpriteFileName(), "test/missing.png");
    EXPECT_EQ(sprite->getTexture(), texture(ZQSprite::kPlaceholderFile));
    const auto lines = takeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("test/missing.png"), std::string::npos) << lines[0];
    // The texture cache must not report the same missing file a second time.
    EXPECT_TRUE(takeLines("TextureCache").empty());

    // The forms built on it as well.
    ZQButton* button = ZQButton::create("test/missing.png");
    ZQSpriteAni* ani = ZQSpriteAni::create("test/missing.png");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(ani, nullptr);
    EXPECT_FALSE(button->isSpriteLoaded());
    EXPECT_FALSE(ani->isSpriteLoaded());

    // Loading it later still fails cleanly: placeholder, not loaded, one line.
    forgetLog();
    sprite->loadSpriteTexture(false);
    EXPECT_EQ(takeLines().size(), 1u);
    EXPECT_FALSE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getTexture(), texture(ZQSprite::kPlaceholderFile));

    // The frame forms behave differently from the file form: an unknown frame name or a null frame
    // gives no sprite at all, so here callers do have to test for null.
    EXPECT_EQ(ZQSprite::createWithSpriteFrameName("no/such/frame"), nullptr);
    EXPECT_EQ(ZQSprite::createWithSpriteFrame(nullptr), nullptr);
}

TEST_F(SpriteTest, ALazySpriteShowsItsWantedLooksOnlyOnceLoaded) {
    ZQSprite* sprite = ZQSprite::spriteWithoutLoad("test/btn.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_FALSE(sprite->isSpriteLoaded());
    sprite->setAnchorPoint(eng::Point(0, 1));
    // The setters ending in 2 store the wanted look. While nothing is loaded, getOpacity() and
    // getColor() stay at 255 and white, so the placeholder is not tinted or faded; loading then
    // applies 100 and red.
    sprite->setOpacity2(100);
    sprite->setColor2(kRed);
    EXPECT_EQ(sprite->getOpacity(), 255);
    EXPECT_EQ(sprite->getColor(), kWhite);
    EXPECT_EQ(sprite->getColor2(), kRed);

    sprite->loadSpriteTexture(false);
    EXPECT_TRUE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getTexture(), texture("test/btn.png"));
    // The size comes from the loaded picture, and the anchor set before the load must survive that
    // change of size.
    EXPECT_EQ(sprite->getContentSize(), eng::Size(120, 48));
    EXPECT_EQ(sprite->getOpacity(), 100);
    EXPECT_EQ(sprite->getColor(), kRed);
    EXPECT_EQ(sprite->getAnchorPoint(), eng::Point(0, 1));

    // Unloading keeps the name and the anchor; the looks come back with the next load.
    sprite->unloadSpriteTexture();
    EXPECT_FALSE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getSpriteFileName(), "test/btn.png");
    EXPECT_EQ(sprite->getTexture(), texture(ZQSprite::kPlaceholderFile));
    EXPECT_EQ(sprite->getAnchorPoint(), eng::Point(0, 1));
    sprite->loadSpriteTexture(false);
    EXPECT_EQ(sprite->getOpacity(), 100);
}

TEST_F(SpriteTest, TwoBackgroundLoadsStartOneRequest) {
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    ZQSprite* sprite = ZQSprite::spriteWithoutLoad("test/ani/002.png");
    scene()->addChild(sprite);
    sprite->setOpacity2(80);
    sprite->loadSpriteTexture(true);
    sprite->loadSpriteTexture(true);
    // True as soon as the load has been requested, even though the picture is still on its way;
    // isLoadPending() tells the two states apart. Code that needs the real texture has to wait for
    // the latter.
    EXPECT_TRUE(sprite->isSpriteLoaded());
    EXPECT_EQ(cache->getPendingAsyncCount(), 1u);
    EXPECT_TRUE(sprite->isLoadPending());
    // The answer arrives while frames are being stepped, so the test steps until nothing is
    // pending and stops here if that does not happen.
    ASSERT_TRUE(stepUntil([&] { return !sprite->isLoadPending(); }));
    EXPECT_EQ(sprite->getTexture(), texture("test/ani/002.png"));
    EXPECT_EQ(sprite->getOpacity(), 80);
}

TEST_F(SpriteTest, LateAnswersNeverPutAnOldPictureBack) {
    // Unloaded before the answer: the placeholder stays.
    ZQSprite* unloaded = ZQSprite::spriteWithoutLoad("test/ani/001.png");
    scene()->addChild(unloaded);
    unloaded->loadSpriteTexture(true);
    // No frame is stepped until the three sprites are set up, so their first requests are still
    // unanswered when the unload or the second load happens.
    unloaded->unloadSpriteTexture();
    // Reloaded synchronously with another file before the answer: that file stays.
    ZQSprite* reloaded = ZQSprite::spriteWithoutLoad("test/ani/002.png");
    scene()->addChild(reloaded);
    reloaded->loadSpriteTexture(true);
    // This load is synchronous and finishes at once, so the answer for 002.png comes later than
    // the picture it must not replace.
    reloaded->loadSpriteTexture("test/ani/003.png", false);
    // Unloaded and loaded again in the background: only the second answer counts, and it is the same
    // picture, so the sprite ends loaded.
    ZQSprite* twice = ZQSprite::spriteWithoutLoad("test/swap/ok.png");
    scene()->addChild(twice);
    twice->loadSpriteTexture(true);
    twice->unloadSpriteTexture();
    twice->loadSpriteTexture(true);

    // Waits for the three together; only after the late answers have come in do the checks below
    // say anything about them.
    ASSERT_TRUE(stepUntil([&] {
        return !unloaded->isLoadPending() && !reloaded->isLoadPending() && !twice->isLoadPending();
    }));
    EXPECT_FALSE(unloaded->isSpriteLoaded());
    EXPECT_EQ(unloaded->getTexture(), texture(ZQSprite::kPlaceholderFile));
    EXPECT_EQ(reloaded->getSpriteFileName(), "test/ani/003.png");
    EXPECT_EQ(reloaded->getTexture(), texture("test/ani/003.png"));
    EXPECT_TRUE(twice->isSpriteLoaded());
    EXPECT_EQ(twice->getTexture(), texture("test/swap/ok.png"));
}

TEST_F(SpriteTest, APendingLoadKeepsItsSpriteAlive) {
    ZQSprite* sprite = ZQSprite::spriteWithoutLoad("test/P029/boy.png");
    // The sprite gets no parent, so this reference is what keeps it alive through the step below,
    // until the test hands it over to the request.
    sprite->retain();
    const uint32_t held = sprite->getReferenceCount();
    sprite->loadSpriteTexture(true);
    // The pending request has to add a reference of its own, or the release below would destroy
    // the sprite before its answer came.
    EXPECT_GT(sprite->getReferenceCount(), held);
    h().step();  // drains the pool: the sprite is now held by us and by its request
    sprite->release();
    // The answer reaches a live sprite and then lets it go (ASan would see a use after free).
    ASSERT_TRUE(stepUntil([] { return eng::TextureCache::getInstance()->getPendingAsyncCount() == 0; }));
    h().step();
}

TEST_F(SpriteTest, AMissingPictureInTheBackgroundLeavesThePlaceholder) {
    ZQSprite* sprite = ZQSprite::spriteWithoutLoad("test/missing.png");
    scene()->addChild(sprite);
    sprite->loadSpriteTexture(true);
    // In the background the failure is known only once the answer is in, so the loaded state is
    // checked after the wait and not straight after the call.
    ASSERT_TRUE(stepUntil([&] { return !sprite->isLoadPending(); }));
    EXPECT_FALSE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getTexture(), texture(ZQSprite::kPlaceholderFile));
}

TEST_F(SpriteTest, EnablingSwapsTheDisabledTwinAndRecurses) {
    ZQSprite* parent = ZQSprite::create("test/btn.png");
    ZQSprite* child = ZQSprite::create("test/btn.png");
    eng::Sprite* plain = eng::Sprite::create("test/btn.png");
    parent->addChild(child);
    // A plain engine sprite has no enabled state, so the recursion has to pass over it and still
    // reach the other child.
    parent->addChild(plain);
    // Only the parent gets a disabled look. The recursion passes on the state but not the suffix,
    // which is why the child ends up disabled with its picture unchanged.
    parent->setDisabledSpriteSuffix("_disabled", "");
    parent->setEnabled(false, true);
    EXPECT_FALSE(parent->isEnabled());
    EXPECT_FALSE(child->isEnabled());
    EXPECT_EQ(parent->getSpriteFileName(), "test/btn_disabled.png");
    EXPECT_EQ(child->getSpriteFileName(), "test/btn.png");  // no disabled look of its own
    // Without recursion the child keeps the disabled state from the call before, so enabling a
    // parent does not bring its children back by itself.
    parent->setEnabled(true, false);
    EXPECT_TRUE(parent->isEnabled());
    EXPECT_FALSE(child->isEnabled());
    EXPECT_EQ(parent->getSpriteFileName(), "test/btn.png");
}

TEST_F(SpriteTest, FadesNeedALoadedPicture) {
    ZQSprite* lazy = ZQSprite::spriteWithoutLoad("test/btn.png");
    ZQSprite* sprite = ZQSprite::create("test/btn.png");
    scene()->addChild(lazy);
    scene()->addChild(sprite);
    // Nothing is loaded, so the call is ignored and starts no action that could fade or hide the
    // placeholder.
    lazy->runActionFadeOut(0.5f, 0, true, 0, false);
    EXPECT_EQ(lazy->numberOfRunningActions(), 0u);

    // Fade and delay add up to 0.75 seconds: at 0.5 the sprite must still be visible and not fully
    // faded, and by 0.85 it must be hidden with opacity 0.
    sprite->runActionFadeOut(0.5f, 0.25f, true, 0, false);
    h().wait(0.5);
    EXPECT_TRUE(sprite->isVisible());
    EXPECT_GT(sprite->getOpacity(), 0);
    h().wait(0.35);
    EXPECT_FALSE(sprite->isVisible());
    EXPECT_EQ(sprite->getOpacity(), 0);

    // Fading in a hidden sprite needs evenIfHidden; it ends at the wanted opacity.
    sprite->setOpacity2(180);
    sprite->runActionFadeIn(0.2f, 0, false, 0, false);
    EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
    sprite->runActionFadeIn(0.2f, 0.1f, true, 0, true);
    // The opacity drops to 0 in the call itself, before the delay of 0.1 seconds is over;
    // otherwise the sprite would flash up at 180 and only then start to fade in.
    EXPECT_EQ(sprite->getOpacity(), 0);
    h().wait(0.5);
    EXPECT_TRUE(sprite->isVisible());
    EXPECT_EQ(sprite->getOpacity(), 180);

    sprite->runActionFadeTo(0.2f, 40, 0.1f, true);
    h().wait(0.4);
    EXPECT_EQ(sprite->getOpacity(), 40);
}

TEST_F(SpriteTest, ClonesKeepLazyStatePropertiesAndLooks) {
    ZQSprite* lazy = ZQSprite::spriteWithoutLoad("test/btn.png");
    lazy->setColor2(kRed);
    lazy->setPosition(30, 40);
    lazy->setUserTag(7);
    // The clone is made while nothing is loaded, so it must copy the name and the wanted colour
    // but load no picture. The colour shows only after the copy's own load, as it would on the
    // original.
    auto* lazyCopy = static_cast<ZQSprite*>(lazy->clone(false, false)->nodeInstance());
    EXPECT_FALSE(lazyCopy->isSpriteLoaded());
    EXPECT_EQ(lazyCopy->getSpriteFileName(), "test/btn.png");
    EXPECT_EQ(lazyCopy->getColor2(), kRed);
    EXPECT_EQ(lazyCopy->getPosition(), eng::Point(30, 40));
    EXPECT_FLOAT_EQ(lazyCopy->getUserTag(), 7);
    lazyCopy->loadSpriteTexture(false);
    EXPECT_EQ(lazyCopy->getColor(), kRed);

    ZQSprite* loaded = ZQSprite::create("test/btn.png");
    loaded->setOpacity2(90);
    loaded->setScale(1.5f);
    loaded->setBlendFunc(eng::BlendFunc::additive());
    // The copy is loaded at once and shares the original's texture object, so the comparison is
    // between pointers and not between pictures.
    auto* copy = static_cast<ZQSprite*>(loaded->clone(true, false)->nodeInstance());
    EXPECT_TRUE(copy->isSpriteLoaded());
    EXPECT_EQ(copy->getTexture(), loaded->getTexture());
    EXPECT_EQ(copy->getOpacity(), 90);
    EXPECT_FLOAT_EQ(copy->getScale(), 1.5f);
    EXPECT_EQ(copy->getBlendFunc(), eng::BlendFunc::additive());

    // A sprite from a frame object (no name) clones to the same frame.
    ZQSprite* framed = ZQSprite::createWithSpriteFrame(eng::SpriteFrame::create(
        texture("test/btn.png"), eng::Rect(0, 0, 60, 48)));
    ASSERT_NE(framed, nullptr);
    auto* framedCopy = static_cast<ZQSprite*>(framed->clone(false, false)->nodeInstance());
    EXPECT_EQ(framedCopy->getTexture(), texture("test/btn.png"));
    EXPECT_EQ(framedCopy->getContentSize(), eng::Size(60, 48));
    EXPECT_TRUE(framedCopy->isFromFrame());

    // A button clone is a button with the button's settings.
    ZQButton* button = ZQButton::create("test/btn.png");
    button->setClickEffect(kClickEffectSound);
    button->setTitle("Go");
    // The checked cast is part of the test: it gives null if the clone is only a ZQSprite, which a
    // static cast would not notice.
    auto* buttonCopy = dynamic_cast<ZQButton*>(button->clone(true, false)->nodeInstance());
    ASSERT_NE(buttonCopy, nullptr);
    EXPECT_EQ(buttonCopy->getClickEffect(), kClickEffectSound);
    EXPECT_TRUE(buttonCopy->getTitleControl()->isVisible());
}

}  // namespace
}  // namespace hospital::test
