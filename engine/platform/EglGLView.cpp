/*
 * Opens an EGL display, makes a GLES2 context current on it and draws into an offscreen
 * framebuffer that can be read back. Setup needs its order: display, API binding, config, context,
 * pbuffer where one is needed, make current, then the GL objects. The display, context and surface
 * go into members as soon as they exist, so the destructor can release a view whose setup stopped
 * halfway. During a frame the framebuffer is bound, the renderer flushed and then GL itself
 * flushed. A resize replaces the framebuffer but keeps the context.
 */
#include "engine/platform/EglGLView.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2ext.h>

#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
constexpr const char* kTag = "EglGLView";

// Matches whole names in a space-separated list. "EGL_KHR_image" is not found in
// "EGL_KHR_image_base", because the character after the match is '_' and not a space or the end. A
// null list counts as empty.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t length = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length)
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) return true;
    return false;
}

EGLDisplay openDisplay() {
    // Without a display this asks for client extensions; EGL implementations that lack them return
    // null, which hasExtension takes as "not there", leading to the fallback below.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
        }
    }
    // Fall back to the default display with a pbuffer surface.
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
    return EGL_NO_DISPLAY;
}
}  // namespace

EglGLView* EglGLView::create(int width, int height) {
    auto* view = new EglGLView();
    if (!view->initWithSize(width, height)) {
        // The destructor releases whatever initWithSize had stored before it failed.
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool EglGLView::initWithSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        log(kTag, "view size %d x %d refused", width, height);
        return false;
    }
    EGLDisplay display = openDisplay();
    if (display == EGL_NO_DISPLAY) {
        log(kTag, "no EGL display");
        return false;
    }
    // Stored before the next step can fail, since the destructor returns at once when this member
    // is null.
    m_display = display;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        log(kTag, "eglBindAPI(GLES) failed");
        return false;
    }
    // Decides two things below: whether the config must support pbuffers, and whether a surface is
    // created at all.
    const bool surfaceless = hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    // A surface type of 0 asks for no particular surface support. Leaving the attribute out would
    // not do the same, as EGL then defaults to requiring window support.
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    surfaceless ? 0 : EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES2_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed with no match, so the count is tested as well.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
        log(kTag, "no EGL config for GLES2");
        return false;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        log(kTag, "eglCreateContext failed (0x%x)", eglGetError());
        return false;
    }
    m_context = context;
    EGLSurface surface = EGL_NO_SURFACE;
    if (!surfaceless) {
        // One pixel is enough: the surface only lets the context be made current, and drawing goes
        // to the framebuffer, which has the real size.
        const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, pbufferAttribs);
        if (surface == EGL_NO_SURFACE) {
            log(kTag, "eglCreatePbufferSurface failed (0x%x)", eglGetError());
            return false;
        }
        m_surface = surface;
    }
    if (!eglMakeCurrent(display, surface, surface, context)) {
        log(kTag, "eglMakeCurrent failed (0x%x)", eglGetError());
        return false;
    }
    // Runs once the new context is current and before this view creates its first GL objects.
    Renderer::contextCreated();
    if (!createFramebuffer(width, height)) return false;
    // Set only after the framebuffer exists, because readPixels uses the frame size as the area to
    // read.
    setFrameSize(static_cast<float>(width), static_cast<float>(height));
    return true;
}

EglGLView::~EglGLView() {
    if (!m_display) return;
    auto display = static_cast<EGLDisplay>(m_display);
    if (m_context) {
        // Another view's context may be current here, and GL names are only meaningful in their
        // own context, so this one is made current before its framebuffer is destroyed.
        eglMakeCurrent(display, static_cast<EGLSurface>(m_surface), static_cast<EGLSurface>(m_surface),
                       static_cast<EGLContext>(m_context));
        destroyFramebuffer();
        // EGL puts off destroying a context that is still current, so it is released first.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, static_cast<EGLContext>(m_context));
    }
    if (m_surface) eglDestroySurface(display, static_cast<EGLSurface>(m_surface));
    // The display stays initialised: EGL displays are shared per process and other views may use it.
    GLStateCache::invalidate();
    Renderer::getInstance()->invalidate();
}

// Needs this view's context to be current, and leaves the new framebuffer bound on success. An
// incomplete framebuffer is destroyed again before false is returned.
bool EglGLView::createFramebuffer(int width, int height) {
    glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    m_colorBuffer = Framebuffer::attachRenderbuffer(GL_RGBA8_OES, width, height, {GL_COLOR_ATTACHMENT0});
    m_depthStencil = Framebuffer::attachDepthStencil(width, height);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log(kTag, "offscreen framebuffer incomplete (0x%x)", status);
        destroyFramebuffer();
        return false;
    }
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    // New renderbuffer storage has undefined contents until it is cleared.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return true;
}

void EglGLView::destroyFramebuffer() { Framebuffer::destroy(m_fbo, {&m_depthStencil, &m_colorBuffer}); }

// A refused size changes nothing. If creating the new framebuffer fails, the old one is already
// gone and the frame size keeps its previous value.
bool EglGLView::resize(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    makeCurrent();
    destroyFramebuffer();
    if (!createFramebuffer(width, height)) return false;
    setFrameSize(static_cast<float>(width), static_cast<float>(height));
    return true;
}

void EglGLView::setDrawingEnabled(bool enabled) { Renderer::getInstance()->setDrawingEnabled(enabled); }

bool EglGLView::isDrawingEnabled() const { return Renderer::getInstance()->isDrawingEnabled(); }

bool EglGLView::isOpenGLReady() const { return m_context != nullptr && m_fbo != 0; }

void EglGLView::makeCurrent() {
    if (!m_context) return;
    // In surfaceless mode m_surface is null, which equals EGL_NO_SURFACE; the extension checked in
    // initWithSize permits that with a real context.
    eglMakeCurrent(static_cast<EGLDisplay>(m_display), static_cast<EGLSurface>(m_surface),
                   static_cast<EGLSurface>(m_surface), static_cast<EGLContext>(m_context));
}

void EglGLView::beginFrame() {
    // The offscreen framebuffer stands in for the window's.
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
}

void EglGLView::endFrame() { Renderer::getInstance()->flush(); }

void EglGLView::swapBuffers() {
    // Nothing to present: the picture stays in the framebuffer for readPixels, which waits for the
    // frame itself; a flush starts the work without waiting for it.
    glFlush();
}

Image* EglGLView::readPixels() const {
    if (!m_fbo) return nullptr;
    // Matches the framebuffer's size because initWithSize and resize set both from the same width
    // and height.
    const Size frame = getFrameSize();
    Framebuffer::Binding binding(m_fbo);
    // GL rows run bottom-up; images are top-down.
    return Framebuffer::readPixels(0, 0, static_cast<int>(frame.width), static_cast<int>(frame.height), true);
}

}  // namespace eng
