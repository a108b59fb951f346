/*
 * Creates GL textures from decoded images or raw RGBA pixels, updates them in place and uploads
 * them again after a context loss. The init methods check the size, drop any earlier GL name and
 * end in createGLTexture(), which the reupload methods also use, so each fresh name gets the
 * stored filter and wrap parameters. Binding and deleting go through GLStateCache, which keeps its
 * record in step with GL. Successful uploads and updates bump the version.
 */
#include "engine/render/Texture2D.h"

#include <vector>

#include "engine/base/GameThread.h"
#include "engine/base/Log.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Image.h"

namespace eng {

namespace {
constexpr const char* kTag = "Texture2D";

GLint maxTextureSize() {
    // Stays 0 when the query writes nothing, for instance on a GL error, and then 2048 is used.
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size > 0 ? size : 2048;
}

// Straight-alpha images are premultiplied on upload; the image itself stays as it is.
std::vector<uint8_t> premultipliedCopy(const Image* image) {
    std::vector<uint8_t> pixels(image->getData(), image->getData() + image->getDataLen());
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const unsigned a = pixels[i + 3];
        if (a == 255) continue;
        // Integer division rounds down: colour 200 at alpha 128 gives 25600 / 255 = 100. Alpha 0
        // turns the colour black.
        for (size_t c = 0; c < 3; ++c) pixels[i + c] = static_cast<uint8_t>(pixels[i + c] * a / 255);
    }
    return pixels;
}
}  // namespace

// Atomic because the increments come from threads other than the game thread.
std::atomic<int> Texture2D::s_offGameThread{0};

Texture2D::Texture2D() { checkGameThread("created"); }

Texture2D::~Texture2D() {
    checkGameThread("deleted");
    // The name is 0 after a failed upload or forgetGLName(), and then there is nothing to delete.
    if (m_name) GLStateCache::deleteTexture(m_name);
}

void Texture2D::checkGameThread(const char* what) {
    if (isGameThread()) return;
    // A GL name made or deleted off the GL thread: a fault of the caller, counted for the tests.
    ++s_offGameThread;
    log(kTag, "a texture %s off the game thread", what);
}

