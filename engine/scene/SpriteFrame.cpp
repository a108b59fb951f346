/*
 * Fills sprite frames from a texture or a picture file. The shorter init forms work out the
 * missing values and end in the five-argument one, which alone stores the fields. It checks the
 * texture first, so a failed init leaves the frame as it was.
 */
#include "engine/scene/SpriteFrame.h"

#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"

namespace eng {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    return createAutoreleased<SpriteFrame>(texture, rect);
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Point& offset,
                                 const Size& originalSize) {
    return createAutoreleased<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture) {
    return createAutoreleased<SpriteFrame>(texture);
}

SpriteFrame* SpriteFrame::create(const std::string& textureFile, const Rect& rect) {
    return createAutoreleased<SpriteFrame>(textureFile, rect);
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rect) {
    // An untrimmed picture is its own original: a 30x40 rect gives original size 30x40 and offset
    // (0, 0).
    return init(texture, rect, false, Point(), rect.size);
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rect, bool rotated, const Point& offset,
                       const Size& originalSize) {
    if (!texture) {
        log("SpriteFrame", "no texture for a sprite frame");
        return false;
    }
    m_texture = texture;
    m_rect = rect;
    m_rotated = rotated;
    m_offset = offset;
    m_originalSize = originalSize;
    return true;
}

bool SpriteFrame::init(Texture2D* texture) {
    // Checked here as well because the content size is read from the texture before the shared
    // init could refuse a null one.
    if (!texture) {
        log("SpriteFrame", "no texture for a sprite frame");
        return false;
    }
    return init(texture, Rect(Point(), texture->getContentSize()));
}

bool SpriteFrame::init(const std::string& textureFile, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFile);
    if (!texture) {
        log("SpriteFrame", "cannot load %s", textureFile.c_str());
        return false;
    }
    return init(texture, rect);
}

SpriteFrame* SpriteFrame::clone() const {
    // Goes through create, so a frame whose texture was set to null yields null instead of a copy.
    return create(m_texture.get(), m_rect, m_rotated, m_offset, m_originalSize);
}

}  // namespace eng
