/*
 * Draws a rectangle of a texture as one coloured quad. The creation paths all end in the
 * three-argument initWithTexture(), which resets the look and fills the quad. Afterwards the
 * setters keep the quad current by recomputing just the parts they affect: positions, texture
 * coordinates or colours. draw() therefore only hands over the finished quad with the current
 * transform, program and blend function.
 */
#include "engine/scene/Sprite.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrame.h"

namespace eng {

namespace {
constexpr const char* kTag = "Sprite";

// A missing texture counts as premultiplied, the same choice updateQuadColor() makes, so blend
// function and vertex colours agree.
BlendFunc defaultBlendFor(const Texture2D* texture) {
    return !texture || texture->hasPremultipliedAlpha() ? BlendFunc::alphaPremultiplied()
                                                        : BlendFunc::alphaNonPremultiplied();
}

// Shared by the create functions: runs the given initialiser on a new sprite, deletes the sprite
// and returns null if that fails, and otherwise returns it autoreleased.
template <class Init>
Sprite* makeSprite(Init&& initialise) {
    auto* sprite = new Sprite();
    if (!std::forward<Init>(initialise)(sprite)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}
}  // namespace

Sprite* Sprite::create() {
    return makeSprite([](Sprite* s) { return s->init(); });
}
Sprite* Sprite::create(const std::string& file) {
    return makeSprite([&](Sprite* s) { return s->initWithFile(file); });
}
Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return makeSprite([&](Sprite* s) { return s->initWithFile(file, rect); });
}
Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return makeSprite([&](Sprite* s) { return s->initWithTexture(texture); });
}
Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return makeSprite([&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return makeSprite([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite::~Sprite() = default;

// Calls the three-argument form directly because it accepts a null texture, which the one-argument
// form refuses. The result is an empty sprite of size zero that draws nothing until it gets a
// texture.
bool Sprite::init() { return initWithTexture(nullptr, Rect(), false); }

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) {
        log(kTag, "no picture %s", file.c_str());
        return false;
    }
    return initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) {
        log(kTag, "no picture %s", file.c_str());
        return false;
    }
    return initWithTexture(texture, rect);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    return initWithTexture(texture, Rect(Point(), texture->getContentSize()));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    // Re-initialising a live sprite resets its picture and looks; its place in the scene stays.
    m_texture = texture;
    m_program.reset();
    // Flips and offset must be reset before setTextureRect() below, since the quad is computed
    // from them.
    m_flipX = m_flipY = false;
    m_color = Color3B::white();
    m_opacity = 255;
    m_blendFunc = defaultBlendFor(texture);
    m_unflippedOffsetInPixels = Point();
    setAnchorPoint(Point(0.5f, 0.5f));
    // Passing the rect's own size as the untrimmed size makes the picture fill the content box
    // exactly.
    setTextureRect(rect, rotated, rect.size);
    updateQuadColor();
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !frame->getTexture()) {
        log(kTag, "no sprite frame");
        return false;
    }
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
    // The call above treated the frame as untrimmed; this one adds its offset and original size.
    setDisplayFrame(frame);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture == m_texture.get()) return;
    // A blend function left at the old texture's default follows the new texture.
    if (m_blendFunc == defaultBlendFor(m_texture.get())) m_blendFunc = defaultBlendFor(texture);
    m_texture = texture;
    // The rect stays the same in pixels, but the new texture may have other dimensions, so the
    // normalised coordinates are recomputed. With a null texture they are left as they were.
    updateQuadTexCoords();
    updateQuadColor();
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

// The content size must be set before updateQuadPositions(), which centres the rect inside it.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    m_rect = rect;
    m_rectRotated = rotated;
    setContentSize(untrimmedSize);
    updateQuadTexCoords();
    updateQuadPositions();
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Stored first because setTextureRect() below turns it into quad positions. Flips, colour and
    // opacity survive a change of frame.
    m_unflippedOffsetInPixels = frame->getOffset();
    if (frame->getTexture() != m_texture.get()) setTexture(frame->getTexture());
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

// Compares values and not the frame's address, so another frame object with the same texture,
// rect, rotation and offset also matches.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    return frame && frame->getTexture() == m_texture.get() && frame->getRect() == m_rect &&
           frame->isRotated() == m_rectRotated && frame->getOffset() == m_unflippedOffsetInPixels;
}

// Builds a new frame from the sprite's present state, with the content size as the original size.
SpriteFrame* Sprite::displayFrame() const {
    if (!m_texture) return nullptr;
    return SpriteFrame::create(m_texture.get(), m_rect, m_rectRotated, m_unflippedOffsetInPixels, getContentSize());
}

// Positions change as well as texture coordinates, since the offset of a trimmed frame is mirrored
// too.
void Sprite::setFlipX(bool flip) {
    if (m_flipX == flip) return;
    m_flipX = flip;
    updateQuadTexCoords();
    updateQuadPositions();
}

