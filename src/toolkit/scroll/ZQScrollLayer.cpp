/*
 * Scrolls by moving the layer itself inside its parent while the viewport rectangle stays fixed in
 * the parent's space. initWithSubNodes measures the children into items and fixes the origin,
 * content length and page count that the range and page methods depend on, so it has to run before
 * them. A touch stops any running action, its moves are damped beyond the range, and its release
 * goes to updateScrollPosition, which snaps to a page, glides, or bounces back. Entering the scene
 * shows the first page once.
 */
#include "src/toolkit/scroll/ZQScrollLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/action/EaseActions.h"
#include "engine/action/InstantActions.h"
#include "engine/action/IntervalActions.h"
#include "engine/input/Touch.h"
#include "src/toolkit/base/ZQTouchEvent.h"

// Width and height are the item's share of the scroll length in the parent's scale, not the
// content's own size. The item is autoreleased, so a caller has to retain it to keep it.
ZQScrollItem* ZQScrollItem::create(ZQBase* content, float width, float height) {
    auto* item = new ZQScrollItem();
    item->m_content = content;
    item->m_width = width;
    item->m_height = height;
    item->autorelease();
    return item;
}

// ===== Set-up ==========================================================================================

bool ZQScrollLayer::init() {
    if (!ZQLayer::init()) return false;
    // Set after the base init, so nothing the base assigns there can override these defaults.
    moveAble = true;
    clickAble = false;
    moveEffect = false;
    swallowTouches = true;
    return true;
}

bool ZQHScrollLayer::init() {
    if (!ZQScrollLayer::init()) return false;
    // Only the scrolling axis is movable; onResumeScrollTimer restores the same choice after a
    // pause.
    moveAbleX = true;
    moveAbleY = false;
    return true;
}

bool ZQVScrollLayer::init() {
    if (!ZQScrollLayer::init()) return false;
    moveAbleX = false;
    moveAbleY = true;
    return true;
}

