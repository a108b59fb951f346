#pragma once
// A GL texture (RGBA8888). Its content size in points equals its pixel size: the engine has no
// content-scale factor, the view's design-resolution scale maps points to screen pixels.
//
// Textures hold premultiplied alpha when made from a straight-alpha image (the upload premultiplies);
// hasPremultipliedAlpha() tells sprites which default blend function to use.
#include <GLES2/gl2.h>

#include <atomic>
#include <cstdint>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

class Image;

class Texture2D : public Ref {
public:
    Texture2D();
    ~Texture2D() override;

    // Textures made or deleted off the game thread since the start (each also logs a line): GL names
    // belong to the GL thread, so anything above 0 is a fault the tests look for.
    static int getOffGameThreadCount() { return s_offGameThread.load(); }

    // Uploads the image (premultiplying a straight-alpha copy); null on a bad image or a GL failure.
    static Texture2D* createWithImage(Image* image);
    // width * height RGBA pixels, rows in GL order (row 0 is the bottom of the texture); null data
    // gives an uninitialised texture (render textures).
    static Texture2D* createWithData(const void* rgba, int width, int height, bool premultiplied);

    bool init() { return true; }
    bool initWithImage(Image* image);
    bool initWithData(const void* rgba, int width, int height, bool premultiplied);

    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    Size getContentSize() const { return {static_cast<float>(m_width), static_cast<float>(m_height)}; }
    Size getContentSizeInPixels() const { return getContentSize(); }
    GLuint getName() const { return m_name; }
    bool hasPremultipliedAlpha() const { return m_premultiplied; }
    void setPremultipliedAlpha(bool premultiplied) { m_premultiplied = premultiplied; }

    void setTexParameters(GLenum minFilter, GLenum magFilter, GLenum wrapS, GLenum wrapT);
    void setAntiAliasTexParameters();  // linear filtering
    void setAliasTexParameters();      // nearest filtering

    // Replaces every pixel from an image of the same size. The image's rows are written in their own
    // order (raw): row 0 of the image becomes GL row 0. Pixels are uploaded as they are, whatever the
    // image's alpha flag. False when the sizes differ.
    bool updateWithImage(const Image* image);
    // Replaces a sub-rectangle (GL row order) with width * height RGBA pixels.
    bool updateWithData(const void* rgba, int x, int y, int width, int height);
    // Bumped by every pixel update so holders of derived state can notice.
    uint32_t getVersion() const { return m_version; }
    void markChanged() { ++m_version; }

    // After the GL context was lost: forget the (already invalid) name without deleting it, then
    // upload again. Keeps size, flags and parameters.
    void forgetGLName() { m_name = 0; }
    bool reupload(const Image* image);
    bool reuploadData(const void* rgba);

private:
    static void checkGameThread(const char* what);
    static std::atomic<int> s_offGameThread;

    bool createGLTexture(const void* rgba);
    void applyParameters();

    GLuint m_name = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_premultiplied = false;
    uint32_t m_version = 0;
    GLenum m_minFilter = GL_LINEAR;
    GLenum m_magFilter = GL_LINEAR;
    GLenum m_wrapS = GL_CLAMP_TO_EDGE;
    GLenum m_wrapT = GL_CLAMP_TO_EDGE;
};

}  // namespace eng
