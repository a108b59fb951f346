#pragma once
// A solid rectangle of colour the size of its content (window-sized by default, like every layer).
// Drawn with straight alpha: (SRC_ALPHA, ONE_MINUS_SRC_ALPHA), the vertex alpha being the opacity.
#include "engine/base/Color.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"

namespace eng {

class LayerColor : public Layer {
public:
    static LayerColor* create();
    // The colour's alpha is the opacity.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void setContentSize(const Size& size) override;
    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    void setColor(const Color3B& color) override;
    const Color3B& getColor() const override { return m_color; }
    void setOpacity(uint8_t opacity) override;
    uint8_t getOpacity() const override { return m_opacity; }

    void setBlendFunc(const BlendFunc& blend) { m_blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return m_blendFunc; }

    void draw() override;

private:
    void updateQuad();

    Color3B m_color = Color3B::black();
    uint8_t m_opacity = 0;
    BlendFunc m_blendFunc = BlendFunc::alphaNonPremultiplied();
    V3F_C4B_T2F_Quad m_quad;
};

}  // namespace eng
