/*
 * Gives menu items their press state and callback, and lets image items switch between up to three
 * pictures. MenuItem keeps the enabled and selected flags and runs the callback; MenuItemImage
 * holds the pictures as child nodes and, after a change of flag or picture, calls
 * updateImagesVisibility to leave one of them visible. The create functions end in makeItem, so a
 * failed init yields null instead of a half-built item.
 */
#include "engine/scene/MenuItem.h"

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

namespace eng {

namespace {

constexpr int kNormalTag = 0x4E4F;
constexpr int kSelectedTag = 0x5345;
constexpr int kDisabledTag = 0x4449;

template <class T, class Init>
T* makeItem(Init&& initialise) {
    auto* item = new T();
    // Only an initialised item reaches autorelease; a failed one has not been handed to anyone, so
    // it is deleted directly.
    if (!initialise(item)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

// A sprite of the file, or null with a log line ("" gives null quietly).
Sprite* spriteFor(const std::string& file, const char* role) {
    if (file.empty()) return nullptr;
    Sprite* sprite = Sprite::create(file);
    if (!sprite) log("MenuItem", "%s picture %s not loaded", role, file.c_str());
    return sprite;
}

}  // namespace

// --- MenuItem --------------------------------------------------------------------------------------

MenuItem* MenuItem::create() {
    return makeItem<MenuItem>([](MenuItem* item) { return item->init(); });
}

MenuItem* MenuItem::create(Callback callback) {
    // Capturing by reference works because makeItem runs the lambda before it returns.
    return makeItem<MenuItem>([&](MenuItem* item) { return item->initWithCallback(std::move(callback)); });
}

bool MenuItem::init() {
    return initWithCallback({});
}

bool MenuItem::initWithCallback(Callback callback) {
    if (!Node::init()) return false;
    setAnchorPoint(Point(0.5f, 0.5f));
    m_callback = std::move(callback);
    m_enabled = true;
    m_selected = false;
    return true;
}

void MenuItem::activate() {
    if (!m_enabled || !m_callback) return;
    // The handler may drop the last other reference to this item, for instance by removing it from
    // its menu.
    RefPtr<MenuItem> keepAlive(this);
    // A copy, so a handler that replaces itself does not destroy the function it runs in.
    Callback callback = m_callback;
    callback(this);
}

void MenuItem::selected() {
    m_selected = true;
}

void MenuItem::unselected() {
    m_selected = false;
}

void MenuItem::setEnabled(bool enabled) {
    m_enabled = enabled;
}

// --- MenuItemImage ---------------------------------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     Callback callback) {
    return create(normalFile, selectedFile, std::string(), std::move(callback));
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, Callback callback) {
    return makeItem<MenuItemImage>([&](MenuItemImage* item) {
        return item->initWithFiles(normalFile, selectedFile, disabledFile, std::move(callback));
    });
}

MenuItemImage* MenuItemImage::createWithSprites(Node* normal, Node* selectedImage, Node* disabled,
                                                Callback callback) {
    return makeItem<MenuItemImage>([&](MenuItemImage* item) {
        return item->initWithSprites(normal, selectedImage, disabled, std::move(callback));
    });
}

bool MenuItemImage::init() {
    return initWithCallback({});
}

bool MenuItemImage::initWithFiles(const std::string& normalFile, const std::string& selectedFile,
                                  const std::string& disabledFile, Callback callback) {
    // The normal picture is required; the other two may be missing, and the normal one then stands
    // in for them.
    Sprite* normal = Sprite::create(normalFile);
    if (!normal) {
        log("MenuItem", "normal picture %s not loaded", normalFile.c_str());
        return false;
    }
    return initWithSprites(normal, spriteFor(selectedFile, "selected"), spriteFor(disabledFile, "disabled"),
                           std::move(callback));
}

bool MenuItemImage::initWithSprites(Node* normal, Node* selectedImage, Node* disabled, Callback callback) {
    if (!normal) {
        log("MenuItem", "an image item needs a normal picture");
        return false;
    }
    if (!initWithCallback(std::move(callback))) return false;
    setNormalImage(normal);
    setSelectedImage(selectedImage);
    setDisabledImage(disabled);
    // setNormalImage refuses a picture that already has a parent; on a first init the slot is then
    // still null and the init fails here.
    return m_normalImage != nullptr;
}

// The slot is one of the three picture members, changed in place. Passing the current picture does
// nothing, which matters because it already has this item as parent and would be refused. A
// refused picture leaves the old one in place; null empties the slot.
void MenuItemImage::replaceImage(Node*& slot, Node* image, int tag) {
    if (image == slot) return;
    if (image && image->getParent()) {
        log("MenuItem", "a picture that already has a parent cannot be used");
        return;
    }
    if (slot) removeChild(slot, true);
    slot = nullptr;
    if (image) {
        addChild(image, 0, tag);
        // Pictures share the item's lower-left corner, so ones of different sizes line up there
        // and not at the centre.
        image->setAnchorPoint(Point(0, 0));
        image->setPosition(Point(0, 0));
        // The item's current colour and opacity replace the picture's own, so one set later
        // matches the others.
        image->setColor(m_color);
        image->setOpacity(m_opacity);
        slot = image;
    }
}

void MenuItemImage::setNormalImage(Node* image) {
    if (!image) {
        log("MenuItem", "the normal picture cannot be removed");
        return;
    }
    replaceImage(m_normalImage, image, kNormalTag);
    // Only the normal picture sets the size, and with it the area Menu tests touches against; a
    // larger selected picture does not widen it.
    if (m_normalImage) setContentSize(m_normalImage->getContentSize());
    updateImagesVisibility();
}

void MenuItemImage::setSelectedImage(Node* image) {
    replaceImage(m_selectedImage, image, kSelectedTag);
    updateImagesVisibility();
}

void MenuItemImage::setDisabledImage(Node* image) {
    replaceImage(m_disabledImage, image, kDisabledTag);
    updateImagesVisibility();
}

void MenuItemImage::selected() {
    // The base call comes first because updateImagesVisibility reads the flag it sets.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemImage::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemImage::setColor(const Color3B& color) {
    m_color = color;
    for (Node* image : {m_normalImage, m_selectedImage, m_disabledImage}) {
        if (image) image->setColor(color);
    }
}

void MenuItemImage::setOpacity(uint8_t opacity) {
    m_opacity = opacity;
    for (Node* image : {m_normalImage, m_selectedImage, m_disabledImage}) {
        if (image) image->setOpacity(opacity);
    }
}

// Disabled wins over selected: a disabled item with m_selected still true shows its disabled
// picture, or the normal one when it has none, never the selected one. An enabled, selected item
// without a selected picture also stays on the normal one.
void MenuItemImage::updateImagesVisibility() {
    Node* shown = m_normalImage;
    if (!m_enabled) {
        if (m_disabledImage) shown = m_disabledImage;
    } else if (m_selected && m_selectedImage) {
        shown = m_selectedImage;
    }
    for (Node* image : {m_normalImage, m_selectedImage, m_disabledImage}) {
        if (image) image->setVisible(image == shown);
    }
}

}  // namespace eng
