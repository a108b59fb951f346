#include "engine/platform/EglGLView.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2ext.h>

#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"

namespace eng {

namespace {
constexpr const char* kTag = "EglGLView";

bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t length = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length)
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) return true;
    return false;
}

EGLDisplay openDisplay() {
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
    m_display = display;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        log(kTag, "eglBindAPI(GLES) failed");
        return false;
    }
    const bool surfaceless = hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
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
    Renderer::contextCreated();
    if (!createFramebuffer(width, height)) return false;
    setFrameSize(static_cast<float>(width), static_cast<float>(height));
    SceneRenderer::install();
    return true;
}

EglGLView::~EglGLView() {
    if (!m_display) return;
    auto display = static_cast<EGLDisplay>(m_display);
    if (m_context) {
        eglMakeCurrent(display, static_cast<EGLSurface>(m_surface), static_cast<EGLSurface>(m_surface),
                       static_cast<EGLContext>(m_context));
        destroyFramebuffer();
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, static_cast<EGLContext>(m_context));
    }
    if (m_surface) eglDestroySurface(display, static_cast<EGLSurface>(m_surface));
    // The display stays initialised: EGL displays are shared per process and other views may use it.
    GLStateCache::invalidate();
    Renderer::getInstance()->invalidate();
}

bool EglGLView::createFramebuffer(int width, int height) {
    glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glGenRenderbuffers(1, &m_colorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colorBuffer);
    glGenRenderbuffers(1, &m_depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthStencil);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log(kTag, "offscreen framebuffer incomplete (0x%x)", status);
        destroyFramebuffer();
        return false;
    }
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return true;
}

void EglGLView::destroyFramebuffer() {
    if (m_depthStencil) glDeleteRenderbuffers(1, &m_depthStencil);
    if (m_colorBuffer) glDeleteRenderbuffers(1, &m_colorBuffer);
    if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
    m_depthStencil = m_colorBuffer = m_fbo = 0;
}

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
    const Size frame = getFrameSize();
    const int width = static_cast<int>(frame.width), height = static_cast<int>(frame.height);
    Renderer::getInstance()->flush();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    Image* image = Image::create();
    if (!image || !image->initWithSize(width, height)) return nullptr;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image->getData());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // GL rows run bottom-up; images are top-down.
    image->flipVertical();
    image->setPremultipliedAlpha(true);
    return image;
}

}  // namespace eng
