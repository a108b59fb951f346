/*
 * Builds a container's children and named rectangles from a checked layout document, then finds,
 * replaces or converts them by key or slot. A slot is a position in m_subKeys and also the node's
 * tag and z-order, so a key look-up becomes a tag look-up in the container and then in its menu.
 * The load functions fill the key and rectangle arrays, and clearLayout takes nodes and arrays
 * down together. convertSpriteToMenuItem empties a slot through setSubNode before its item goes
 * into the menu.
 */
#include "src/toolkit/layout/ZQNodePList.h"

#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"

namespace {

constexpr const char* kTag = "ZQUtils";

// The file with its ".png" ending replaced ("a/b.png" → "a/b_selected.png"); a file of another kind
// is used as it is.
std::string twinPicture(const std::string& file, const char* suffix) {
    const std::string png = ".png";
    // The length test runs first, since for a name shorter than the ending the subtraction would
    // wrap to a huge offset.
    if (file.size() < png.size() || file.compare(file.size() - png.size(), png.size(), png) != 0) return file;
    return file.substr(0, file.size() - png.size()) + suffix + png;
}

}  // namespace

ZQNodePList::~ZQNodePList() = default;

void ZQNodePList::logRefused(const char* function, const std::string& message) const {
    eng::log(kTag, "%s: %s", function, message.c_str());
}

eng::Menu* ZQNodePList::liveMenu() {
    // The reference keeps a removed menu alive, so its pointer stays valid while its parent is no
    // longer the container. Dropping it here makes the next conversion create a new menu.
    if (m_menu && m_menu->getParent() != getNodeInstance()) m_menu.reset();
    return m_menu.get();
}

void ZQNodePList::loadVisibleSpriteTexture(bool async) {
    // A copy: loading may call back into code that changes the children.
    const std::vector<eng::Node*> children = getNodeInstance()->getChildren();
    // Holds a reference to each child until the loop ends, so one that a callback removes is still
    // valid when its turn comes.
    std::vector<eng::RefPtr<eng::Node>> kept(children.begin(), children.end());
    for (eng::Node* child : children) {
        if (!child->isVisible()) continue;
        auto* sprite = dynamic_cast<ZQSprite*>(child);
        // A child without a file keeps the placeholder.
        if (sprite && !sprite->getSpriteFileName().empty()) sprite->loadSpriteTexture(async);
    }
}

eng::Node* ZQNodePList::getSubNodeByIndex(int slot) {
    // Negative tags are not slots (the menu and other helpers carry the engine's default tag).
    if (slot < 0) return nullptr;
    if (eng::Node* node = getNodeInstance()->getChildByTag(slot)) return node;
    if (eng::Menu* menu = liveMenu()) return menu->getChildByTag(slot);
    return nullptr;
}

ZQSprite* ZQNodePList::getSubSpriteByIndex(int slot) { return dynamic_cast<ZQSprite*>(getSubNodeByIndex(slot)); }

eng::Node* ZQNodePList::getSubNodeByKey(const std::string& key) {
    const int slot = getSubNodeIndexByKey(key);
    return slot < 0 ? nullptr : getSubNodeByIndex(slot);
}

ZQSprite* ZQNodePList::getSubSpriteByKey(const std::string& key) {
    return dynamic_cast<ZQSprite*>(getSubNodeByKey(key));
}

std::string ZQNodePList::getSubKeyByIndex(int slot) const {
    if (slot < 0 || slot >= getSubNodeCount()) return "";
    return m_subKeys[static_cast<size_t>(slot)];
}

// Goes by the tag alone, without checking the parent, so it expects a node of this layout or its
// menu.
std::string ZQNodePList::getSubKeyByNode(eng::Node* node) const {
    return node ? getSubKeyByTag(node->getTag()) : std::string();
}

int ZQNodePList::getIndexByKey(const std::vector<std::string>& keys, const std::string& key) {
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key) return static_cast<int>(i);
    return -1;
}