void Sprite::setFlipY(bool flip) {
    if (m_flipY == flip) return;
    m_flipY = flip;
    updateQuadTexCoords();
    updateQuadPositions();
}

void Sprite::setColor(const Color3B& color) {
    m_color = color;
    updateQuadColor();
}

void Sprite::setOpacity(uint8_t opacity) {
    m_opacity = opacity;
    updateQuadColor();
}

void Sprite::setShaderProgram(GLProgram* program) { m_program = program; }

GLProgram* Sprite::getShaderProgram() const {
    if (m_program) return m_program.get();
    return GLProgramCache::getInstance()->programForKey(GLProgramCache::kPositionTextureColor);
}

void Sprite::updateQuadPositions() {
    // The drawn rect sits inside the content box; a trimmed frame's offset moves it off centre.
    const Size content = getContentSize();
    Point offset = m_unflippedOffsetInPixels;
    if (m_flipX) offset.x = -offset.x;
    if (m_flipY) offset.y = -offset.y;
    // Example: content 100 x 80, rect 60 x 40 and offset (5, -3) give (20 + 5, 20 - 3) = (25, 17).
    // With flipX the offset is -5 and the result (15, 17).
    m_offsetPosition = Point((content.width - m_rect.size.width) / 2 + offset.x,
                             (content.height - m_rect.size.height) / 2 + offset.y);
    const float x1 = m_offsetPosition.x, y1 = m_offsetPosition.y;
    const float x2 = x1 + m_rect.size.width, y2 = y1 + m_rect.size.height;
    m_quad.setRect(x1, y1, x2, y2);
}

void Sprite::updateQuadTexCoords() {
    if (!m_texture) return;
    const float w = static_cast<float>(m_texture->getPixelsWide());
    const float h = static_cast<float>(m_texture->getPixelsHigh());
    // Texture row 0 (t = 0) is the top of the picture, as image rows are uploaded top-down.
    // A rotated region is stored turned 90 degrees clockwise: the picture occupies height x width in the
    // texture, its top edge along the region's right side.
    const float regionW = m_rectRotated ? m_rect.size.height : m_rect.size.width;
    const float regionH = m_rectRotated ? m_rect.size.width : m_rect.size.height;
    const float left = m_rect.origin.x / w, right = (m_rect.origin.x + regionW) / w;
    const float top = m_rect.origin.y / h, bottom = (m_rect.origin.y + regionH) / h;
    Tex2F tl{left, top}, tr{right, top}, bl{left, bottom}, br{right, bottom};
    // Example: a 30 x 50 picture at (10, 20) in a 100 x 200 texture occupies 50 x 30 there, so
    // left is 0.1, right 0.6, top 0.1 and bottom 0.25. Its top left corner then reads (0.6, 0.1)
    // and its top right (0.6, 0.25).
    if (m_rectRotated) {
        tl = {right, top};
        tr = {right, bottom};
        bl = {left, top};
        br = {left, bottom};
    }
    // Flipping after the rotation swaps corners of the upright picture, so flipX means left and
    // right on screen for rotated regions too. Both flips together turn the picture by 180
    // degrees.
    if (m_flipX) {
        std::swap(tl, tr);
        std::swap(bl, br);
    }
    if (m_flipY) {
        std::swap(tl, bl);
        std::swap(tr, br);
    }
    m_quad.tl.texCoords = tl;
    m_quad.tr.texCoords = tr;
    m_quad.bl.texCoords = bl;
    m_quad.br.texCoords = br;
}

void Sprite::updateQuadColor() {
    Color4B c{m_color.r, m_color.g, m_color.b, m_opacity};
    // Premultiplied pictures need the opacity in the colour channels too, or fades would brighten.
    if (!m_texture || m_texture->hasPremultipliedAlpha()) {
        // Integer arithmetic rounds down: 200 at opacity 128 gives 25600 / 255 = 100. m_color
        // itself stays unscaled, so raising the opacity again brings back the full colour.
        c.r = static_cast<uint8_t>(m_color.r * m_opacity / 255);
        c.g = static_cast<uint8_t>(m_color.g * m_opacity / 255);
        c.b = static_cast<uint8_t>(m_color.b * m_opacity / 255);
    }
    m_quad.setColor(c);
}

// A texture name of 0 is no texture object in GL, so nothing is queued for it. The quad holds
// local coordinates, and the model-view matrix current at this moment places it.
void Sprite::draw() {
    if (!m_texture || m_texture->getName() == 0) return;
    Renderer::getInstance()->drawQuad(m_quad, Renderer::currentModelView(), m_texture->getName(),
                                      getShaderProgram(), m_blendFunc);
}

}  // namespace eng