Texture2D* Texture2D::createWithImage(Image* image) {
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        delete texture;
        return nullptr;
    }
    // The caller gets an autoreleased texture and must retain it to keep it.
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createWithData(const void* rgba, int width, int height, bool premultiplied) {
    auto* texture = new Texture2D();
    if (!texture->initWithData(rgba, width, height, premultiplied)) {
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

bool Texture2D::initWithImage(Image* image) {
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0) {
        log(kTag, "no image to upload");
        return false;
    }
    // Image rows are top-down and go to GL rows in the same order, so texture coordinate t = 0 is the
    // picture's top edge; sprites map their rects accordingly.
    if (image->isPremultipliedAlpha() || !image->hasAlpha())
        return initWithData(image->getData(), image->getWidth(), image->getHeight(), true);
    // Only straight alpha gets here. Opaque images took the branch above, since at alpha 255
    // premultiplied and straight colours are equal.
    const std::vector<uint8_t> pixels = premultipliedCopy(image);
    return initWithData(pixels.data(), image->getWidth(), image->getHeight(), true);
}

bool Texture2D::initWithData(const void* rgba, int width, int height, bool premultiplied) {
    if (width <= 0 || height <= 0) {
        log(kTag, "texture size %d x %d refused", width, height);
        return false;
    }
    const GLint limit = maxTextureSize();
    if (width > limit || height > limit) {
        log(kTag, "texture size %d x %d exceeds the GL limit %d", width, height, limit);
        return false;
    }
    // The old name goes only after the size checks, so a refused size leaves an existing texture
    // intact.
    if (m_name) {
        GLStateCache::deleteTexture(m_name);
        m_name = 0;
    }
    m_width = width;
    m_height = height;
    m_premultiplied = premultiplied;
    return createGLTexture(rgba);
}

bool Texture2D::createGLTexture(const void* rgba) {
    glGenTextures(1, &m_name);
    if (m_name == 0) {
        log(kTag, "glGenTextures failed (no GL context?)");
        return false;
    }
    GLStateCache::bindTexture2D(m_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Empties the error queue first; an error left by an earlier call would otherwise be taken for
    // a failure of this upload.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Null pixels allocate the storage and leave its contents undefined.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (glGetError() != GL_NO_ERROR) {
        log(kTag, "glTexImage2D of %d x %d failed", m_width, m_height);
        GLStateCache::deleteTexture(m_name);
        m_name = 0;
        return false;
    }
    applyParameters();
    ++m_version;
    return true;
}

void Texture2D::applyParameters() {
    // Without a name the parameters just stay stored; createGLTexture() applies them once there is
    // one.
    if (!m_name) return;
    GLStateCache::bindTexture2D(m_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(m_minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(m_magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(m_wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(m_wrapT));
}

void Texture2D::setTexParameters(GLenum minFilter, GLenum magFilter, GLenum wrapS, GLenum wrapT) {
    // GLES2 repeats only power-of-two textures; others would sample black, so they clamp instead.
    const auto pot = [](int v) { return v > 0 && (v & (v - 1)) == 0; };
    if ((wrapS == GL_REPEAT || wrapS == GL_MIRRORED_REPEAT || wrapT == GL_REPEAT || wrapT == GL_MIRRORED_REPEAT) &&
        !(pot(m_width) && pot(m_height))) {
        log(kTag, "repeat wrap needs a power-of-two texture (%d x %d); clamping", m_width, m_height);
        // Both axes are clamped, even when just one asked to repeat.
        wrapS = wrapT = GL_CLAMP_TO_EDGE;
    }
    // No mipmaps are made, so mipmapped minification filters fall back to their base filter.
    if (minFilter == GL_LINEAR_MIPMAP_LINEAR || minFilter == GL_LINEAR_MIPMAP_NEAREST) minFilter = GL_LINEAR;
    if (minFilter == GL_NEAREST_MIPMAP_NEAREST || minFilter == GL_NEAREST_MIPMAP_LINEAR) minFilter = GL_NEAREST;
    m_minFilter = minFilter;
    m_magFilter = magFilter;
    m_wrapS = wrapS;
    m_wrapT = wrapT;
    applyParameters();
}

void Texture2D::setAntiAliasTexParameters() { setTexParameters(GL_LINEAR, GL_LINEAR, m_wrapS, m_wrapT); }

void Texture2D::setAliasTexParameters() { setTexParameters(GL_NEAREST, GL_NEAREST, m_wrapS, m_wrapT); }

bool Texture2D::updateWithImage(const Image* image) {
    if (!image || image->getWidth() != m_width || image->getHeight() != m_height) {
        log(kTag, "pixel replacement needs an image of %d x %d", m_width, m_height);
        return false;
    }
    // No premultiplying here, unlike initWithImage(): the bytes go up as the image holds them.
    return updateWithData(image->getData(), 0, 0, m_width, m_height);
}

bool Texture2D::updateWithData(const void* rgba, int x, int y, int width, int height) {
    // The rectangle must lie wholly inside: in a texture 64 wide, x 60 with width 4 fits and width
    // 5 is refused. Null pixels are refused too, though creation accepts them.
    if (!m_name || !rgba || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > m_width ||
        y + height > m_height) {
        log(kTag, "pixel update outside the texture refused");
        return false;
    }
    GLStateCache::bindTexture2D(m_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    ++m_version;
    return true;
}

bool Texture2D::reupload(const Image* image) {
    if (!image || image->getWidth() != m_width || image->getHeight() != m_height) return false;
    // The old name died with its context. Deleting it now could hit a texture of the new context
    // that was given the same number, so it is just forgotten.
    m_name = 0;
    if (image->isPremultipliedAlpha() || !image->hasAlpha()) return createGLTexture(image->getData());
    const std::vector<uint8_t> pixels = premultipliedCopy(image);
    return createGLTexture(pixels.data());
}

bool Texture2D::reuploadData(const void* rgba) {
    // As in reupload(), the name is dropped without deletion. The pixels must cover the stored
    // width and height, as no size is passed to check.
    m_name = 0;
    return createGLTexture(rgba);
}

}  // namespace eng