eng::Node* ZQNodePList::findNodeByLayoutKey(eng::Node* root, const std::string& key) {
    if (!root) return nullptr;
    // A layout's own keys win over deeper ones. A key whose slot is empty gives null here, and the
    // search goes on below.
    if (auto* layout = dynamic_cast<ZQNodePList*>(root))
        if (eng::Node* node = layout->getSubNodeByKey(key)) return node;
    for (eng::Node* child : root->getChildren())
        if (eng::Node* node = findNodeByLayoutKey(child, key)) return node;
    return nullptr;
}

void ZQNodePList::addSubNode(const std::string& key, eng::Node* node) {
    // The count before the push is the new key's index: after {a, b} the next key gets slot 2. The
    // key is recorded even for a null node, which reserves an empty slot.
    const int slot = getSubNodeCount();
    m_subKeys.push_back(key);
    if (!node) return;
    eng::RefPtr<eng::Node> keep(node);
    if (node->getParent()) node->removeFromParent(false);
    getNodeInstance()->addChild(node, slot, slot);
}

void ZQNodePList::setSubNode(int slot, eng::Node* node) {
    if (slot < 0 || slot >= getSubNodeCount()) {
        logRefused("setSubNode", "no slot " + std::to_string(slot) + " in a layout of " +
                                     std::to_string(getSubNodeCount()));
        return;
    }
    // This may be a converted menu item: it is then removed from the menu, and the new node goes
    // into the container.
    eng::Node* old = getSubNodeByIndex(slot);
    if (old && old == node) return;
    // The new node may be held only by its current parent: keep it through the move.
    eng::RefPtr<eng::Node> keep(node);
    if (old) old->removeFromParent(true);
    if (!node) return;
    if (node->getParent()) node->removeFromParent(false);
    getNodeInstance()->addChild(node, slot, slot);
}

void ZQNodePList::setSubNode(const std::string& key, eng::Node* node) {
    const int slot = getSubNodeIndexByKey(key);
    if (slot < 0)
        addSubNode(key, node);
    else
        setSubNode(slot, node);
}

void ZQNodePList::convertSpriteToMenuItem(const std::string& key, bool withSelected, bool withDisabled,
                                          MenuCallback callback, int priority) {
    // An already converted child is a menu item and no longer a ZQSprite, so a second call for its
    // key ends in the refusal below.
    ZQSprite* sprite = getSubSpriteByKey(key);
    if (!sprite) {
        logRefused("convertSpriteToMenuItem", "no child sprite " + key);
        return;
    }
    const std::string normal = sprite->getSpriteFileName();
    if (normal.empty()) {
        logRefused("convertSpriteToMenuItem", "child " + key + " has no picture");
        return;
    }
    // Created before anything is changed, so a failure leaves the sprite in its slot.
    eng::MenuItemImage* item =
        eng::MenuItemImage::create(normal, withSelected ? twinPicture(normal, "_selected") : std::string(),
                                   withDisabled ? twinPicture(normal, "_disabled") : std::string(), std::move(callback));
    if (!item) return;  // the picture did not load (logged)

    // Only the conversion that creates the menu sets its priority; later ones share it. Anchor and
    // position at zero let an item keep the position its sprite had in the container.
    if (!liveMenu()) {
        eng::Menu* menu = eng::Menu::create();
        menu->setAnchorPoint(eng::Point(0, 0));
        menu->setPosition(eng::Point(0, 0));
        menu->ignoreAnchorPointForPosition(false);
        menu->setTouchPriority(priority);
        getNodeInstance()->addChild(menu);
        m_menu = menu;
    }
    item->setScaleX(sprite->getScaleX());
    item->setScaleY(sprite->getScaleY());
    item->setRotation(sprite->getRotation());
    item->setAnchorPoint(sprite->getAnchorPoint());
    item->setPosition(sprite->getPosition());
    // Read before the removal, which may free the sprite.
    const int z = sprite->getZOrder();
    const int tag = sprite->getTag();
    // Empties the slot but keeps the key in m_subKeys. The item then takes the same tag inside the
    // menu, so the key still leads to it.
    setSubNode(key, nullptr);
    m_menu->addChild(item, z, tag);
}

