/*
 * Gathers the clicks of image menu items, toolkit sprites and the device's back key in the virtual
 * onMenuClick. The base version runs toolbarClick, which flips the sound switch if the music item
 * was hit and then passes the item to the owner's handler. init has to come first, as it makes the
 * engine menu that holds the image items; sprites hang directly on the layer. Entering the scene
 * registers for the device keys and refreshes the music picture, and leaving it unregisters. The
 * time of the last menu-key press is static, so all toolbars share it.
 */
#include "src/ui/YRToolbar.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kTag = "ZQUtils";

eng::KeyDispatcher* keyDispatcher() { return eng::Director::getInstance()->getKeyDispatcher(); }
}  // namespace

YRToolbar* YRToolbar::create(const ClickHandler& handler) {
    auto* toolbar = new YRToolbar();
    if (!toolbar->init(handler)) {
        delete toolbar;
        return nullptr;
    }
    toolbar->autorelease();
    return toolbar;
}

YRToolbar* YRToolbar::create() { return create(ClickHandler{}); }

bool YRToolbar::init(const ClickHandler& handler) {
    if (!ZQLayer::init()) return false;
    m_keypadEnabled = true;
    m_handler = handler;
    m_menu = eng::Menu::create();
    if (!m_menu) return false;
    // With the menu at the origin, image items and sprites are placed in the same coordinates.
    m_menu->setPosition(eng::Point(0, 0));
    addChild(m_menu, 1, kMenuTag);
    return true;
}

// ----- items ----------------------------------------------------------------------------------------------

eng::MenuItemImage* YRToolbar::createMenuItem(const std::string& normalFile, const std::string& selectedFile,
                                              float x, float y, int tag, float scale,
                                              const std::string& disabledFile, eng::MenuItem::Callback action) {
    eng::MenuItemImage* item = eng::MenuItemImage::create(normalFile, selectedFile, disabledFile, std::move(action));
    if (!item) {
        eng::log(kTag, "%s: %s", "createMenuItem", ("no picture " + normalFile).c_str());
        return nullptr;
    }
    item->setScale(scale);
    item->setTag(tag);
    item->setPosition(eng::Point(x, y));
    return item;
}

eng::MenuItemImage* YRToolbar::addMenuItem(const std::string& normalFile, const std::string& selectedFile, float x,
                                           float y, int tag, float scale, const std::string& disabledFile,
                                           int zOrder) {
    // The action holds the toolbar without retaining it, so an item kept beyond the toolbar's life
    // must not be activated.
    eng::MenuItemImage* item =
        createMenuItem(normalFile, selectedFile, x, y, tag, scale, disabledFile,
                       [this](eng::Ref* sender) { onImageItemActivated(sender); });
    if (item) m_menu->addChild(item, zOrder, tag);
    return item;
}

// A sender that is not a node becomes null here, and toolbarClick ignores null.
void YRToolbar::onImageItemActivated(eng::Ref* sender) { onMenuClick(dynamic_cast<eng::Node*>(sender)); }

ZQSprite* YRToolbar::addSpriteMenuItem(const std::string& file, float x, float y, int tag, float scale,
                                       const char* selectedSuffixA, const std::string& selectedSuffixB,
                                       int zOrder, int priority) {
    ZQSprite* item = ZQSprite::create(file);
    if (!item) return nullptr;
    item->setPosition(eng::Point(x, y));
    item->setScale(scale);
    item->setTag(tag);
    item->setSelectedSpriteSuffix(selectedSuffixA, selectedSuffixB, false);
    item->swallowTouches = true;
    item->setNewTouchPriority(priority);
    item->setOnClick(this, &YRToolbar::onSpriteMenuClick);
    // Added to the layer rather than the menu, so zOrder is weighed against the menu's 1: a sprite
    // at 0 is drawn beneath all image items.
    addChild(item, zOrder, tag);
    return item;
}

void YRToolbar::onSpriteMenuClick(eng::Node* node, void*) { onMenuClick(node); }

eng::Node* YRToolbar::getItemByTag(int tag) const {
    // The menu is searched first, so an image item wins over a sprite with the same tag.
    if (m_menu)
        if (eng::Node* item = m_menu->getChildByTag(tag)) return item;
    return getChildByTag(tag);
}

bool YRToolbar::isItemEnabled(eng::Node* item) {
    if (ZQBase* base = ZQBase::convertToZQBase(item)) return base->isEnabled();
    if (auto* menuItem = dynamic_cast<eng::MenuItem*>(item)) return menuItem->isEnabled();
    // A node of neither kind has no enabled state to ask for and counts as enabled.
    return true;
}

// ----- clicks ---------------------------------------------------------------------------------------------

