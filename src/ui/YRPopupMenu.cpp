/*
 * Lets a main toolbar item unfold a horizontal and a vertical row of other items and fold them
 * back beneath itself. The rows hold only tags; each operation looks the items up again and takes
 * its positions from where the main item is at that moment. A click on the main item or a public
 * call goes through _openMenu or _closeMenu, which set m_opened, move both rows and then refresh
 * the main item's picture. Without a main item the rows do not move.
 */
#include "src/ui/YRPopupMenu.h"

#include <algorithm>

#include "engine/action/EaseActions.h"
#include "engine/action/InstantActions.h"
#include "engine/action/IntervalActions.h"
#include "engine/scene/Director.h"
#include "src/toolkit/action/ZQActionRemove.h"
#include "src/toolkit/base/ZQBase.h"

YRPopupMenu* YRPopupMenu::create(const ClickHandler& handler) {
    auto* menu = new YRPopupMenu();
    if (!menu->init(handler)) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

YRPopupMenu* YRPopupMenu::create() { return create(ClickHandler{}); }

// ----- rows -----------------------------------------------------------------------------------------------

YRPopupMenu::Row YRPopupMenu::copyRow(const int* tags, int count) {
    // A null or empty input still gives a set row, only with nothing in it; the code below treats
    // it like an unset one.
    if (!tags || count <= 0) return std::vector<int>{};
    return std::vector<int>(tags, tags + count);
}

void YRPopupMenu::eraseFirst(Row& row, int tag) {
    if (!row) return;
    auto it = std::find(row->begin(), row->end(), tag);
    if (it != row->end()) row->erase(it);
}

void YRPopupMenu::setMainItemTag(int tag) {
    m_mainItemTag = tag;
    closeMenu(m_horizontalTags, true);
    closeMenu(m_verticalTags, true);
}

void YRPopupMenu::setHorizontalItemTags(const int* tags, int count) {
    // The items are gathered under the main item at once. Main item and row items must already be
    // in the menu, as tags that are not found are skipped.
    m_horizontalTags = copyRow(tags, count);
    closeMenu(m_horizontalTags, true);
}

void YRPopupMenu::setVerticalItemTags(const int* tags, int count) {
    m_verticalTags = copyRow(tags, count);
    closeMenu(m_verticalTags, true);
}

int YRPopupMenu::getHorizontalItemCount() const {
    return m_horizontalTags ? static_cast<int>(m_horizontalTags->size()) : 0;
}

int YRPopupMenu::getVerticalItemCount() const {
    return m_verticalTags ? static_cast<int>(m_verticalTags->size()) : 0;
}

// ----- opening and closing ----------------------------------------------------------------------------

void YRPopupMenu::onMenuClick(eng::Node* item) {
    // The toggle comes first, so the base class handles the click with the menu already in its new
    // state.
    if (item && item->getTag() == m_mainItemTag) toggleMenu();
    YRToolbar::onMenuClick(item);
}

void YRPopupMenu::toggleMenu() {
    if (m_opened)
        _closeMenu(true);
    else
        _openMenu();
}

void YRPopupMenu::_openMenu() {
    if (m_opened) return;
    eng::Node* main = getItemByTag(m_mainItemTag);
    if (!main) return;
    m_opened = true;
    const eng::Size window = eng::Director::getInstance()->getWinSize();
    const eng::Size size = main->getBoundingBox().size;
    const eng::Point at = main->getPosition();
    // For a main item of 80 × 80 at (900, 60), space 10 and a window of 960 × 640, the horizontal
    // step is −90, giving x 810 and 720, and the vertical step is 90, giving y 150 and 240.
    const float space = static_cast<float>(m_buttonSpace);
    // Towards the middle of the screen.
    const eng::Point horizontal(at.x > window.width * 0.5f ? -(space + size.width) : space + size.width, 0);
    const eng::Point vertical(0, at.y > window.height * 0.5f ? -(space + size.height) : space + size.height);
    openMenu(m_horizontalTags, horizontal, false);
    openMenu(m_verticalTags, vertical, false);
    refreshMainItem();
}

void YRPopupMenu::_closeMenu(bool animated) {
    m_opened = false;
    closeMenu(m_horizontalTags, !animated);
    closeMenu(m_verticalTags, !animated);
    refreshMainItem();
}

void YRPopupMenu::openMenu(const Row& tags, const eng::Point& step, bool immediate) {
    if (!tags) return;
    eng::Node* main = getItemByTag(m_mainItemTag);
    if (!main) return;
    eng::Point p = main->getPosition();
    for (int tag : *tags) {
        eng::Node* item = getItemByTag(tag);
        if (!item) continue;
        // Advances only for items that are found, so a missing one leaves no gap.
        p = p + step;
        if (immediate) {
            item->stopActionByTag(kRowMoveActionTag);
            item->setVisible(true);
            item->setPosition(p);
            continue;
        }
        item->stopAllActions();
        eng::Action* move = eng::Sequence::create(eng::Show::create(),
                                                  eng::EaseBackOut::create(eng::MoveTo::create(kMoveSeconds, p)));
        // The tag lets an immediate open or close stop this move alone and leave the item's other
        // actions running.
        move->setTag(kRowMoveActionTag);
        item->runAction(move);
    }
}

void YRPopupMenu::closeMenu(const Row& tags, bool immediate) {
    if (!tags) return;
    eng::Node* main = getItemByTag(m_mainItemTag);
    if (!main) return;
    const eng::Point home = main->getPosition();
    const int mainZ = main->getZOrder();
    for (size_t i = 0; i < tags->size(); ++i) {
        eng::Node* item = getItemByTag((*tags)[i]);
        if (!item) continue;
        if (immediate) {
            // A move under way would carry the item out again.
            item->stopActionByTag(kRowMoveActionTag);
            item->setVisible(false);
            item->setPosition(home);
            // Stacks the row beneath the main item: with the main item at 10 the others get 9, 8,
            // 7, the first one nearest.
            item->setZOrder(mainZ - 1 - static_cast<int>(i));
            continue;
        }
        item->stopAllActions();
        eng::Action* move = eng::Sequence::create(eng::MoveTo::create(kMoveSeconds, home), eng::Hide::create());
        move->setTag(kRowMoveActionTag);
        item->runAction(move);
    }
}

void YRPopupMenu::refreshMainItem() {
    eng::Node* main = getItemByTag(m_mainItemTag);
    if (ZQBase::nodeZQInstanceType(main) != ZQBase::kInstanceSprite) return;
    ZQBase* base = ZQBase::convertToZQBase(main);
    if (m_opened)
        base->loadSpriteTextureAddSuffix("_", "opened", false);
    else
        base->loadSpriteTextureRemoveSuffix("_", false);
}

void YRPopupMenu::openMenu(bool notify) {
    if (m_opened) return;
    toggleMenu();
    if (notify) toolbarClick(getItemByTag(m_mainItemTag));
}

void YRPopupMenu::closeMenu(bool notify, bool immediate) {
    // An immediate close goes on even when the menu is closed, to gather the items again; an
    // animated one then does nothing and does not notify.
    if (!m_opened && !immediate) return;
    _closeMenu(!immediate);
    if (notify) toolbarClick(getItemByTag(m_mainItemTag));
}

void YRPopupMenu::removeItem(int tag) {
    eng::Node* item = getItemByTag(tag);
    if (!item) return;
    // The handler hears the close first and may let go of the item.
    eng::RefPtr<eng::Node> keep(item);
    if (m_opened) {
        // Closing stops all actions of the row items, so the delayed removal can only be started
        // after it.
        closeMenu(true, false);
        // Runs beside the closing move, which it does not stop.
        if (item->getParent())
            item->runAction(eng::Sequence::create(eng::DelayTime::create(kRemoveDelay), ZQActionRemove::create()));
    } else {
        item->removeFromParent(true);
    }
    // Erased last, since the close above needs the tag to bring the item home. With the tag gone,
    // a reopened menu leaves the item alone and does not cancel its removal.
    eraseFirst(m_horizontalTags, tag);
    eraseFirst(m_verticalTags, tag);
}
