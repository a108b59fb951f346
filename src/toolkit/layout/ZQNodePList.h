#pragma once
// ZQNodePList: what the layout containers (ZQSpritePList, ZQLayerPList) share. It keeps the document's
// keys, so scene code finds children and rectangles by key, and can put another node in a child's slot.
//
// A child's slot is its z-order and its tag in the container. A child replaced by a menu item
// (convertSpriteToMenuItem) lives in the container's menu under the same tag, and the look-ups by slot
// find it there. Keys are exact and case-sensitive; a key or slot that is not there gives null, −1 or
// "", never a crash.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Menu.h"
#include "src/toolkit/layout/ZQPListDocument.h"
#include "src/toolkit/sprite/ZQSprite.h"


class ZQNodePList {
public:
    using MenuCallback = std::function<void(eng::Ref* sender)>;

    ZQNodePList() = default;
    ZQNodePList(const ZQNodePList&) = delete;
    ZQNodePList& operator=(const ZQNodePList&) = delete;

    // The container node itself.
    virtual eng::Node* getNodeInstance() = 0;
    virtual ~ZQNodePList();
    // Loads the picture of every visible child sprite.
    virtual void loadVisibleSpriteTexture(bool async);

    // ===== Children ===================================================================================
    // The container's child with that tag, else the menu's.
    eng::Node* getSubNodeByIndex(int slot);
    // The same, null unless it is a toolkit sprite.
    ZQSprite* getSubSpriteByIndex(int slot);
    int getSubNodeIndexByKey(const std::string& key) const { return getIndexByKey(m_subKeys, key); }
    eng::Node* getSubNodeByKey(const std::string& key);
    ZQSprite* getSubSpriteByKey(const std::string& key);
    // "" for a slot that is not there.
    std::string getSubKeyByIndex(int slot) const;
    std::string getSubKeyByTag(int tag) const { return getSubKeyByIndex(tag); }
    std::string getSubKeyByNode(eng::Node* node) const;
    int getSubNodeCount() const { return static_cast<int>(m_subKeys.size()); }
    // The first child under that key of a layout container at or below root, depth first in child
    // order (what the runners' node names look up), or null.
    static eng::Node* findNodeByLayoutKey(eng::Node* root, const std::string& key);

    // Appends a slot for the key and adds the node (when not null) with z-order and tag = that slot.
    void addSubNode(const std::string& key, eng::Node* node);
    // Removes (with clean-up) the node in the slot and adds the new one (when not null) with z-order and
    // tag = slot. The node already in the slot stays as it is. A slot outside 0 … count − 1 is refused.
    void setSubNode(int slot, eng::Node* node);
    // By the key's slot; a key without a slot is appended (addSubNode).
    void setSubNode(const std::string& key, eng::Node* node);

    // Makes the child a swallowing button: click member, touch priority, selected-picture suffix.
    template <class T, class C>
    void setSubSpriteOnClick(const std::string& key, T* target, void (C::*click)(eng::Node*, void*), int priority,
                             const char* selectedSuffix, const std::string& selectedExtra);

    // Replaces the child sprite by an engine image menu item of its picture, with the "_selected.png" and
    // "_disabled.png" twins when asked. The item takes the sprite's scale, rotation, anchor, position,
    // z-order and tag, and lives in the container's menu (made on first use with the given priority).
    void convertSpriteToMenuItem(const std::string& key, bool withSelected, bool withDisabled,
                                 MenuCallback callback, int priority);
    template <class T>
    void convertSpriteToMenuItem(const std::string& key, bool withSelected, bool withDisabled, T* target,
                                 void (T::*function)(eng::Ref*), int priority) {
        MenuCallback callback;
        if (target && function) callback = [target, function](eng::Ref* sender) { (target->*function)(sender); };
        convertSpriteToMenuItem(key, withSelected, withDisabled, std::move(callback), priority);
    }
    // The menu holding converted children, or null.
    eng::Menu* getMenu() const { return m_menu.get(); }

    // ===== Rectangles =================================================================================
    int getRectsCount() const { return static_cast<int>(m_rects.size()); }
    // Null outside 0 … count − 1.
    const eng::Rect* getRectByIndex(int slot) const;
    int getRectIndexByKey(const std::string& key) const { return getIndexByKey(m_rectKeys, key); }
    const eng::Rect* getRectByKey(const std::string& key) const { return getRectByIndex(getRectIndexByKey(key)); }
    std::string getRectKeyByIndex(int slot) const;

    // The first slot holding the key, or −1.
    static int getIndexByKey(const std::vector<std::string>& keys, const std::string& key);

    // ===== Building steps =============================================================================
    // The attributes in the document's order (position, scale, anchor point, new anchor point, rotation,
    // visible, content size, opacity for sprites); then a toolkit node saves its position, rotation,
    // scale and z-order, so the restore operations return it to its layout place.
    static void setAttributesFromDict(eng::Node* node, const ZQPListAttributes& attributes);
    // The picture (the placeholder without a file; with lazy, remembered for later), then the attributes.
    static bool loadSpriteFromDict(ZQSprite* sprite, const ZQPListAttributes& attributes, bool lazy);
    // One toolkit sprite per child, in slot = its index.
    bool loadSpritesFromDict(const ZQPListDocument& document, bool lazy);
    void loadRectsFromDict(const ZQPListDocument& document);

protected:
    // Removes every child (with clean-up) and forgets keys, rectangles and the menu.
    void clearLayout();

    std::vector<std::string> m_subKeys;
    std::vector<std::string> m_rectKeys;
    std::vector<eng::Rect> m_rects;
    eng::RefPtr<eng::Menu> m_menu;

private:
    void logRefused(const char* function, const std::string& message) const;
    // The menu when it is still in the container.
    eng::Menu* liveMenu();
};

template <class T, class C>
void ZQNodePList::setSubSpriteOnClick(const std::string& key, T* target, void (C::*click)(eng::Node*, void*),
                                      int priority, const char* selectedSuffix, const std::string& selectedExtra) {
    ZQSprite* sprite = getSubSpriteByKey(key);
    if (!sprite) {
        logRefused("setSubSpriteOnClick", "no child sprite " + key);
        return;
    }
    sprite->template setOnClick<C>(target, click);
    sprite->swallowTouches = true;
    sprite->touchPriority = priority;
    sprite->setSelectedSpriteSuffix(selectedSuffix, selectedExtra, false);
}