ZQHScrollLayer* ZQHScrollLayer::create() {
    auto* layer = new ZQHScrollLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

ZQVScrollLayer* ZQVScrollLayer::create() {
    auto* layer = new ZQVScrollLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Both comparisons are strict, as std::sort requires; less-or-equal would break it for children at
// equal positions.
bool ZQScrollLayer::compareNodeByPositionX(eng::Node* a, eng::Node* b) { return a->getPositionX() < b->getPositionX(); }
bool ZQScrollLayer::compareNodeByPositionY(eng::Node* a, eng::Node* b) { return a->getPositionY() < b->getPositionY(); }

// Takes the layer's present position as the unscrolled origin, so it should be called with the
// layer at rest. Afterwards an item's index, its child's tag and the order along the scroll axis
// agree. It also clears m_firstPageShown; on a layer that has already entered, the first page then
// waits for the next onEnter or a direct loadFirstPageOnce.
void ZQScrollLayer::initWithSubNodes(bool clip) {
    const bool horizontal = isHScrollbox();
    // The bounding box is in the parent's space and already scaled, whereas the children's boxes
    // are in the layer's own space; hence the factors sx and sy below.
    m_scrollRect = getBoundingBox();
    if (clip) setClipArea(m_scrollRect, true);
    m_touchRect = m_scrollRect;
    setCustomizeTouchRect(m_touchRect, true);
    m_items.clear();

    // A copy, so sorting leaves the layer's own child order untouched.
    std::vector<eng::Node*> children = getChildren();
    if (horizontal) {
        std::sort(children.begin(), children.end(), compareNodeByPositionX);
    } else {
        std::sort(children.begin(), children.end(), compareNodeByPositionY);
        // Y grows upward, so reversing the ascending order puts the topmost child first.
        std::reverse(children.begin(), children.end());
    }

    const eng::Size size = getContentSize();
    const float sx = getScaleX(), sy = getScaleY();
    float right = 0, bottom = 99999;
    const size_t n = children.size();
    for (size_t i = 0; i < n; ++i) {
        const eng::Rect b = children[i]->getBoundingBox();
        float width = 0, height = 0;
        if (horizontal) {
            float start = 0;
            if (i > 0) {
                const eng::Rect p = children[i - 1]->getBoundingBox();
                // Gaps between neighbours are split halfway, and the first item starts at 0.
                // Children at 10..50 and 70..110 with scale 1 give widths 60 and 50, which add up
                // to the content width 110; getPageItems relies on such running sums.
                start = p.getMaxX() + (b.getMinX() - p.getMaxX()) * 0.5f;
            }
            float end = b.getMaxX();
            if (i + 1 < n) end = b.getMaxX() + (children[i + 1]->getBoundingBox().getMinX() - b.getMaxX()) * 0.5f;
            width = (end - start) * sx;
            height = size.height * sy;
            right = std::max(right, b.getMaxX());
        } else {
            float start = size.height;
            if (i > 0) {
                const eng::Rect p = children[i - 1]->getBoundingBox();
                start = p.getMinY() + (p.getMinY() - b.getMaxY()) * 0.5f;
            }
            float end = b.getMinY();
            if (i + 1 < n) end = b.getMinY() + (b.getMinY() - children[i + 1]->getBoundingBox().getMaxY()) * 0.5f;
            height = (start - end) * sy;
            width = size.width * sx;
            bottom = std::min(bottom, b.getMinY());
        }
        m_items.emplace_back(ZQScrollItem::create(convertToZQBase(children[i]), width, height));
        children[i]->setTag(static_cast<int>(i));
    }

    float ratio = 0;
    if (horizontal) {
        m_contentWidth = right * sx;
        m_contentHeight = m_scrollRect.size.height;
        m_origin.x = getPositionX();
        if (m_scrollRect.size.width > 0) ratio = m_contentWidth / m_scrollRect.size.width;
    } else {
        m_contentWidth = m_scrollRect.size.width;
        // No children: no content below the viewport's top, not a height of −99999.
        m_contentHeight = n > 0 ? m_scrollRect.size.height - bottom * sy : 0;
        m_origin.y = getPositionY();
        if (m_scrollRect.size.height > 0) ratio = m_contentHeight / m_scrollRect.size.height;
    }
    // Written as a negated test so that NaN is caught too.
    if (!(ratio > 0) || !std::isfinite(ratio)) ratio = 0;
    const float whole = std::floor(ratio);
    // A remainder of no more than 0.05 page earns no page of its own: 2.04 gives 2 pages, 2.5
    // gives 3.
    m_pageCount = whole + (ratio - whole > 0.05f ? 1.f : 0.f);

    m_currentPage = m_previousPage = 0;
    m_firstPageShown = false;
}

ZQScrollItem* ZQScrollLayer::getItem(int index) const {
    if (index < 0 || index >= getItemCount()) return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

// ===== Range and pages =================================================================================

float ZQScrollLayer::scrollPosition() const { return isHScrollbox() ? getPositionX() : getPositionY(); }

// Replaces only the coordinate on the scroll axis, so moves built from it leave the other one as
// it is.
eng::Point ZQScrollLayer::withScrollPosition(float value) const {
    eng::Point p = getPosition();
    (isHScrollbox() ? p.x : p.y) = value;
    return p;
}

float ZQScrollLayer::viewportLength() const {
    return isHScrollbox() ? m_scrollRect.size.width : m_scrollRect.size.height;
}

// Horizontal content extends to the right and is revealed by moving left, so the origin is the
// upper limit. Vertical content extends downward and is revealed by moving up: origin 0, content
// 500 and viewport 200 give 300. Content shorter than the viewport leaves the range a single
// point.
float ZQScrollLayer::getMaxPosition() const {
    if (isHScrollbox()) return m_origin.x;
    return std::max(m_origin.y, m_origin.y + (m_contentHeight - m_scrollRect.size.height));
}

float ZQScrollLayer::getMinPosition() const {
    // Origin 0, content 500 and viewport 200 give -300, the place where the right edge of the
    // content meets that of the viewport.
    if (isHScrollbox()) return std::min(m_origin.x, m_origin.x - (m_contentWidth - m_scrollRect.size.width));
    return m_origin.y;
}

float ZQScrollLayer::getPageFromPosition(float position) const {
    const float length = viewportLength();
    if (length <= 0) return 0;
    // The result is fractional: with origin 0 and a width of 200, position -300 is page 1.5.
    // Dragging past the start gives a negative value.
    const float page = isHScrollbox() ? (m_origin.x - position) / length : (position - m_origin.y) / length;
    if (page >= m_pageCount) return m_pageCount - 1;
    return page;
}

float ZQScrollLayer::getCurrentPage() const {
    // In page mode this is the page last chosen by showPage, whatever the position during a drag
    // or animation; otherwise it follows the position.
    return m_pageMode ? m_currentPage : getPageFromPosition(scrollPosition());
}

// Chooses as first the item with more than half its length past the page's start. With pages of
// 200 and items of 150, page 1 starts at item 1, because 300 - 200 exceeds 75, and ends at item 2,
// where the sum 450 passes 399. If no item qualifies, first stays -1 and offset is not written.
void ZQHScrollLayer::getPageItems(int page, int& first, int& last, float& offset) {
    const float length = m_scrollRect.size.width;
    first = -1;
    float total = 0;
    for (int i = 0; i < getItemCount(); ++i) {
        const float l = m_items[static_cast<size_t>(i)]->getWidth();
        total += l;
        if (first == -1 && total - static_cast<float>(page) * length > l * 0.5f) {
            first = i;
            offset = (total - l) - m_origin.x;
        }
        // The one unit of slack absorbs rounding in the summed lengths.
        if (total >= static_cast<float>(page + 1) * length - 1) {
            last = i;
            return;
        }
    }
    last = getItemCount() - 1;
}

// Selects items as the horizontal version does, but adds the preceding length to the origin, since
// later items are reached by moving the layer up.
void ZQVScrollLayer::getPageItems(int page, int& first, int& last, float& offset) {
    const float length = m_scrollRect.size.height;
    first = -1;
    float total = 0;
    for (int i = 0; i < getItemCount(); ++i) {
        const float l = m_items[static_cast<size_t>(i)]->getHeight();
        total += l;
        if (first == -1 && total - static_cast<float>(page) * length > l * 0.5f) {
            first = i;
            offset = m_origin.y + (total - l);
        }
        if (total >= static_cast<float>(page + 1) * length - 1) {
            last = i;
            return;
        }
    }
    last = getItemCount() - 1;
}

float ZQHScrollLayer::getItemScrollPosition(int index) {
    float sum = 0;
    for (int i = 0; i <= index && i < getItemCount(); ++i) sum += m_items[static_cast<size_t>(i)]->getWidth();
    return -std::max(sum, getMinPosition());
}

float ZQVScrollLayer::getItemScrollPosition(int index) {
    float sum = 0;
    for (int i = 0; i <= index && i < getItemCount(); ++i) sum += m_items[static_cast<size_t>(i)]->getHeight();
    return std::min(sum, getMaxPosition());
}

// ===== Showing pages ===================================================================================

void ZQScrollLayer::showPage(int page, bool, bool animated) {
    if (page >= static_cast<int>(m_pageCount)) page = static_cast<int>(m_pageCount) - 1;
    if (page < 0) page = 0;
    int first = -1, last = -1;
    float offset = 0;
    getPageItems(page, first, last, offset);
    m_firstPageShown = true;
    // An item of 1000 with pages of 200 is first on pages 0 to 2, but on page 3 only 400 of it
    // remain, less than half, so nothing is chosen.
    if (first == -1) {
        // Nothing starts on this page (no items, or one item longer than a page covers it): stay.
        doEventScrollStoped(this);
        return;
    }
    m_currentPage = static_cast<float>(page);
    // The horizontal offset is the item's start minus the origin; negating it gives origin minus
    // start, the position that brings the item to the left edge.
    const float target = isHScrollbox() ? -offset : offset;
    if (animated) {
        runAction(eng::Sequence::create(
            eng::EaseBounce::create(eng::MoveTo::create(0.3f, withScrollPosition(target))),
            eng::CallFunc::create(this, &ZQScrollLayer::onScrollActionEndCallback)));
    } else {
        setPosition(withScrollPosition(target));
        doEventScrollStoped(this);
    }
    if (m_currentPage != m_previousPage && m_pageTarget)
        m_onPage.call(m_pageTarget, this, static_cast<int>(m_currentPage), static_cast<int>(m_previousPage));
    // Updated after the callback, which needs the old page as its last argument.
    m_previousPage = m_currentPage;
}

// Going past either end is clamped in showPage, so it snaps back to the same page and raises no
// page event.
void ZQScrollLayer::showPrevPage() { showPage(static_cast<int>(m_currentPage) - 1, true, true); }
void ZQScrollLayer::showNextPage() { showPage(static_cast<int>(m_currentPage) + 1, true, true); }
void ZQScrollLayer::showCurrPage(bool animated) { showPage(static_cast<int>(m_currentPage), true, animated); }

void ZQScrollLayer::loadFirstPageOnce(bool unused, bool animated) {
    // Any earlier showPage sets the flag, so a page selected before the layer enters is kept.
    if (!m_firstPageShown) showPage(static_cast<int>(m_currentPage), unused, animated);
}

void ZQScrollLayer::onScrollActionEndCallback() { doEventScrollStoped(this); }

void ZQScrollLayer::doEventScrollStoped(eng::Node* node) {
    if (m_stoppedTarget) m_onStopped.call(m_stoppedTarget, node);
}

// ===== Releasing =======================================================================================

void ZQScrollLayer::updateScrollPosition(float offset, int64_t durationMs) {
    const bool horizontal = isHScrollbox();
    if (m_pageMode) {
        if (offset < -kPageSwipe) {
            // Dragging left has a negative offset and leads to the next page, while vertically the
            // next page is reached by dragging up, a positive offset. Shorter drags return to the
            // current page.
            horizontal ? showNextPage() : showPrevPage();
        } else if (offset > kPageSwipe) {
            horizontal ? showPrevPage() : showNextPage();
        } else {
            showCurrPage(true);
        }
        return;
    }
    const float p = scrollPosition();
    const float lo = getMinPosition(), hi = getMaxPosition();
    auto moveTo = [this](float duration, float value) {
        return eng::MoveTo::create(duration, withScrollPosition(value));
    };
    eng::CallFunc* done = eng::CallFunc::create(this, &ZQScrollLayer::onScrollActionEndCallback);
    if (durationMs < kFlingMaxMs && std::fabs(offset) > kFlingMinOffset) {
        // A release at 0 ms counts as the quickest measurable one.
        const int64_t k = durationMs > 0 ? 200 / durationMs : 2;
        const float target = p + static_cast<float>(k) * offset;
        if (target < lo) {
            // A glide that would leave the range runs past the edge by kOvershoot and then settles
            // on the edge, instead of travelling to the computed target.
            runAction(eng::Sequence::create(eng::EaseSineIn::create(moveTo(0.1f, lo - kOvershoot)),
                                            eng::EaseSineOut::create(moveTo(0.3f, lo)), done));
        } else if (target > hi) {
            runAction(eng::Sequence::create(eng::EaseSineIn::create(moveTo(0.1f, hi + kOvershoot)),
                                            eng::EaseSineOut::create(moveTo(0.3f, hi)), done));
        } else {
            runAction(eng::Sequence::create(eng::EaseSineOut::create(moveTo(0.3f, target)), done));
        }
        return;
    }
    // A slow release outside the range has no glide to correct it, so it is bounced to the nearer
    // limit.
    if (p < lo || p > hi) {
        runAction(eng::Sequence::create(eng::EaseBounce::create(moveTo(0.2f, p < lo ? lo : hi)), done));
        return;
    }
    // Nothing is left to animate, so the stopped event is raised directly; otherwise listeners
    // would wait for one that never comes.
    doEventScrollStoped(this);
}

// ===== Touches =========================================================================================

eng::Point ZQScrollLayer::touchInParent(eng::Touch* touch) const {
    // The parent's space is used because the layer's own space moves with the scroll, which would
    // distort differences between successive touches.
    const eng::Node* parent = getParent();
    return parent ? parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
}

bool ZQScrollLayer::containsTouchLocation(eng::Touch* touch) {
    // The viewport rectangle lies in the parent's space: it stays put while the layer scrolls.
    if (isCustomizeTouchRectEnabled() && isCustomizeTouchRectInNodeSpace())
        return getCustomizeTouchRect().containsPoint(touchInParent(touch));
    return ZQLayer::containsTouchLocation(touch);
}

void ZQScrollLayer::doEventTouchAble(eng::Node* node, void* data) {
    ZQLayer::doEventTouchAble(node, data);
    // A running glide or page snap stops where it is, and its scroll stopped is dropped with it.
    stopAllActions();
    // Seeds the first difference taken in doEventWillMoveTo; a stale point here would make the
    // first damped step jump.
    if (data) m_lastTouch = touchInParent(static_cast<eng::Touch*>(data));
}

// Inside the range the event passes through unchanged. Outside it, the proposed coordinate on the
// scroll axis is replaced before the base handler sees the event.
bool ZQScrollLayer::doEventWillMoveTo(eng::Node* node, void* data) {
    auto* event = static_cast<ZQTouchEvent*>(data);
    if (event && event->touch) {
        const eng::Point now = touchInParent(event->touch);
        const eng::Point d = now - m_lastTouch;
        // Updated on every move, also inside the range, so the step covers just the movement since
        // the previous event.
        m_lastTouch = now;
        const float p = scrollPosition();
        const float lo = getMinPosition(), hi = getMaxPosition();
        if (p < lo || p > hi) {
            const float edge = p < lo ? lo : hi;
            const bool horizontal = isHScrollbox();
            const float step = horizontal ? d.x : d.y;
            // The step shrinks as the distance past the edge grows: once that distance equals
            // kOvershoot, a finger step of 10 moves the layer by 5.
            const float resisted = p + step * kOvershoot / (std::fabs(p - edge) + kOvershoot);
            (horizontal ? event->x : event->y) = resisted;
        }
    }
    return ZQLayer::doEventWillMoveTo(node, data);
}

void ZQScrollLayer::doEventMoveEnded(eng::Node* node, void* data) {
    ZQLayer::doEventMoveEnded(node, data);
    auto* event = static_cast<ZQTouchEvent*>(data);
    // A release while disabled or paused starts no glide or snap, so the layer stays where the
    // drag left it.
    if (!event || !enabled || m_paused) return;
    updateScrollPosition(isHScrollbox() ? event->worldOffsetX : event->worldOffsetY, event->duration);
}

// ===== Pause, fades, entering ==========================================================================

void ZQScrollLayer::pauseScroll() {
    // Blocks both axes and the handling of releases, but does not stop an action that is already
    // running.
    m_paused = true;
    moveAbleX = moveAbleY = false;
}

// Scrolling returns through a timer 0.1 seconds later, not within this call.
void ZQScrollLayer::resumeScroll() { scheduleOnce(&ZQScrollLayer::onResumeScrollTimer, 0.1f); }

void ZQScrollLayer::onResumeScrollTimer(float) {
    m_paused = false;
    (isHScrollbox() ? moveAbleX : moveAbleY) = true;
}

void ZQScrollLayer::runActionFadeIn(float duration, float delay, bool evenIfHidden) {
    ZQLayer::runActionFadeIn(duration, delay, evenIfHidden, 1, false);
}

void ZQScrollLayer::runActionFadeOut(float duration, float delay) {
    ZQLayer::runActionFadeOut(duration, delay, false, 1, false);
}

void ZQScrollLayer::onEnter() {
    ZQLayer::onEnter();
    // Placed without animation, and only the first time, so entering again keeps the scroll
    // position.
    loadFirstPageOnce(true, false);
}