// The pointer leads into m_rects and is good only until the rectangles are loaded again or
// cleared.
const eng::Rect* ZQNodePList::getRectByIndex(int slot) const {
    if (slot < 0 || slot >= getRectsCount()) return nullptr;
    return &m_rects[static_cast<size_t>(slot)];
}

std::string ZQNodePList::getRectKeyByIndex(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(m_rectKeys.size())) return "";
    return m_rectKeys[static_cast<size_t>(slot)];
}

void ZQNodePList::setAttributesFromDict(eng::Node* node, const ZQPListAttributes& a) {
    if (a.position) node->setPosition(*a.position);
    if (a.scale) node->setScale(*a.scale);
    if (a.anchorPoint) node->setAnchorPoint(*a.anchorPoint);
    // Shifts the position by the distance from the centre to the new anchor. With size 100×40,
    // position (200,100) and anchor (0,0) the shift is (50,20), so the node ends at (150,80). It
    // builds on the position set above and uses the content size from before the document's own is
    // applied.
    if (a.newAnchorPoint) {
        const eng::Point anchor = *a.newAnchorPoint;
        const eng::Size size = node->getContentSize();
        node->setAnchorPoint(anchor);
        node->setPosition(node->getPosition() - eng::Point((0.5f - anchor.x) * size.width,
                                                           (0.5f - anchor.y) * size.height));
    }
    if (a.rotation) node->setRotation(*a.rotation);
    if (a.hidden) node->setVisible(false);
    if (a.contentSize) node->setContentSize(*a.contentSize);
    if (a.opacity && dynamic_cast<eng::Sprite*>(node)) node->setOpacity(*a.opacity);
    if (ZQBase* base = ZQBase::convertToZQBase(node)) {
        base->saveCurrentPosition();
        base->saveCurrentRotate();
        base->saveCurrentScale();
        base->saveCurrentZOrder();
    }
}

bool ZQNodePList::loadSpriteFromDict(ZQSprite* sprite, const ZQPListAttributes& attributes, bool lazy) {
    if (attributes.filename.empty() || lazy) {
        sprite->setSpriteFileName(attributes.filename);
        if (sprite->isSpriteLoaded()) sprite->loadLazySpriteTexture();
    } else {
        sprite->loadSpriteTexture(attributes.filename, false);
    }
    // Follows the picture because newAnchorPoint works with the content size the sprite has at
    // this moment.
    setAttributesFromDict(sprite, attributes);
    return true;
}

bool ZQNodePList::loadSpritesFromDict(const ZQPListDocument& document, bool lazy) {
    if (document.children.empty()) return true;
    // Sized up front because entries may come in any slot order: a with index 2, b with 0 and c
    // with 1 give {b, c, a}. The document reader has already kept each index below this size.
    m_subKeys.assign(document.children.size(), std::string());
    if (!lazy) {
        // The pictures are decoded side by side first; the loads below then find them cached.
        eng::TextureCache::getInstance()->prefetchImages(document.pictureFiles());
    }
    eng::Node* container = getNodeInstance();
    for (const ZQPListChild& child : document.children) {
        ZQSprite* sprite = ZQSprite::spriteWithoutLoad("");
        if (!sprite) return false;
        container->addChild(sprite, child.index, child.index);
        m_subKeys[static_cast<size_t>(child.index)] = child.key;
        if (!loadSpriteFromDict(sprite, child.attributes, lazy)) return false;
    }
    return true;
}

void ZQNodePList::loadRectsFromDict(const ZQPListDocument& document) {
    m_rectKeys.assign(document.rects.size(), std::string());
    m_rects.assign(document.rects.size(), eng::Rect());
    for (const ZQPListRect& rect : document.rects) {
        m_rectKeys[static_cast<size_t>(rect.index)] = rect.key;
        m_rects[static_cast<size_t>(rect.index)] = rect.rect;
    }
}

// Nodes and keys must go together, since a node's tag is read as an index into m_subKeys.
void ZQNodePList::clearLayout() {
    getNodeInstance()->removeAllChildren(true);
    m_subKeys.clear();
    m_rectKeys.clear();
    m_rects.clear();
    m_menu.reset();
}
