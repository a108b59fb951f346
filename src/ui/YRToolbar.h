#pragma once
// YRToolbar: the corner buttons of a scene (back, music on/off, menu, information) in one layer.
//
// Every click on one of its items goes to one handler of the owning scene, with the item. Items are
// either image menu items in the toolbar's engine menu (tag 3100, z-order 1) or toolkit sprites added
// as direct children; getItemByTag finds both. The music button (3102) is one switch for music and
// effects and its picture follows the stored mute flag. The device's back key clicks the back button
// (3103) and the menu key goes to the platform shell (action 16), at most once a second.
//
// The toolbar plays no sound: the handler does.
//
// Game thread only.
#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/input/KeyDelegate.h"
#include "engine/scene/MenuItem.h"
#include "src/toolkit/base/ZQSlot.h"
#include "src/toolkit/layer/ZQLayer.h"

namespace eng {
class Menu;
class Node;
}  // namespace eng
class ZQSprite;

class YRToolbar : public ZQLayer, public eng::KeyDelegate {
public:
    static constexpr int kMenuTag = 3100;
    static constexpr int kMusicTag = 3102;
    static constexpr int kBackTag = 3103;
    static constexpr const char* kDefaultMusicOnFile = "button/music_def_on.png";
    static constexpr const char* kDefaultMusicOffFile = "button/music_def_off.png";
    // Menu-key presses closer together than this (ms) are dropped.
    static constexpr int64_t kKeyMenuInterval = 1000;
    static constexpr int kKeyMenuAction = 16;

    // The scene's handler of every click: (target, member taking the clicked item). The target is not
    // retained (it is normally the layer that owns the toolbar).
    struct ClickHandler {
        eng::Ref* target = nullptr;
        ZQSlot<void(eng::Node* item)> slot;
        template <class C>
        static ClickHandler of(C* target, void (C::*member)(eng::Node*)) {
            static_assert(std::is_base_of_v<eng::Ref, C>, "a click handler's target must be an engine object");
            ClickHandler handler;
            handler.target = target;
            handler.slot.bind(member);
            return handler;
        }
        bool isSet() const { return target && slot.isSet(); }
    };

    // A null target gives a toolbar without handler.
    template <class C>
    static YRToolbar* create(C* target, void (C::*member)(eng::Node*)) {
        return create(ClickHandler::of(target, member));
    }
    template <class C>
    static YRToolbar* toolbar(C* target, void (C::*member)(eng::Node*)) {
        return create(target, member);
    }
    static YRToolbar* create(const ClickHandler& handler);
    static YRToolbar* create();

    // Virtual operations, in slot order.
    virtual void onMenuClick(eng::Node* item);
    // The layer, the device keys, the handler, the engine menu.
    virtual bool init(const ClickHandler& handler);

    bool init() override { return init(ClickHandler{}); }

    // An image menu item in the engine menu, its action this toolbar's onMenuClick. Null (with a log
    // line) when the normal picture is missing.
    eng::MenuItemImage* addMenuItem(const std::string& normalFile, const std::string& selectedFile, float x,
                                    float y, int tag, float scale, const std::string& disabledFile = "",
                                    int zOrder = 0);
    static eng::MenuItemImage* createMenuItem(const std::string& normalFile, const std::string& selectedFile,
                                              float x, float y, int tag, float scale,
                                              const std::string& disabledFile, eng::MenuItem::Callback action);
    template <class T>
    static eng::MenuItemImage* createMenuItem(const std::string& normalFile, const std::string& selectedFile,
                                              float x, float y, int tag, float scale,
                                              const std::string& disabledFile, T* target,
                                              void (T::*member)(eng::Ref*)) {
        eng::MenuItem::Callback action;
        if (target && member) action = [target, member](eng::Ref* sender) { (target->*member)(sender); };
        return createMenuItem(normalFile, selectedFile, x, y, tag, scale, disabledFile, std::move(action));
    }

    // A swallowing toolkit sprite, a direct child of the toolbar, its click this toolbar's
    // onSpriteMenuClick. A missing picture gives a sprite showing the placeholder (with a log line).
    ZQSprite* addSpriteMenuItem(const std::string& file, float x, float y, int tag, float scale,
                                const char* selectedSuffixA, const std::string& selectedSuffixB, int zOrder,
                                int priority);
    void onSpriteMenuClick(eng::Node* node, void* data);

    // The engine menu's child with the tag, else the toolbar's own child, else null.
    eng::Node* getItemByTag(int tag) const;
    eng::Menu* getMenu() const { return m_menu; }

    void setMusicButtonFile(const std::string& onFile, const std::string& offFile);
    const std::string& getMusicOnFile() const { return m_musicOnFile; }
    const std::string& getMusicOffFile() const { return m_musicOffFile; }
    // The music button shows the picture of the stored mute flag.
    void musicButtonStatus();
    void resetMusicButtonStatus() { musicButtonStatus(); }

    // Whether the layer hears the device keys (on from init; applies when the toolbar next enters).
    void setKeypadEnabled(bool on) { m_keypadEnabled = on; }
    bool isKeypadEnabled() const { return m_keypadEnabled; }

    void keyBackClicked() override;
    void keyMenuClicked() override;

    void onEnter() override;
    void onExit() override;

    static int64_t getKeyMenuClickedTime() { return s_keyMenuClickedTime; }
    // Forgets the last menu-key press, as at the start of a run (runners and tests).
    static void resetKeyMenuClickedTime();

protected:
    // The toolbar's click handling (the music switch, then the handler).
    void toolbarClick(eng::Node* item);
    void callHandler(eng::Node* item);
    // A node the back key may click: an enabled toolkit node or menu item.
    static bool isItemEnabled(eng::Node* item);

private:
    void onImageItemActivated(eng::Ref* sender);

    ClickHandler m_handler;
    eng::Menu* m_menu = nullptr;  // a child
    std::string m_musicOnFile, m_musicOffFile;
    bool m_keypadEnabled = false;
    bool m_keysRegistered = false;

    // Milliseconds of the last accepted menu-key press; kNever before the first.
    static constexpr int64_t kNever = INT64_MIN;
    static inline int64_t s_keyMenuClickedTime = kNever;
};
