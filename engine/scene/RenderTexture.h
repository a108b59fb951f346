#pragma once
// An offscreen RGBA8888 picture that nodes can be drawn into.
//
// While begun, world coordinates map 1:1 to its pixels with the origin at its lower left, whatever
// the screen's scale; nodes visited then draw with their own transform only. begin() saves the
// framebuffer, viewport, projection and the scissor state and end() restores them, so render textures
// nest. Its pixels are stored bottom-up (GL order) and premultiplied.
//
// As a node it draws its picture through an internal sprite, flipped vertically so it shows upright,
// centred on the node's position (its content size stays 0).
#include <GLES2/gl2.h>

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/render/Image.h"
#include "engine/render/Matrix44.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ClippingScissor.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace eng {

class RenderTexture : public Node {
public:
    // Size in points, truncated to whole pixels. depthStencil adds a 24-bit depth / 8-bit stencil
    // buffer. Null (and a log line) for a size under one pixel or without a GL context.
    static RenderTexture* create(float width, float height, bool depthStencil = false);
    ~RenderTexture() override;

    bool init() override { return false; }
    bool initWithSize(float width, float height, bool depthStencil = false);

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void end();
    // Clears to the colour (straight from the values, no premultiplication), begun or not.
    void clear(float r, float g, float b, float a);
    bool isBegun() const { return m_begun; }

    Sprite* getSprite() const { return m_sprite.get(); }
    Texture2D* getTexture() const { return m_texture.get(); }
    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }

    // Reads the pixels into a new image (autoreleased). flipped: rows top-down, upright; otherwise
    // raw GL order (row 0 is the bottom), the form Texture2D::updateWithImage writes back. The image
    // holds premultiplied pixels and is flagged so.
    Image* createImage(bool flipped = true);
    // Saves the upright picture (PNG or JPEG by extension) with straight alpha.
    bool saveToFile(const std::string& path, bool toRGB = false);

    // Call after the texture's pixels were replaced from outside (Texture2D::updateWithImage): the
    // render texture refreshes what it derives from them.
    void textureChanged();

    void draw() override;

    // The render texture currently begun (innermost), or null.
    static RenderTexture* current();

private:
    struct SavedState {
        GLint framebuffer = 0;
        GLint viewport[4] = {0, 0, 0, 0};
        bool scissorEnabled = false;
        GLint scissorBox[4] = {0, 0, 0, 0};
        RenderTexture* outer = nullptr;
    };

    void destroyGL();

    RefPtr<Texture2D> m_texture;
    RefPtr<Sprite> m_sprite;
    GLuint m_fbo = 0;
    GLuint m_depthStencil = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_begun = false;
    SavedState m_saved;
    ScissorStack::Saved m_savedScissor;
    uint32_t m_seenVersion = 0;
};

}  // namespace eng
