/*
 * Wraps a framebuffer around a texture so that nodes can be drawn into it, then shows that texture
 * through an internal sprite. A drawing pass runs from begin() to end(): begin() flushes pending
 * quads, saves the GL and matrix state in the object and redirects output; end() flushes into the
 * picture and puts the state back. Passes nest through s_current and each object's saved outer
 * pointer, so they must end in the reverse order of their beginning.
 */
#include "engine/scene/RenderTexture.h"

#include "engine/base/Log.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
constexpr const char* kTag = "RenderTexture";
// Head of a chain linked by m_saved.outer. If A begins and then B, this is B and B's outer is A;
// B's end() makes it A again.
RenderTexture* s_current = nullptr;
}  // namespace

RenderTexture* RenderTexture::current() { return s_current; }

RenderTexture* RenderTexture::create(float width, float height, bool depthStencil) {
    auto* texture = new RenderTexture();
    if (!texture->initWithSize(width, height, depthStencil)) {
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

// Ending an open pass here also takes the object off the s_current chain, which would otherwise
// keep a pointer to freed memory.
RenderTexture::~RenderTexture() {
    if (m_begun) {
        log(kTag, "destroyed while begun; ending it");
        end();
    }
    destroyGL();
}

void RenderTexture::destroyGL() { Framebuffer::destroy(m_fbo, {&m_depthStencil}); }

bool RenderTexture::initWithSize(float width, float height, bool depthStencil) {
    if (!Node::init()) return false;
    // The cast drops the fraction before the check: 100.7 becomes 100, while 0.9 becomes 0 and is
    // refused.
    const int pw = static_cast<int>(width), ph = static_cast<int>(height);
    if (pw < 1 || ph < 1) {
        log(kTag, "size %.1f x %.1f is under one pixel", static_cast<double>(width), static_cast<double>(height));
        return false;
    }
    Texture2D* texture = Texture2D::createWithData(nullptr, pw, ph, true);
    if (!texture) return false;
    m_texture = texture;
    m_width = pw;
    m_height = ph;

    glGenFramebuffers(1, &m_fbo);
    GLenum status = 0;
    {
        // The inner block limits the binding's lifetime, so it is over before destroyGL() may
        // delete this framebuffer below.
        Framebuffer::Binding binding(m_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
        if (depthStencil) m_depthStencil = Framebuffer::attachDepthStencil(pw, ph);
        status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status == GL_FRAMEBUFFER_COMPLETE) {
            // New texture memory is undefined: start transparent.
            GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
            // glClear obeys the scissor test, so a clip rectangle left on would keep part of the
            // new texture undefined.
            glDisable(GL_SCISSOR_TEST);
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT | (depthStencil ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
            if (scissor) glEnable(GL_SCISSOR_TEST);
        }
    }
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log(kTag, "framebuffer incomplete (0x%x)", status);
        destroyGL();
        return false;
    }

    Sprite* sprite = Sprite::createWithTexture(texture);
    if (!sprite) return false;
    // GL rows run bottom-up, the sprite maps t = 0 to its top: flip so the picture shows upright.
    sprite->setFlipY(true);
    m_sprite = sprite;
    m_seenVersion = texture->getVersion();
    return true;
}

// m_begun is set last and stays false when there is no framebuffer, which is why callers test it
// after begin(). A second begin() must not get through, because it would overwrite m_saved with
// this picture's own state and end() could no longer return to the outer target.
void RenderTexture::begin() {
    if (m_begun) {
        log(kTag, "begin() while already begun ignored");
        return;
    }
    if (!m_fbo) return;
    Renderer* renderer = Renderer::getInstance();
    // Quads queued so far belong to the outer target and must be drawn before the framebuffer,
    // viewport and projection change.
    renderer->flush();
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_saved.framebuffer);
    glGetIntegerv(GL_VIEWPORT, m_saved.viewport);
    m_saved.scissorEnabled = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    glGetIntegerv(GL_SCISSOR_BOX, m_saved.scissorBox);
    // The screen's clip rectangles mean nothing in this picture's pixels.
    m_savedScissor = ScissorStack::suspend();
    glDisable(GL_SCISSOR_TEST);

    renderer->pushProjection();
    renderer->setProjection(Renderer::orthoFor(static_cast<float>(m_width), static_cast<float>(m_height)));
    // Nodes visited now draw with their own transform from this picture's origin.
    MatrixStack::modelView().push();
    MatrixStack::modelView().loadIdentity();

    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glViewport(0, 0, m_width, m_height);
    m_saved.outer = s_current;
    s_current = this;
    m_begun = true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    if (m_begun) clear(r, g, b, a);
}

// Undoes begin(). The matrix pops assume that whatever was pushed during the pass has been popped
// again.
void RenderTexture::end() {
    if (!m_begun) {
        log(kTag, "end() without begin() ignored");
        return;
    }
    Renderer* renderer = Renderer::getInstance();
    // Draws the queued quads while this framebuffer and its projection are still in force; after
    // the rebinding they would land in the outer target.
    renderer->flush();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_saved.framebuffer));
    glViewport(m_saved.viewport[0], m_saved.viewport[1], m_saved.viewport[2], m_saved.viewport[3]);
    MatrixStack::modelView().pop();
    renderer->popProjection();
    ScissorStack::resume(std::move(m_savedScissor));
    m_savedScissor = {};
    // Runs after the scissor stack resumes, so the GL state saved by begin() has the last word.
    // The box is put back only if the test was on.
    if (m_saved.scissorEnabled) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(m_saved.scissorBox[0], m_saved.scissorBox[1], m_saved.scissorBox[2], m_saved.scissorBox[3]);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    s_current = m_saved.outer;
    m_begun = false;
}

// Outside a pass it opens one, calls itself and closes it. The recursion is one level deep,
// because m_begun is then true.
void RenderTexture::clear(float r, float g, float b, float a) {
    if (!m_begun) {
        begin();
        if (!m_begun) return;
        clear(r, g, b, a);
        end();
        return;
    }
    // Quads queued before the clear have to be drawn first, or they would appear on top of the
    // cleared picture.
    Renderer::getInstance()->flush();
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | (m_depthStencil ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
}

// Needs no begin(): the framebuffer is bound just for the read. Gives null if there is no
// framebuffer.
Image* RenderTexture::createImage(bool flipped) {
    if (!m_fbo) return nullptr;
    Framebuffer::Binding binding(m_fbo);
    return Framebuffer::readPixels(0, 0, m_width, m_height, flipped);
}

bool RenderTexture::saveToFile(const std::string& path, bool toRGB) {
    Image* image = createImage(true);
    if (!image) return false;
    // Changes only the image just read back; the texture keeps its premultiplied pixels.
    image->unpremultiplyAlpha();
    return image->saveToFile(path, toRGB);
}

void RenderTexture::textureChanged() {
    // Nothing is kept beside the texture, so the new pixels are already what the picture shows. Quads
    // queued before the change must not be drawn after it, and the framebuffer attachment is renewed
    // in case the driver replaced the storage.
    Renderer::getInstance()->flush();
    if (m_fbo && m_texture) {
        Framebuffer::Binding binding(m_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture->getName(), 0);
        m_seenVersion = m_texture->getVersion();
    }
}

void RenderTexture::draw() {
    if (m_begun) return;  // drawing a picture into itself is undefined in GL
    if (m_sprite) m_sprite->visit();
}

}  // namespace eng
