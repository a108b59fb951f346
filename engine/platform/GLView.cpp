/*
 * Works out how a design resolution maps onto a frame measured in pixels. A change of frame size
 * or of design size and policy leads to one recalculation of scale, design size and viewport, and
 * the visible area and both point conversions are derived from those results. Until a policy is
 * chosen, the viewport simply covers the frame.
 */
#include "engine/platform/GLView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace eng {

GLView* GLView::create() { return createAutoreleased<GLView>(); }

GLView::GLView() = default;
GLView::~GLView() = default;

bool GLView::init() {
    m_viewPort = Rect(0, 0, m_frameSize.width, m_frameSize.height);
    return true;
}

void GLView::setFrameSize(float width, float height) {
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(width > 0) || !(height > 0)) {
        log("GLView", "setFrameSize: %s %d", "refused size", static_cast<int>(width));
        return;
    }
    m_frameSize = Size(width, height);
    if (m_policy == ResolutionPolicy::UNKNOWN) {
        m_viewPort = Rect(0, 0, width, height);
        return;
    }
    updateDesignResolution();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (!(width > 0) || !(height > 0) || policy == ResolutionPolicy::UNKNOWN) {
        log("GLView", "setDesignResolutionSize: %s %d", "refused size or policy", static_cast<int>(policy));
        return;
    }
    // Kept apart from m_designSize, which the fixed policies overwrite: every recalculation starts
    // from the requested size, so rounding does not build up over repeated resizes.
    m_requestedDesignSize = Size(width, height);
    m_policy = policy;
    updateDesignResolution();
}

void GLView::updateDesignResolution() {
    const Size frame = m_frameSize;
    const Size design = m_requestedDesignSize;
    float sx = frame.width / design.width;
    float sy = frame.height / design.height;
    m_designSize = design;
    switch (m_policy) {
        case ResolutionPolicy::FIXED_HEIGHT:
            // The whole height is visible; the design width follows the screen, rounded up so the
            // visible area never falls short of the frame.
            sx = sy;
            // For a 1001 x 640 frame and a 480 x 320 design, the scale is 2 and the width becomes
            // ceil(500.5) = 501.
            m_designSize.width = std::ceil(frame.width / sx);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            sy = sx;
            m_designSize.height = std::ceil(frame.height / sy);
            break;
        case ResolutionPolicy::NO_BORDER:
            // The larger scale fills the frame and lets one axis overhang. A 960 x 640 frame with
            // a 480 x 360 design gives scale 2, a 720 pixel high viewport and a y origin of -40.
            sx = sy = std::max(sx, sy);
            break;
        case ResolutionPolicy::SHOW_ALL:
            sx = sy = std::min(sx, sy);
            break;
        case ResolutionPolicy::EXACT_FIT:
        case ResolutionPolicy::UNKNOWN:
            break;
    }
    m_scaleX = sx;
    m_scaleY = sy;
    const float vw = m_designSize.width * sx, vh = m_designSize.height * sy;
    m_viewPort = Rect((frame.width - vw) / 2, (frame.height - vh) / 2, vw, vh);
    if (m_policy == ResolutionPolicy::FIXED_HEIGHT || m_policy == ResolutionPolicy::FIXED_WIDTH) {
        // The rounded-up design size may overhang the frame by under a point: the viewport stays the
        // full frame, anchored at its lower left.
        m_viewPort = Rect(0, 0, frame.width, frame.height);
    }
}

Size GLView::getVisibleSize() const {
    if (m_policy == ResolutionPolicy::UNKNOWN) return m_frameSize;
    if (m_policy == ResolutionPolicy::NO_BORDER)
        return Size(m_frameSize.width / m_scaleX, m_frameSize.height / m_scaleY);
    return m_designSize;
}

// Only NO_BORDER crops the design area, equally on opposite sides. In the 480 x 360 example 320
// points of height are visible, so the origin is (0, 20).
Point GLView::getVisibleOrigin() const {
    if (m_policy == ResolutionPolicy::NO_BORDER) {
        const Size visible = getVisibleSize();
        return Point((m_designSize.width - visible.width) / 2, (m_designSize.height - visible.height) / 2);
    }
    return Point(0, 0);
}

// In that example the bottom left pixel (0, 640) flips to y 0, and (0 + 40) / 2 = 20 is the
// visible origin again.
Point GLView::convertPixelToDesign(Point pixel) const {
    // Flip to y-up pixels, then undo the viewport placement and the scale.
    const float yUp = m_frameSize.height - pixel.y;
    return Point((pixel.x - m_viewPort.origin.x) / m_scaleX, (yUp - m_viewPort.origin.y) / m_scaleY);
}

// The exact inverse of convertPixelToDesign, apart from float rounding: scale and viewport offset
// come first, the flip last.
Point GLView::convertDesignToPixel(Point design) const {
    const float yUp = design.y * m_scaleY + m_viewPort.origin.y;
    return Point(design.x * m_scaleX + m_viewPort.origin.x, m_frameSize.height - yUp);
}

}  // namespace eng
