#pragma once
// GL framebuffer plumbing shared by the offscreen view and render textures: renderbuffer attachments,
// binding for a scope, read-back into images. Game thread, with the context current.
#include <GLES2/gl2.h>

#include <initializer_list>

namespace eng {

class Image;

class Framebuffer {
public:
    // Binds a framebuffer until the end of the scope, then binds back the one bound before. Quads
    // queued so far are drawn first: they belong to the framebuffer they were queued for.
    class Binding {
    public:
        explicit Binding(GLuint framebuffer);
        ~Binding();
        Binding(const Binding&) = delete;
        Binding& operator=(const Binding&) = delete;

    private:
        GLint m_previous = 0;
    };

    // A new width x height renderbuffer of `format`, attached to the bound framebuffer at each of the
    // attachment points. No renderbuffer is left bound.
    static GLuint attachRenderbuffer(GLenum format, int width, int height,
                                     std::initializer_list<GLenum> attachments);
    // 24-bit depth and 8-bit stencil in one renderbuffer, attached at both points.
    static GLuint attachDepthStencil(int width, int height);
    // Deletes the renderbuffers, then the framebuffer (names that are 0 are skipped) and zeroes them.
    static void destroy(GLuint& framebuffer, std::initializer_list<GLuint*> renderbuffers);

    // A rectangle of the bound framebuffer (pixels, origin lower left) as a new image (autoreleased),
    // flagged premultiplied: rows top-down when flipped, else in GL order (row 0 is the bottom). Queued
    // quads are drawn first. Null for an empty rectangle or when the image cannot be made.
    static Image* readPixels(int x, int y, int width, int height, bool flipped);
};

}  // namespace eng
