/*
 * Opens an SDL window with an OpenGL ES 2.0 context and feeds its drawable size to the view base
 * class. The video subsystem, the window and the context are acquired in that order; a failed step
 * gives back the earlier ones, and the destructor releases them in reverse. Window events lead to
 * a fresh read of the drawable size, and only a changed size goes on to setFrameSize.
 */
#include "engine/platform/SdlGLView.h"

#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
constexpr const char* kTag = "SdlGLView";
}

SdlGLView* SdlGLView::create(const std::string& title, int width, int height, bool hidden) {
    auto* view = new SdlGLView();
    if (!view->initWithWindow(title, width, height, hidden)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool SdlGLView::initWithWindow(const std::string& title, int width, int height, bool hidden) {
    if (width <= 0 || height <= 0) {
        log(kTag, "window size %d x %d refused", width, height);
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log(kTag, "SDL video: %s", SDL_GetError());
        return false;
    }
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both calls.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // With high DPI allowed, the drawable can be larger than the window: 1024 x 768 at a display
    // scale of 2 gives 2048 x 1536 pixels. The frame size is therefore read back and not taken
    // from width and height.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!m_window) {
        log(kTag, "SDL_CreateWindow: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) {
        log(kTag, "no GLES2 context: %s", SDL_GetError());
        SDL_DestroyWindow(m_window);
        // The destructor takes a non-null window as proof that the video subsystem is still held,
        // so this must be cleared before the subsystem is given back here.
        m_window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GL_MakeCurrent(m_window, m_context);
    setVSync(true);
    Renderer::contextCreated();
    refreshFrameSize();
    return true;
}

SdlGLView::~SdlGLView() {
    if (m_context) {
        SDL_GL_DeleteContext(m_context);
        // The cached state and the renderer's GL objects described the context that has just gone;
        // a later context must not inherit them.
        GLStateCache::invalidate();
        Renderer::getInstance()->invalidate();
    }
    if (m_window) {
        SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool SdlGLView::isOpenGLReady() const { return m_context != nullptr; }

void SdlGLView::makeCurrent() {
    if (m_window && m_context) SDL_GL_MakeCurrent(m_window, m_context);
}

void SdlGLView::beginFrame() {
    // The window's own framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Quads still queued are drawn here, so this has to run before swapBuffers for them to appear in
// the frame shown.
void SdlGLView::endFrame() { Renderer::getInstance()->flush(); }

void SdlGLView::swapBuffers() {
    if (m_window) SDL_GL_SwapWindow(m_window);
}

void SdlGLView::refreshFrameSize() {
    if (!m_window) return;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    // A drawable without area leaves the last usable frame size in place.
    if (width <= 0 || height <= 0) return;
    const Size size(static_cast<float>(width), static_cast<float>(height));
    // One resize can send both SIZE_CHANGED and RESIZED; the comparison keeps the second from
    // applying the same size again.
    if (size != getFrameSize()) setFrameSize(size.width, size.height);
}

bool SdlGLView::handleWindowEvent(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT || !m_window || event.window.windowID != SDL_GetWindowID(m_window))
        return false;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            refreshFrameSize();
            return true;
        default:
            return false;
    }
}

void SdlGLView::setTitle(const std::string& title) {
    if (m_window) SDL_SetWindowTitle(m_window, title.c_str());
}

// The swap interval belongs to the current context, which is why initWithWindow makes its context
// current first.
void SdlGLView::setVSync(bool enabled) { SDL_GL_SetSwapInterval(enabled ? 1 : 0); }

}  // namespace eng
