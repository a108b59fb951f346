#pragma once
// The view base class: frame size in screen pixels and the design resolution mapped onto it.
//
// The game uses the fixed-height policy (3): the whole design height is always visible, the visible
// width follows the screen's aspect ratio. The base class draws nothing and has no GL: the SDL window
// and the headless EGL view derive from it and fill in the GL hooks. A plain GLView is a valid view
// for runs that never draw (unit tests, benchmarks).
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

enum class ResolutionPolicy {
    EXACT_FIT = 0,     // stretch the design size over the frame (scaleX ≠ scaleY)
    NO_BORDER = 1,     // fill the frame, crop the longer side
    SHOW_ALL = 2,      // the whole design size, letterboxed
    FIXED_HEIGHT = 3,  // scale = frame height ÷ design height; design width follows the frame
    FIXED_WIDTH = 4,   // scale = frame width ÷ design width; design height follows the frame
    UNKNOWN = 5,
};

class GLView : public Ref {
public:
    // A view without GL of 1024 × 768 pixels (the design resolution unset until asked).
    static GLView* create();
    GLView();
    ~GLView() override;
    virtual bool init();

    // Pixels. Re-applies the design resolution when one is set.
    virtual void setFrameSize(float width, float height);
    Size getFrameSize() const { return m_frameSize; }

    // Sizes must be positive; anything else is refused with a log line.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The requested design size, or the adjusted one (fixed height: the width follows the frame).
    Size getDesignResolutionSize() const { return m_designSize; }
    ResolutionPolicy getResolutionPolicy() const { return m_policy; }

    // Design points of the frame that are on screen, and where they start.
    Size getVisibleSize() const;
    Point getVisibleOrigin() const;

    // Screen pixels per design point.
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // Pixels, origin at the lower left of the frame.
    Rect getViewPortRect() const { return m_viewPort; }

    // A pixel position (origin top left, y down) to design points (origin lower left, y up).
    Point convertPixelToDesign(Point pixel) const;
    // The reverse: design points to pixels, y down.
    Point convertDesignToPixel(Point design) const;

    // GL hooks; the base class has no GL and does nothing.
    virtual bool isOpenGLReady() const { return false; }
    virtual void makeCurrent() {}
    virtual void beginFrame() {}
    virtual void endFrame() {}
    virtual void swapBuffers() {}

protected:
    void updateDesignResolution();

    Size m_frameSize{1024, 768};
    Size m_requestedDesignSize;
    Size m_designSize;
    ResolutionPolicy m_policy = ResolutionPolicy::UNKNOWN;
    float m_scaleX = 1, m_scaleY = 1;
    Rect m_viewPort;
};

}  // namespace eng