void YRToolbar::onMenuClick(eng::Node* item) { toolbarClick(item); }

void YRToolbar::toolbarClick(eng::Node* item) {
    if (!item) return;
    if (item->getTag() == kMusicTag) {
        // One switch for both: effects follow the music.
        const bool mute = !ZQUtils::getIsBGMusicMute();
        ZQUtils::setIsBGMusicMute(mute);
        ZQUtils::setIsEffectMute(mute);
        // Flags and picture change before the handler runs, so the handler already finds the new
        // state.
        musicButtonStatus();
    }
    callHandler(item);
}

void YRToolbar::callHandler(eng::Node* item) {
    if (!m_handler.isSet()) return;
    // The handler may remove the toolbar (a scene change); keep it until the call returns.
    eng::RefPtr<YRToolbar> self(this);
    if (!m_handler.slot.call(m_handler.target, item))
        eng::log(kTag, "%s: %s", "onMenuClick", "the click handler belongs to another class");
}

// ----- the music button ------------------------------------------------------------------------------------

void YRToolbar::setMusicButtonFile(const std::string& onFile, const std::string& offFile) {
    // Only stores the names; the button changes at the next musicButtonStatus.
    m_musicOnFile = onFile;
    m_musicOffFile = offFile;
}

void YRToolbar::musicButtonStatus() {
    eng::Node* item = getItemByTag(kMusicTag);
    if (!item) return;
    std::string file;
    if (ZQUtils::getIsBGMusicMute())
        file = m_musicOffFile.empty() ? kDefaultMusicOffFile : m_musicOffFile;
    else
        file = m_musicOnFile.empty() ? kDefaultMusicOnFile : m_musicOnFile;
    // A missing picture keeps the one shown: an empty button would be worse than a stale one.
    if (!ZQUtils::fileExists(file.c_str())) {
        eng::log(kTag, "%s: %s", "musicButtonStatus", ("no picture " + file).c_str());
        return;
    }
    // The button may be of either kind, and each loads its picture differently. The type check is
    // what makes the static_cast below valid.
    if (ZQBase::nodeZQInstanceType(item) == ZQBase::kInstanceSprite) {
        static_cast<ZQSprite*>(ZQBase::convertToZQBase(item))->loadSpriteTexture(file, false);
        return;
    }
    if (auto* image = dynamic_cast<eng::MenuItemImage*>(item)) {
        if (eng::Sprite* picture = eng::Sprite::create(file)) image->setNormalImage(picture);
    }
}

// ----- device keys ----------------------------------------------------------------------------------------

void YRToolbar::onEnter() {
    ZQLayer::onEnter();
    // The flag prevents a second registration and tells onExit whether there is one to undo.
    if (m_keypadEnabled && !m_keysRegistered) {
        if (eng::KeyDispatcher* keys = keyDispatcher()) {
            keys->addDelegate(this);
            m_keysRegistered = true;
        }
    }
    // The mute flag is shared and may have changed while this toolbar was out of the scene.
    musicButtonStatus();
}

void YRToolbar::onExit() {
    // Tests the registration, not m_keypadEnabled: if the keypad was switched off while in the
    // scene, the delegate must still be removed.
    if (m_keysRegistered) {
        if (eng::KeyDispatcher* keys = keyDispatcher()) keys->removeDelegate(this);
        m_keysRegistered = false;
    }
    ZQLayer::onExit();
}

void YRToolbar::keyBackClicked() {
    eng::Node* item = getItemByTag(kBackTag);
    if (!item) return;
    // The back key is the back button: where the button would not answer, neither does the key (a
    // disabled toolbar while a curtain runs, a disabled back button at a finish).
    if (!isEnabled() || !isItemEnabled(item)) {
        eng::log(kTag, "%s: %s", "keyBackClicked", "back button disabled");
        return;
    }
    // Takes the same virtual path as a touch, so a subclass's onMenuClick sees the back key too.
    onMenuClick(item);
}

void YRToolbar::keyMenuClicked() {
    eng::log(kTag, "%s: %s", "keyMenuClicked", "android on menu button click.");
    const int64_t now = ZQUtils::millisecond();
    // kNever is tested first because subtracting INT64_MIN would overflow. A dropped press does
    // not restart the interval: of presses at 0, 600 and 1200 ms the first and third go through.
    if (s_keyMenuClickedTime != kNever && now - s_keyMenuClickedTime < kKeyMenuInterval) return;
    s_keyMenuClickedTime = now;
    ZQUtils::callaction_void(kKeyMenuAction, "");
}

void YRToolbar::resetKeyMenuClickedTime() { s_keyMenuClickedTime = kNever; }
