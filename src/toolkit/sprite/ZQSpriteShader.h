#pragma once
// Sprites drawn through a fragment program of their own.
//
// ZQSpriteShader combines the sprite's picture (the texture) with a second picture (the mask) by a
// blend mode; its subclasses name the program: hue, saturation, colour and luminosity take those parts
// of the mask in HSL space, overlay, screen and multiply mix per channel. ZQSpriteShaderColorHSL tints
// the picture with one colour in HSL space instead of a mask. Each sprite builds its own program on the
// engine's position-texture-colour vertex program; it is rebuilt with the engine's programs after a
// lost GL context.
//
// Alpha: textures are premultiplied. The programs take the straight colours of texture and mask, apply
// their formulas and premultiply the result by the texture's alpha (multiply: texture × mask alpha), so a
// partly transparent pixel gets its straight colour's result. The result is multiplied by the vertex
// colour (the sprite's colour and opacity). The four mask-HSL modes leave a pixel as it is where the
// texture or the mask is fully transparent.
//
// Without a mask the programs read the sprite's own picture as the mask.
//
// Blend equation: mode 0 adds (the engine's normal drawing), 1 is GL_FUNC_SUBTRACT (source −
// destination), 2 GL_FUNC_REVERSE_SUBTRACT (destination − source). A shader sprite draws by itself: it flushes the
// renderer's queue, draws its quad in one counted draw call and sets GL_FUNC_ADD back after a mode
// other than 0.
//
// These sprites have no touch model. Game thread only.
#include <GLES2/gl2.h>

#include <string>

#include "engine/base/Color.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"

class ZQSpriteShader : public eng::Sprite {
public:
    static constexpr int kEquationAdd = 0;
    static constexpr int kEquationSubtract = 1;
    static constexpr int kEquationReverseSubtract = 2;

    ~ZQSpriteShader() override;

    // Every texture initialiser ends in the three-argument one, which builds the program.
    bool initWithTexture(eng::Texture2D* texture) override;
    bool initWithTexture(eng::Texture2D* texture, const eng::Rect& rect) override;
    bool initWithTexture(eng::Texture2D* texture, const eng::Rect& rect, bool rotated) override;

    // The fragment program's text.
    virtual const char* getShader_frag() = 0;
    // Sets the subclass's own uniforms while drawing (the program is current).
    virtual void onDrawBindParameters() {}
    // Looks up the subclass's own uniforms once the program is linked (again after a rebuild).
    virtual void onInitShaderEnded() {}

    void draw() override;

    // Retained; null clears the mask.
    void setMaskTexture(eng::Texture2D* texture);
    eng::Texture2D* getMaskTexture() const { return m_maskTexture.get(); }

    void setGL_FUNC_ADD() { m_blendEquationMode = kEquationAdd; }
    void setGL_FUNC_SUBTRACT() { m_blendEquationMode = kEquationSubtract; }
    void setGL_FUNC_REVERSE_SUBTRACT() { m_blendEquationMode = kEquationReverseSubtract; }
    int getBlendEquationMode() const { return m_blendEquationMode; }

    // GL_FUNC_SUBTRACT or GL_FUNC_REVERSE_SUBTRACT for modes 1 and 2, 0 for the rest.
    static GLenum equationOf(int mode);

protected:
    // A sprite of class T from a file or a texture; null (with a log line) when the picture does not
    // load or the program does not build.
    template <class T>
    static T* createShaderSprite(const std::string& file) {
        auto* sprite = new T();
        if (!sprite->initWithFile(file)) {
            logRefused("no picture " + file);
            delete sprite;
            return nullptr;
        }
        sprite->autorelease();
        return sprite;
    }
    template <class T>
    static T* createShaderSprite(eng::Texture2D* texture) {
        auto* sprite = new T();
        if (!texture || !sprite->initWithTexture(texture)) {
            logRefused("no texture");
            delete sprite;
            return nullptr;
        }
        sprite->autorelease();
        return sprite;
    }
    static void logRefused(const std::string& why);

    eng::GLProgram* program() const { return m_program.get(); }

private:
    // The uniforms' locations, looked up again when the program was linked anew.
    void lookUpLocations();

