#pragma once
// The headless view: EGL on Mesa (the surfaceless platform, or a pbuffer when that is missing) with a
// GLES2 context, drawing into an offscreen framebuffer of the frame size. Real pixels, no display.
// readPixels gives what the last frame drew.
#include <GLES2/gl2.h>

#include "engine/platform/GLView.h"

namespace eng {

class Image;

class EglGLView : public GLView {
public:
    // width x height pixels; null (and a log line) when no EGL display or GLES2 context is available.
    static EglGLView* create(int width, int height);
    ~EglGLView() override;

    bool initWithSize(int width, int height);

    bool isOpenGLReady() const override;
    void makeCurrent() override;
    void beginFrame() override;
    void endFrame() override;
    void swapBuffers() override;

    // Re-creates the offscreen framebuffer at a new size and re-applies the design resolution.
    bool resize(int width, int height);
    // The offscreen framebuffer (bind it to draw to the "screen").
    GLuint getFramebuffer() const { return m_fbo; }
    // The whole frame as a new image (autoreleased), rows top-down.
    Image* readPixels() const;

    // Frames nobody captures can be skipped: while off, nothing reaches GL (the scene is still
    // visited). Forwards to Renderer::setDrawingEnabled.
    void setDrawingEnabled(bool enabled);
    bool isDrawingEnabled() const;

private:
    bool createFramebuffer(int width, int height);
    void destroyFramebuffer();

    void* m_display = nullptr;  // EGLDisplay
    void* m_context = nullptr;  // EGLContext
    void* m_surface = nullptr;  // EGLSurface (pbuffer) or null when surfaceless
    GLuint m_fbo = 0;
    GLuint m_colorBuffer = 0;
    GLuint m_depthStencil = 0;
};

}  // namespace eng
