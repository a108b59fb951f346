#pragma once
// YRPopupMenu: a toolbar whose main button unfolds a horizontal and a vertical row of further items.
//
// The rows unfold towards the middle of the screen from the quadrant the main button sits in: a main
// button in the right half sends its horizontal row to the left, one in the upper half its vertical
// row downwards. Item k of a row (counting the items that exist) goes to main + k × (space + w) (or
// h, the main button's size), in 0.2 s with a back-out ease. Closing sends every item of both rows
// back under the main button, hidden, below it. While open a toolkit-sprite main button shows its
// "_opened" picture.
//
// Items are looked up by tag at each use: a tag whose item is missing is skipped and takes no place.
//
// Game thread only.
#include <optional>
#include <vector>

#include "engine/base/Geometry.h"
#include "src/ui/YRToolbar.h"

class YRPopupMenu : public YRToolbar {
public:
    static constexpr int kMainItemTag = 3101;
    static constexpr int kButtonSpace = 10;
    static constexpr float kMoveSeconds = 0.2f;
    // How long an item removed from an open menu stays for the rows to close.
    static constexpr float kRemoveDelay = 0.5f;
    // The rows' open and close moves, so an immediate close can stop a move under way.
    static constexpr int kRowMoveActionTag = 3199;

    template <class C>
    static YRPopupMenu* create(C* target, void (C::*member)(eng::Node*)) {
        return create(ClickHandler::of(target, member));
    }
    static YRPopupMenu* create(const ClickHandler& handler);
    static YRPopupMenu* create();

    void setMainItemTag(int tag);
    int getMainItemTag() const { return m_mainItemTag; }
    // A copy of the count tags (a null list or a count ≤ 0 gives an empty row); the row closes at once.
    void setHorizontalItemTags(const int* tags, int count);
    void setVerticalItemTags(const int* tags, int count);
    void setHorizontalItemTags(const std::vector<int>& tags) { setHorizontalItemTags(tags.data(), static_cast<int>(tags.size())); }
    void setVerticalItemTags(const std::vector<int>& tags) { setVerticalItemTags(tags.data(), static_cast<int>(tags.size())); }
    // 0 for a row never set.
    int getHorizontalItemCount() const;
    int getVerticalItemCount() const;
    int getButtonSpace() const { return m_buttonSpace; }
    void setButtonSpace(int space) { m_buttonSpace = space; }
    bool isOpened() const { return m_opened; }

    void toggleMenu();
    // notify: the handler hears a click of the main button (the toggle is not repeated).
    void openMenu(bool notify);
    void closeMenu(bool notify, bool immediate);
    // Open: the rows close animated (the handler hears a main-button click) and the item goes 0.5 s
    // later. Closed: it goes at once. Its tag leaves both rows.
    void removeItem(int tag);
    // The main button's "_opened" picture while open, its own picture while closed.
    void refreshMainItem();

    void onMenuClick(eng::Node* item) override;

protected:
    using Row = std::optional<std::vector<int>>;

    void _openMenu();
    void _closeMenu(bool animated);
    // Lays a row out from the main button, step by step.
    void openMenu(const Row& tags, const eng::Point& step, bool immediate);
    // Sends a row home under the main button.
    void closeMenu(const Row& tags, bool immediate);

private:
    static Row copyRow(const int* tags, int count);
    static void eraseFirst(Row& row, int tag);

    int m_mainItemTag = kMainItemTag;
    Row m_horizontalTags;
    Row m_verticalTags;
    bool m_opened = false;
    int m_buttonSpace = kButtonSpace;
};
