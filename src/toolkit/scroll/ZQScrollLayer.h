#pragma once
// ZQScrollLayer: a toolkit layer whose children form a row (ZQHScrollLayer) or a column
// (ZQVScrollLayer) dragged along one axis, with a rubber band beyond the ends, a fling on a quick
// release, a glide back to the nearest end and a page mode that snaps to whole pages.
//
// The layer scrolls by moving itself inside its parent; its clip and touch rectangles stay where the
// layer stood when initWithSubNodes measured its children. So add the children, place and size the
// layer, call initWithSubNodes, then add it to the scene: entering places it on its first page.
//
// Degenerate rows are safe: no children or a viewport of width or height 0 give 0 pages; a page with
// no first item keeps the position (scroll stopped is still reported, the page does not change).
#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"
#include "src/toolkit/base/ZQSlot.h"
#include "src/toolkit/layer/ZQLayer.h"

// One child's cell: its toolkit interface (null for a plain engine node; not retained) and the cell's
// width and height in the parent's points.
class ZQScrollItem : public eng::Ref {
public:
    static ZQScrollItem* create(ZQBase* content, float width, float height);
    ZQBase* getContentZQBase() const { return m_content; }
    eng::Node* getContentNode() const { return m_content ? m_content->nodeInstance() : nullptr; }
    float getWidth() const { return m_width; }
    float getHeight() const { return m_height; }

private:
    ZQBase* m_content = nullptr;
    float m_width = 0, m_height = 0;
};

class ZQScrollLayer : public ZQLayer {
public:
    using StoppedSlot = ZQSlot<void(eng::Node* node)>;
    using PageSlot = ZQSlot<void(eng::Node* node, int current, int previous)>;

    // Release thresholds and motion constants.
    static constexpr float kPageSwipe = 100.f;
    static constexpr float kFlingMinOffset = 30.f;
    static constexpr int64_t kFlingMaxMs = 300;
    static constexpr float kOvershoot = 50.f;

    bool init() override;

    // Measures the children into items, sets the viewport (clip and touch rectangle) and the pages.
    void initWithSubNodes(bool clip);

    // --- virtual operations, in slot order ------------------------------------------------------------
    // The page's first and last item and the first item's leading edge as an offset (unset when no
    // item qualifies as first: first stays −1).
    virtual void getPageItems(int page, int& first, int& last, float& offset) = 0;
    virtual void doEventScrollStoped(eng::Node* node);
    virtual bool isHScrollbox() const = 0;
    virtual float getItemScrollPosition(int index) = 0;
    virtual void runActionFadeIn(float duration, float delay, bool evenIfHidden);
    virtual void runActionFadeOut(float duration, float delay);
    bool containsTouchLocation(eng::Touch* touch) override;
    using ZQLayer::runActionFadeIn;
    using ZQLayer::runActionFadeOut;

    // --- queries ----------------------------------------------------------------------------------------
    float getMinPosition() const;
    float getMaxPosition() const;
    float getPageFromPosition(float position) const;
    float getCurrentPage() const;
    float getPageCount() const { return m_pageCount; }
    const std::vector<eng::RefPtr<ZQScrollItem>>& getItems() const { return m_items; }
    ZQScrollItem* getItem(int index) const;
    int getItemCount() const { return static_cast<int>(m_items.size()); }
    float getContentWidth() const { return m_contentWidth; }
    float getContentHeight() const { return m_contentHeight; }
    const eng::Rect& getScrollRect() const { return m_scrollRect; }
    const eng::Rect& getTouchRect() const { return m_touchRect; }
    const eng::Point& getOrigin() const { return m_origin; }
    bool isPageMode() const { return m_pageMode; }
    void setPageMode(bool on) { m_pageMode = on; }
    bool isFirstPageShown() const { return m_firstPageShown; }

    // --- moving -----------------------------------------------------------------------------------------
    // The middle argument of showPage and the first of loadFirstPageOnce have no effect.
    void showPage(int page, bool unused, bool animated);
    void showPrevPage();
    void showNextPage();
    void showCurrPage(bool animated);
    void loadFirstPageOnce(bool unused, bool animated);
    // What a release does: page snap, fling, glide back or scroll stopped.
    void updateScrollPosition(float offset, int64_t durationMs);

    template <class C>
    void setOnScrollStoped(std::type_identity_t<C>* target, void (C::*member)(eng::Node*)) {
        m_stoppedTarget = target;
        m_onStopped.bind(member);
    }
    template <class C>
    void setOnPageChange(std::type_identity_t<C>* target, void (C::*member)(eng::Node*, int, int)) {
        m_pageTarget = target;
        m_onPage.bind(member);
    }

    // Both movable axes off until resumeScroll, which gives the class's axis back 0.1 s later.
    void pauseScroll();
    void resumeScroll();
    bool isScrollPaused() const { return m_paused; }

    static bool compareNodeByPositionX(eng::Node* a, eng::Node* b);
    static bool compareNodeByPositionY(eng::Node* a, eng::Node* b);

    void onEnter() override;

    void doEventTouchAble(eng::Node* node, void* data) override;
    bool doEventWillMoveTo(eng::Node* node, void* data) override;
    void doEventMoveEnded(eng::Node* node, void* data) override;

protected:
    // The scrolling coordinate of the layer's position, and a point with only it changed.
    float scrollPosition() const;
    eng::Point withScrollPosition(float value) const;
    float viewportLength() const;
    void onScrollActionEndCallback();
    void onResumeScrollTimer(float);
    eng::Point touchInParent(eng::Touch* touch) const;

    std::vector<eng::RefPtr<ZQScrollItem>> m_items;
    float m_contentWidth = 0, m_contentHeight = 0;
    float m_pageCount = 0;
    float m_currentPage = 0, m_previousPage = 0;
    eng::Rect m_scrollRect, m_touchRect;
    eng::Point m_origin;
    eng::Point m_lastTouch;
    bool m_pageMode = true;
    bool m_firstPageShown = false;
    bool m_paused = false;

private:
    eng::Ref* m_stoppedTarget = nullptr;
    StoppedSlot m_onStopped;
    eng::Ref* m_pageTarget = nullptr;
    PageSlot m_onPage;
};

class ZQHScrollLayer : public ZQScrollLayer {
public:
    static ZQHScrollLayer* create();
    bool init() override;
    bool isHScrollbox() const override { return true; }
    void getPageItems(int page, int& first, int& last, float& offset) override;
    float getItemScrollPosition(int index) override;

protected:
    ZQLayer* allocateSame() const override { return new ZQHScrollLayer(); }
};

class ZQVScrollLayer : public ZQScrollLayer {
public:
    static ZQVScrollLayer* create();
    bool init() override;
    bool isHScrollbox() const override { return false; }
    void getPageItems(int page, int& first, int& last, float& offset) override;
    float getItemScrollPosition(int index) override;

protected:
    ZQLayer* allocateSame() const override { return new ZQVScrollLayer(); }
};
