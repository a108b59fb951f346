#pragma once
// A picture inside a texture: the rectangle it occupies (texture pixels, origin at the top left of the
// picture), whether it is stored turned 90 degrees clockwise in the sheet, and for trimmed sheet
// frames the original (untrimmed) size and the offset of the trimmed rectangle's centre from the
// original's centre (pixels, y up).
//
// Points and pixels are the same unit in this engine (no content-scale factor), so the *InPixels
// accessors are plain synonyms kept for readability at call sites that deal with texture data.
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"

namespace eng {

class SpriteFrame : public Ref {
public:
    // Untrimmed and unrotated: offset (0, 0), original size = rect size. Null for a null texture.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect);
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated, const Point& offset,
                               const Size& originalSize);
    // The whole texture.
    static SpriteFrame* createWithTexture(Texture2D* texture);
    // The texture is loaded through the texture cache; null when the file cannot be loaded.
    static SpriteFrame* create(const std::string& textureFile, const Rect& rect);

    bool init(Texture2D* texture, const Rect& rect);
    bool init(Texture2D* texture, const Rect& rect, bool rotated, const Point& offset,
              const Size& originalSize);
    bool init(Texture2D* texture);
    bool init(const std::string& textureFile, const Rect& rect);

    Texture2D* getTexture() const { return m_texture.get(); }
    void setTexture(Texture2D* texture) { m_texture = texture; }

    // For a rotated frame the rectangle still has the picture's upright width and height; the pixels
    // occupy height x width in the texture.
    const Rect& getRect() const { return m_rect; }
    void setRect(const Rect& rect) { m_rect = rect; }
    const Rect& getRectInPixels() const { return m_rect; }

    bool isRotated() const { return m_rotated; }
    void setRotated(bool rotated) { m_rotated = rotated; }

    const Point& getOffset() const { return m_offset; }
    void setOffset(const Point& offset) { m_offset = offset; }
    const Point& getOffsetInPixels() const { return m_offset; }

    const Size& getOriginalSize() const { return m_originalSize; }
    void setOriginalSize(const Size& size) { m_originalSize = size; }
    const Size& getOriginalSizeInPixels() const { return m_originalSize; }

    // An independent autoreleased copy sharing the texture.
    SpriteFrame* clone() const;

    SpriteFrame() = default;

private:
    RefPtr<Texture2D> m_texture;
    Rect m_rect;
    bool m_rotated = false;
    Point m_offset;
    Size m_originalSize;
};

}  // namespace eng
