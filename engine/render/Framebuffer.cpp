/*
 * Wraps the GL calls for binding a framebuffer for a scope, attaching renderbuffers and reading
 * pixels back. Binding and readPixels flush the renderer first, so that queued quads land in the
 * framebuffer bound at that moment. The attach and read functions act on whatever framebuffer is
 * bound, so the caller binds it beforehand.
 */
#include "engine/render/Framebuffer.h"

#include <GLES2/gl2ext.h>

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

namespace eng {

Framebuffer::Binding::Binding(GLuint framebuffer) {
    Renderer::getInstance()->flush();
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

Framebuffer::Binding::~Binding() { glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_previous)); }

GLuint Framebuffer::attachRenderbuffer(GLenum format, int width, int height,
                                       std::initializer_list<GLenum> attachments) {
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    for (GLenum attachment : attachments)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, name);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

GLuint Framebuffer::attachDepthStencil(int width, int height) {
    // OpenGL ES 2.0 has no combined depth-stencil attachment point, so the one packed buffer is
    // attached at both.
    return attachRenderbuffer(GL_DEPTH24_STENCIL8_OES, width, height,
                              {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT});
}

void Framebuffer::destroy(GLuint& framebuffer, std::initializer_list<GLuint*> renderbuffers) {
    for (GLuint* renderbuffer : renderbuffers) {
        if (*renderbuffer) glDeleteRenderbuffers(1, renderbuffer);
        *renderbuffer = 0;
    }
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    framebuffer = 0;
}

Image* Framebuffer::readPixels(int x, int y, int width, int height, bool flipped) {
    if (width <= 0 || height <= 0) return nullptr;
    Renderer::getInstance()->flush();
    Image* image = Image::create();
    if (!image || !image->initWithSize(width, height)) return nullptr;
    // Rows are written without padding; the setting stays in the context after the call.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image->getData());
    // GL delivers the bottom row first: for a height of 3, rows 0, 1, 2 become 2, 1, 0.
    if (flipped) image->flipVertical();
    image->setPremultipliedAlpha(true);
    return image;
}

}  // namespace eng
