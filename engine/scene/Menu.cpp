/*
 * Routes a touch to one item at a time. The menu is registered with the touch dispatcher between
 * onEnter and onExit, and the touch callbacks share m_pressed and m_touchId: onTouchBegan sets
 * them, later phases are ignored unless the touch id matches, and resetPress clears them. Removing
 * the pressed item or leaving the scene also goes through resetPress, so a press does not outlast
 * the item's place in the menu.
 */
#include "engine/scene/Menu.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Director.h"

namespace eng {

Menu* Menu::create() {
    return createAutoreleased<Menu>();
}

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
    return createWithArray(std::vector<MenuItem*>(items));
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (!menu->initWithArray(items)) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool Menu::init() {
    return initWithArray({});
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    m_enabled = true;
    m_pressed.reset();
    m_touchId = -1;
    int z = 0;
    for (MenuItem* item : items) {
        // Rising z puts later items on top, where itemForTouch tries them first; a null entry uses
        // up no z.
        if (item) addChild(item, z++);
    }
    return true;
}

void Menu::addChild(Node* child, int z, int tag) {
    if (child && !dynamic_cast<MenuItem*>(child)) {
        log("Menu", "only menu items can be added to a menu");
        return;
    }
    Layer::addChild(child, z, tag);
}

void Menu::removeChild(Node* child, bool cleanup) {
    // The press is dropped while the item is still a child, so it is unselected and later phases
    // of that touch do nothing.
    if (child && child == m_pressed.get()) resetPress();
    Layer::removeChild(child, cleanup);
}

void Menu::removeAllChildren(bool cleanup) {
    resetPress();
    Layer::removeAllChildren(cleanup);
}

void Menu::setTouchPriority(int priority) {
    m_touchPriority = priority;
    // Before registration the value is only stored; onEnter passes it on.
    if (m_registered) Director::getInstance()->getTouchDispatcher()->setPriority(this, priority);
}

void Menu::onEnter() {
    Layer::onEnter();
    if (!m_registered) {
        Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, m_touchPriority,
                                                                           m_swallowsTouches);
        m_registered = true;
    }
}

void Menu::onExit() {
    if (m_registered) {
        Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
        m_registered = false;
    }
    resetPress();
    Layer::onExit();
}

bool Menu::isShownWithAncestors() const {
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

MenuItem* Menu::itemForTouch(const Touch* touch) const {
    const Point location = touch->getLocation();
    const auto& children = getChildren();
    // The last child in drawing order is on top.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = static_cast<MenuItem*>(*it);  // only items are admitted
        // Hidden and disabled items are passed over, so a touch on one can still reach an item
        // beneath it.
        if (!item->isVisible() || !item->isEnabled()) continue;
        const Point local = item->convertToNodeSpace(location);
        const Size size = item->getContentSize();
        if (Rect(0, 0, size.width, size.height).containsPoint(local)) return item;
    }
    return nullptr;
}

void Menu::resetPress() {
    if (m_pressed && m_pressed->isSelected()) m_pressed->unselected();
    m_pressed.reset();
    m_touchId = -1;
}

bool Menu::onTouchBegan(Touch* touch, Event* /*event*/) {
    if (m_pressed || !m_enabled || !isShownWithAncestors()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    m_pressed = item;
    m_touchId = touch->getId();
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event* /*event*/) {
    if (!m_pressed || touch->getId() != m_touchId) return;
    const bool over = itemForTouch(touch) == m_pressed.get();
    if (over && !m_pressed->isSelected()) m_pressed->selected();
    if (!over && m_pressed->isSelected()) m_pressed->unselected();
}

void Menu::onTouchEnded(Touch* touch, Event* /*event*/) {
    if (!m_pressed || touch->getId() != m_touchId) return;
    // resetPress drops the menu's reference, so the item is held here, and the handler may release
    // the menu itself. The reset comes before activate so that a handler finds no press in
    // progress.
    RefPtr<MenuItem> item = m_pressed;
    RefPtr<Menu> keepAlive(this);
    const bool over = itemForTouch(touch) == item.get();
    resetPress();
    if (over) item->activate();
}

void Menu::onTouchCancelled(Touch* touch, Event* /*event*/) {
    if (!m_pressed || touch->getId() != m_touchId) return;
    resetPress();
}

void Menu::alignItemsVertically(float padding) {
    // Starting at -padding cancels the extra gap after the last item. Heights 20 and 30 with
    // padding 5 give 55, so y starts at 27.5 and the positions are 17.5 and -12.5. The placement
    // counts on items anchored at their centre, as MenuItem::initWithCallback sets them.
    float height = -padding;
    for (Node* child : getChildren()) {
        height += child->getContentSize().height * child->getScaleY() + padding;
    }
    float y = height / 2;
    for (Node* child : getChildren()) {
        const float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(Point(0, y - h / 2));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    float width = -padding;
    for (Node* child : getChildren()) {
        width += child->getContentSize().width * child->getScaleX() + padding;
    }
    // The same scheme from the left: widths 20 and 30 with padding 5 start at -27.5 and give
    // positions -17.5 and 12.5.
    float x = -width / 2;
    for (Node* child : getChildren()) {
        const float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(Point(x + w / 2, 0));
        x += w + padding;
    }
}

}  // namespace eng