    int m_blendEquationMode = kEquationAdd;
    eng::RefPtr<eng::Texture2D> m_maskTexture;
    GLint m_textureLocation = -1;
    GLint m_maskLocation = -1;
    unsigned m_linkCount = 0;
};

#define ZQ_SHADER_SPRITE(Name)                                                                    \
    class Name : public ZQSpriteShader {                                                           \
    public:                                                                                        \
        static Name* create(const std::string& file) { return createShaderSprite<Name>(file); }    \
        static Name* createWithTexture(eng::Texture2D* texture) {                                  \
            return createShaderSprite<Name>(texture);                                              \
        }                                                                                          \
        const char* getShader_frag() override;                                                     \
    };

// Hue of the mask, saturation and lightness of the texture.
ZQ_SHADER_SPRITE(ZQSpriteShaderHue)
// Saturation of the mask, hue and lightness of the texture.
ZQ_SHADER_SPRITE(ZQSpriteShaderSaturation)
// Hue and saturation of the mask, lightness of the texture.
ZQ_SHADER_SPRITE(ZQSpriteShaderColor)
// Lightness of the mask, hue and saturation of the texture.
ZQ_SHADER_SPRITE(ZQSpriteShaderLuminosity)
// Per channel 2·t·m below t = 0.5, else 1 − 2·(1 − t)·(1 − m); the texture's alpha.
ZQ_SHADER_SPRITE(ZQSpriteShaderOverlay)
// Per channel 1 − (1 − t)·(1 − m); the texture's alpha.
ZQ_SHADER_SPRITE(ZQSpriteShaderScreen)
// Texture × mask, alpha too.
ZQ_SHADER_SPRITE(ZQSpriteShaderMultiply)

#undef ZQ_SHADER_SPRITE

// The texture tinted by one colour: hue of the colour; saturation = the colour's × the texture's ×
// the saturation scale; lightness = the texture's × the colour's × the luminosity scale. The colour
// starts white, so a fresh sprite draws a grey of the texture's lightness.
class ZQSpriteShaderColorHSL : public ZQSpriteShader {
public:
    static ZQSpriteShaderColorHSL* create(const std::string& file) {
        return createShaderSprite<ZQSpriteShaderColorHSL>(file);
    }
    static ZQSpriteShaderColorHSL* createWithTexture(eng::Texture2D* texture) {
        return createShaderSprite<ZQSpriteShaderColorHSL>(texture);
    }

    const char* getShader_frag() override;
    void onDrawBindParameters() override;
    void onInitShaderEnded() override;

    void setSaturationScale(float scale) { m_saturationScale = scale; }
    void setLuminosityScale(float scale) { m_luminosityScale = scale; }
    float getSaturationScale() const { return m_saturationScale; }
    float getLuminosityScale() const { return m_luminosityScale; }
    // Each channel / 255, alpha 1.
    void setMaskColor(const eng::Color3B& color);
    const eng::Color4F& getMaskColor() const { return m_maskColor; }

private:
    GLint m_saturationLocation = -1;
    GLint m_luminosityLocation = -1;
    GLint m_colorLocation = -1;
    float m_saturationScale = 1.0f;
    float m_luminosityScale = 1.0f;
    eng::Color4F m_maskColor = eng::Color4F(1, 1, 1, 1);
};

// A plain picture sprite drawn with a chosen blend equation (0 add, 1 subtract, 2 reverse subtract).
// It flushes the renderer's queue around its own quad so the equation applies to it alone, and sets
// GL_FUNC_ADD after every draw.
class ZQSpriteBlendEquation : public eng::Sprite {
public:
    // Null (with a log line) when the picture does not load.
    static ZQSpriteBlendEquation* create(const std::string& file);

    void draw() override;

    void setGL_FUNC_ADD() { m_blendEquationMode = ZQSpriteShader::kEquationAdd; }
    void setGL_FUNC_SUBTRACT() { m_blendEquationMode = ZQSpriteShader::kEquationSubtract; }
    void setGL_FUNC_REVERSE_SUBTRACT() { m_blendEquationMode = ZQSpriteShader::kEquationReverseSubtract; }
    int getBlendEquationMode() const { return m_blendEquationMode; }

private:
    int m_blendEquationMode = ZQSpriteShader::kEquationAdd;
};
