#pragma once
// A textured quad node.
//
// Every initialiser may be called again on a live sprite. Re-initialising resets the texture, the
// texture rect and its rotation, the content size, the anchor point (0.5, 0.5), opacity 255, colour
// white, both flips and the blend function (the texture's default); it keeps position, scale,
// rotation, z-order, tag, visibility, parent, children, actions and timers. All texture initialisers
// end in initWithTexture(texture, rect, rotated).
//
// Alpha: a premultiplied texture draws with (ONE, ONE_MINUS_SRC_ALPHA) and a vertex colour whose
// RGB is multiplied by the opacity; a straight one with (SRC_ALPHA, ONE_MINUS_SRC_ALPHA).
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace eng {

class SpriteFrame;

class Sprite : public Node {
public:
    // A sprite with no texture (draws nothing until it gets one).
    static Sprite* create();
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);

    ~Sprite() override;

    bool init() override;
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);

    // Changes only the texture (rect, colour and the rest stay); a null texture draws nothing.
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture.get(); }

    // rect is in texture pixels, origin at the top left of the picture. The content size becomes
    // the rect's size (or untrimmedSize for trimmed sheet frames).
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return m_rect; }
    bool isTextureRectRotated() const { return m_rectRotated; }
    // Where the drawn rect sits inside the content box (non-zero for trimmed frames).
    Point getOffsetPosition() const { return m_offsetPosition; }

    // Shows the frame's texture and rect; keeps everything else.
    virtual void setDisplayFrame(SpriteFrame* frame);
    bool isFrameDisplayed(SpriteFrame* frame) const;
    // A new frame (autoreleased) describing what the sprite shows.
    SpriteFrame* displayFrame() const;

    void setFlipX(bool flip);
    void setFlipY(bool flip);
    bool isFlipX() const { return m_flipX; }
    bool isFlipY() const { return m_flipY; }

    void setColor(const Color3B& color) override;
    const Color3B& getColor() const override { return m_color; }
    void setOpacity(uint8_t opacity) override;
    uint8_t getOpacity() const override { return m_opacity; }

    void setBlendFunc(const BlendFunc& blend) { m_blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return m_blendFunc; }

    // The program used to draw (the standard position-texture-colour one by default).
    // Null restores the standard one.
    void setShaderProgram(GLProgram* program);
    GLProgram* getShaderProgram() const;

    // The four vertices in node coordinates, triangle-strip order, 24-byte stride.
    const V3F_C4B_T2F_Quad& getQuad() const { return m_quad; }

    void draw() override;

protected:
    void updateQuadPositions();
    void updateQuadTexCoords();
    void updateQuadColor();
    void applyTextureDefaults();

    RefPtr<Texture2D> m_texture;
    RefPtr<GLProgram> m_program;  // null: the standard program
    Rect m_rect;
    bool m_rectRotated = false;
    Point m_offsetPosition;
    Point m_unflippedOffsetInPixels;  // the frame's offset from its original centre
    bool m_flipX = false;
    bool m_flipY = false;
    Color3B m_color = Color3B::white();
    uint8_t m_opacity = 255;
    BlendFunc m_blendFunc = BlendFunc::alphaPremultiplied();
    V3F_C4B_T2F_Quad m_quad;
};

}  // namespace eng
