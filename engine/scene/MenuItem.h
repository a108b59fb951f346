#pragma once
// Menu items: the base item (enabled and selected states, a handler called with the item as sender)
// and the image item, which shows a normal, a selected and a disabled picture.
//
// Items live in a Menu, which decides when they are selected and activated (see Menu.h). Anchor
// (0.5, 0.5); the content size is the normal picture's.
#include <functional>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace eng {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    static MenuItem* create();
    static MenuItem* create(Callback callback);
    template <class T>
    static MenuItem* create(T* target, void (T::*member)(Ref*)) {
        return create(bind(target, member));
    }

    bool init() override;
    virtual bool initWithCallback(Callback callback);

    // Calls the handler with this item as sender (when enabled). The item stays alive during the
    // call even if the handler removes it.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return m_selected; }

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    void setCallback(Callback callback) { m_callback = std::move(callback); }
    // The target is not retained: it must outlive the item or clear the handler.
    template <class T>
    void setTarget(T* target, void (T::*member)(Ref*)) {
        m_callback = bind(target, member);
    }

    // The content rectangle through the node-to-parent transform (the menu's space).
    Rect rect() const { return getBoundingBox(); }

protected:
    template <class T>
    static Callback bind(T* target, void (T::*member)(Ref*)) {
        if (!target || !member) return {};
        return [target, member](Ref* sender) { (target->*member)(sender); };
    }

    Callback m_callback;
    bool m_enabled = true;
    bool m_selected = false;
};

// An item made of pictures. The pictures are child nodes at the item's origin (anchor (0, 0)); which
// one shows follows the state: disabled → the disabled picture (the normal one when there is none),
// pressed → the selected picture (the normal one when there is none), otherwise the normal picture.
// Colour and opacity go to every picture.
class MenuItemImage : public MenuItem {
public:
    // The normal picture must load (else null and a log line); a selected or disabled file that does
    // not load is left out with a log line. "" means no picture.
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 Callback callback = {});
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const std::string& disabledFile, Callback callback = {});
    template <class T>
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const std::string& disabledFile, T* target, void (T::*member)(Ref*)) {
        return create(normalFile, selectedFile, disabledFile, bind(target, member));
    }
    // Pictures given as nodes (usually sprites); the normal one is required.
    static MenuItemImage* createWithSprites(Node* normal, Node* selectedImage, Node* disabled,
                                            Callback callback = {});
    template <class T>
    static MenuItemImage* createWithSprites(Node* normal, Node* selectedImage, Node* disabled, T* target,
                                            void (T::*member)(Ref*)) {
        return createWithSprites(normal, selectedImage, disabled, bind(target, member));
    }

    bool init() override;
    bool initWithFiles(const std::string& normalFile, const std::string& selectedFile,
                       const std::string& disabledFile, Callback callback);
    bool initWithSprites(Node* normal, Node* selectedImage, Node* disabled, Callback callback);

    // Replacing the normal picture also sets the content size. A null picture removes it (the normal
    // one cannot be removed: null is refused with a log line).
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return m_normalImage; }
    Node* getSelectedImage() const { return m_selectedImage; }
    Node* getDisabledImage() const { return m_disabledImage; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    void setColor(const Color3B& color) override;
    const Color3B& getColor() const override { return m_color; }
    void setOpacity(uint8_t opacity) override;
    uint8_t getOpacity() const override { return m_opacity; }

private:
    void replaceImage(Node*& slot, Node* image, int tag);
    void updateImagesVisibility();

    // Children of the item (the item holds them through its child list).
    Node* m_normalImage = nullptr;
    Node* m_selectedImage = nullptr;
    Node* m_disabledImage = nullptr;
    Color3B m_color = Color3B::white();
    uint8_t m_opacity = 255;
};

}  // namespace eng
