/*
 * Draws one coloured rectangle from a cached quad. setColor, setOpacity and setContentSize each
 * store their value and then rebuild the quad through updateQuad, so draw only has to submit it. A
 * new way of changing colour, opacity or size must end in updateQuad as well, or the old rectangle
 * stays on screen.
 */
#include "engine/scene/LayerColor.h"

#include "engine/render/GLProgramCache.h"
#include "engine/scene/Director.h"

namespace eng {

LayerColor* LayerColor::create() { return createAutoreleased<LayerColor>(); }

LayerColor* LayerColor::create(const Color4B& color) {
    auto* layer = new LayerColor();
    if (!layer->initWithColor(color)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    if (!layer->initWithColor(color, width, height)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Alpha 0: the layer starts out fully transparent.
bool LayerColor::init() { return initWithColor(Color4B{0, 0, 0, 0}); }

bool LayerColor::initWithColor(const Color4B& color) {
    const Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    // The fields are written directly because setContentSize comes last and rebuilds the quad from
    // them. A blend function set before init is overwritten here.
    m_color = Color3B{color.r, color.g, color.b};
    m_opacity = color.a;
    m_blendFunc = BlendFunc::alphaNonPremultiplied();
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::setContentSize(const Size& size) {
    Layer::setContentSize(size);
    updateQuad();
}

// Goes through setContentSize so that the quad follows; the other side keeps its value.
void LayerColor::changeWidth(float width) { setContentSize(Size(width, getContentSize().height)); }
void LayerColor::changeHeight(float height) { setContentSize(Size(getContentSize().width, height)); }
void LayerColor::changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

void LayerColor::setColor(const Color3B& color) {
    m_color = color;
    updateQuad();
}

void LayerColor::setOpacity(uint8_t opacity) {
    m_opacity = opacity;
    updateQuad();
}

void LayerColor::updateQuad() {
    const Size size = getContentSize();
    m_quad.setRect(0, 0, size.width, size.height);
    // Straight alpha: the colour as it is, the opacity as alpha.
    m_quad.setColor(Color4B{m_color.r, m_color.g, m_color.b, m_opacity});
}

void LayerColor::draw() {
    GLProgram* program = GLProgramCache::getInstance()->programForKey(GLProgramCache::kPositionColor);
    if (!program) return;
    Renderer::getInstance()->drawQuad(m_quad, Renderer::currentModelView(), 0, program, m_blendFunc);
}

}  // namespace eng
