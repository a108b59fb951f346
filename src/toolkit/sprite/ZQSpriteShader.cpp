/*
 * Draws sprites through fragment programs of their own, which blend the picture with a mask
 * texture or a mask colour, and sprites that use a different blend equation. The program texts are
 * put together from shared GLSL pieces, and each shader class hands out one of them.
 * initWithTexture() compiles and links that text, lookUpLocations() finds its uniforms, and draw()
 * sends the quad straight to OpenGL. Because this drawing bypasses the renderer's queue, the queue
 * is flushed first and the blend equation is put back afterwards.
 */
#include "src/toolkit/sprite/ZQSpriteShader.h"

#include <cstddef>
#include <string>

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace {
constexpr const char* kTag = "ZQUtils";

// What every program shares: the varyings and samplers, straight colours from premultiplied texels,
// and the conversions between RGB and HSL (hue, saturation, lightness, each 0 … 1).
constexpr const char* kCommon = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D u_mask;

vec3 straight(vec4 c) {
    return c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
}

vec3 rgb2hsl(vec3 c) {
    float mx = max(max(c.r, c.g), c.b);
    float mn = min(min(c.r, c.g), c.b);
    float delta = mx - mn;
    float l = (mx + mn) / 2.0;
    if (delta == 0.0) return vec3(0.0, 0.0, l);
    float s = l < 0.5 ? delta / (mx + mn) : delta / (2.0 - mx - mn);
    float dr = ((mx - c.r) / 6.0 + delta / 2.0) / delta;
    float dg = ((mx - c.g) / 6.0 + delta / 2.0) / delta;
    float db = ((mx - c.b) / 6.0 + delta / 2.0) / delta;
    float h;
    if (c.r == mx) h = db - dg;
    else if (c.g == mx) h = 1.0 / 3.0 + dr - db;
    else h = 2.0 / 3.0 + dg - dr;
    if (h < 0.0) h += 1.0;
    else if (h > 1.0) h -= 1.0;
    return vec3(h, s, l);
}

float hueChannel(float f1, float f2, float h) {
    if (h < 0.0) h += 1.0;
    else if (h > 1.0) h -= 1.0;
    if (6.0 * h < 1.0) return f1 + (f2 - f1) * 6.0 * h;
    if (2.0 * h < 1.0) return f2;
    if (3.0 * h < 2.0) return f1 + (f2 - f1) * (2.0 / 3.0 - h) * 6.0;
    return f1;
}

vec3 hsl2rgb(vec3 hsl) {
    if (hsl.y == 0.0) return vec3(hsl.z);
    float f2 = hsl.z < 0.5 ? hsl.z * (1.0 + hsl.y) : (hsl.z + hsl.y) - hsl.y * hsl.z;
    float f1 = 2.0 * hsl.z - f2;
    return vec3(hueChannel(f1, f2, hsl.x + 1.0 / 3.0), hueChannel(f1, f2, hsl.x), hueChannel(f1, f2, hsl.x - 1.0 / 3.0));
}
)";

constexpr const char* kLowPrecision = R"(
#ifdef GL_ES
precision lowp float;
#endif
)";

// A mask-HSL program: compose is the HSL triple from th (texture) and mh (mask).
std::string maskHsl(const char* compose) {
    // The first raw string stops just after the opening parenthesis of hsl2rgb, so compose becomes
    // its argument. Texels are premultiplied: (0.25, 0, 0) at alpha 0.5 is worked on as (0.5, 0,
    // 0) and multiplied by the alpha again at the end. Where either picture is fully transparent,
    // the texture shows unchanged.
    return std::string(kCommon) + R"(
void main() {
    vec4 t = texture2D(u_texture, v_texCoord);
    vec4 m = texture2D(u_mask, v_texCoord);
    if (t.a == 0.0 || m.a == 0.0) {
        gl_FragColor = v_fragmentColor * t;
        return;
    }
    vec3 th = rgb2hsl(straight(t));
    vec3 mh = rgb2hsl(straight(m));
    vec3 rgb = hsl2rgb()" + compose + R"();
    gl_FragColor = v_fragmentColor * vec4(rgb * t.a, t.a);
}
)";
}

// A per-channel program: mix(a, b) gives the straight result from texture a and mask b.
std::string perChannel(const char* mix) {
    // The precision text must come first, because GLSL ES wants a float precision before the
    // varyings in kCommon use one.
    return std::string(kLowPrecision) + kCommon + R"(
vec3 mixed(vec3 a, vec3 b) {
    return )" + mix + R"(;
}
void main() {
    vec4 t = texture2D(u_texture, v_texCoord);
    vec4 m = texture2D(u_mask, v_texCoord);
    vec3 rgb = mixed(straight(t), straight(m));
    gl_FragColor = v_fragmentColor * vec4(rgb * t.a, t.a);
}
)";
}

// A blue texel (2/3, 1, 0.5) under a red mask (0, 1, 0.5) becomes (0, 1, 0.5), which is red. A
// grey texel stays grey, since hsl2rgb() returns the bare lightness at saturation 0.
const std::string kHueFrag = maskHsl("vec3(mh.x, th.y, th.z)");
// A grey mask has saturation 0 and so turns the texture grey at its own lightness.
const std::string kSaturationFrag = maskHsl("vec3(th.x, mh.y, th.z)");
const std::string kColorFrag = maskHsl("vec3(mh.x, mh.y, th.z)");
const std::string kLuminosityFrag = maskHsl("vec3(th.x, th.y, mh.z)");
const std::string kOverlayFrag =
    perChannel("vec3(a.r < 0.5 ? 2.0 * a.r * b.r : 1.0 - 2.0 * (1.0 - a.r) * (1.0 - b.r), "
               "a.g < 0.5 ? 2.0 * a.g * b.g : 1.0 - 2.0 * (1.0 - a.g) * (1.0 - b.g), "
               "a.b < 0.5 ? 2.0 * a.b * b.b : 1.0 - 2.0 * (1.0 - a.b) * (1.0 - b.b))");
// Two halves give 1 - 0.5 * 0.5 = 0.75; the result is never darker than the texture.
const std::string kScreenFrag = perChannel("vec3(1.0) - (vec3(1.0) - a) * (vec3(1.0) - b)");
// Here the mask also cuts the shape: two alphas of 0.5 give 0.25, while the other mask programs
// keep the texture's alpha.
const std::string kMultiplyFrag = std::string(kLowPrecision) + kCommon + R"(
void main() {
    vec4 t = texture2D(u_texture, v_texCoord);
    vec4 m = texture2D(u_mask, v_texCoord);
    float alpha = t.a * m.a;
    gl_FragColor = v_fragmentColor * vec4(straight(t) * straight(m) * alpha, alpha);
}
)";
// The hue comes from the colour alone; saturation and lightness are products. Pure red has
// lightness 0.5, so a texel of lightness 0.6 drops to 0.3 at l_scale 1 and needs l_scale 2 to keep
// 0.6.
const std::string kColorHslFrag = std::string(kCommon) + R"(
uniform float s_scale;
uniform float l_scale;
uniform vec3 c_mask;
void main() {
    vec4 t = texture2D(u_texture, v_texCoord);
    vec3 th = rgb2hsl(straight(t));
    vec3 ch = rgb2hsl(c_mask);
    vec3 rgb = hsl2rgb(vec3(ch.x, ch.y * th.y * s_scale, th.z * ch.z * l_scale));
    gl_FragColor = v_fragmentColor * vec4(rgb * t.a, t.a);
}
)";

}  // namespace

// ----- ZQSpriteShader --------------------------------------------------------------------------------------

ZQSpriteShader::~ZQSpriteShader() = default;

void ZQSpriteShader::logRefused(const std::string& why) {
    eng::log(kTag, "%s: %s", "ZQSpriteShader::create", why.c_str());
}

// Zero means "leave the equation alone" and is returned for every other mode; draw() can test it
// as a flag because no OpenGL blend equation has that value.
GLenum ZQSpriteShader::equationOf(int mode) {
    if (mode == kEquationSubtract) return GL_FUNC_SUBTRACT;
    if (mode == kEquationReverseSubtract) return GL_FUNC_REVERSE_SUBTRACT;
    return 0;
}

bool ZQSpriteShader::initWithTexture(eng::Texture2D* texture) { return eng::Sprite::initWithTexture(texture); }

bool ZQSpriteShader::initWithTexture(eng::Texture2D* texture, const eng::Rect& rect) {
    return eng::Sprite::initWithTexture(texture, rect);
}

bool ZQSpriteShader::initWithTexture(eng::Texture2D* texture, const eng::Rect& rect, bool rotated) {
    if (!eng::Sprite::initWithTexture(texture, rect, rotated)) return false;
    // Each initialisation builds a new program. It is autoreleased at once, so the early returns
    // below need no clean-up.
    auto* program = new eng::GLProgram();
    program->autorelease();
    if (!program->initWithSources(eng::GLProgram::positionTextureColorVert(), getShader_frag())) {
        eng::log(kTag, "%s: %s", "ZQSpriteShader", "the fragment program does not build");
        return false;
    }
    // a_position 0, a_color 1, a_texCoord 2 (kept for a rebuild).
    program->bindStandardAttributes();
    // Must follow the binding, as OpenGL applies attribute bindings only when a program is linked;
    // draw() feeds the vertices by those fixed slots.
    if (!program->link()) {
        eng::log(kTag, "%s: %s", "ZQSpriteShader", "the program does not link");
        return false;
    }
    program->updateUniforms();
    eng::GLProgramCache::getInstance()->addOwnedProgram(program);
    setShaderProgram(program);
    // Forces the look-up: a count left from an earlier program could equal the new one's, and the
    // old locations would then be kept.
    m_linkCount = 0;
    lookUpLocations();
    return true;
}

// Uniform locations can change with a relink, so draw() comes here each time and the link count
// tells whether anything has to be done. The onInitShaderEnded() hook runs with it, which
// refreshes the locations held by subclasses too.
void ZQSpriteShader::lookUpLocations() {
    eng::GLProgram* p = m_program.get();
    if (!p || p->getLinkCount() == m_linkCount) return;
    m_linkCount = p->getLinkCount();
    m_textureLocation = p->getUniformLocation("u_texture");
    m_maskLocation = p->getUniformLocation("u_mask");
    onInitShaderEnded();
}

void ZQSpriteShader::setMaskTexture(eng::Texture2D* texture) { m_maskTexture = texture; }

void ZQSpriteShader::draw() {
    if (!m_texture || m_texture->getName() == 0 || !m_program || m_program->getProgram() == 0) return;
    eng::Renderer* renderer = eng::Renderer::getInstance();
    // What is queued lies below this sprite.
    renderer->flush();
    if (!renderer->isDrawingEnabled()) return;
    lookUpLocations();
    const GLenum equation = equationOf(m_blendEquationMode);
    if (equation) glBlendEquation(equation);

    eng::GLStateCache::enableVertexAttribs(eng::GLStateCache::kAttribFlagPosColorTex);
    m_program->use();
    m_program->setUniformsForBuiltins();
    eng::GLStateCache::blendFunc(m_blendFunc);
    // A sampler uniform takes the number of a texture unit, not a texture name: the picture is on
    // unit 0, a mask on unit 1.
    eng::GLStateCache::bindTexture2DN(0, m_texture->getName());
    m_program->setUniform1i(m_textureLocation, 0);
    // Without a mask the sprite's own picture is the mask, also after a mask was cleared.
    if (m_maskTexture && m_maskTexture->getName()) {
        eng::GLStateCache::bindTexture2DN(1, m_maskTexture->getName());
        m_program->setUniform1i(m_maskLocation, 1);
    } else {
        m_program->setUniform1i(m_maskLocation, 0);
    }
    // Called while the program is in use, because glUniform calls write to the current program,
    // and before the draw call that reads the values.
    onDrawBindParameters();

    // With no buffer bound, the attribute pointers below are plain memory addresses, so the
    // vertices are read directly from m_quad.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    constexpr GLsizei stride = sizeof(eng::V3F_C4B_T2F);
    const auto* base = reinterpret_cast<const unsigned char*>(&m_quad);
    glVertexAttribPointer(eng::GLProgram::kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(eng::V3F_C4B_T2F, vertices));
    // The GL_TRUE asks for normalised values: a colour byte of 255 arrives in the shader as 1.0.
    glVertexAttribPointer(eng::GLProgram::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(eng::V3F_C4B_T2F, colors));
    glVertexAttribPointer(eng::GLProgram::kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(eng::V3F_C4B_T2F, texCoords));
    // Four vertices in a strip make the two triangles of the quad.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    renderer->addDrawCall(4);

    // The equation is global OpenGL state; left as it is, it would also apply to whatever is drawn
    // next.
    if (equation) glBlendEquation(GL_FUNC_ADD);
}

// ----- the programs -----------------------------------------------------------------------------------------

const char* ZQSpriteShaderHue::getShader_frag() { return kHueFrag.c_str(); }
const char* ZQSpriteShaderSaturation::getShader_frag() { return kSaturationFrag.c_str(); }
const char* ZQSpriteShaderColor::getShader_frag() { return kColorFrag.c_str(); }
const char* ZQSpriteShaderLuminosity::getShader_frag() { return kLuminosityFrag.c_str(); }
const char* ZQSpriteShaderOverlay::getShader_frag() { return kOverlayFrag.c_str(); }
const char* ZQSpriteShaderScreen::getShader_frag() { return kScreenFrag.c_str(); }
const char* ZQSpriteShaderMultiply::getShader_frag() { return kMultiplyFrag.c_str(); }

const char* ZQSpriteShaderColorHSL::getShader_frag() { return kColorHslFrag.c_str(); }

void ZQSpriteShaderColorHSL::onInitShaderEnded() {
    m_saturationLocation = program()->getUniformLocation("s_scale");
    m_luminosityLocation = program()->getUniformLocation("l_scale");
    m_colorLocation = program()->getUniformLocation("c_mask");
}

// Sent on every draw, so a changed scale or colour shows in the next frame without rebuilding the
// program.
void ZQSpriteShaderColorHSL::onDrawBindParameters() {
    program()->setUniform1f(m_saturationLocation, m_saturationScale);
    program()->setUniform1f(m_luminosityLocation, m_luminosityScale);
    program()->setUniform3f(m_colorLocation, m_maskColor.r, m_maskColor.g, m_maskColor.b);
}

void ZQSpriteShaderColorHSL::setMaskColor(const eng::Color3B& color) { m_maskColor = eng::Color4F(color, 255); }

// ----- ZQSpriteBlendEquation --------------------------------------------------------------------------------

ZQSpriteBlendEquation* ZQSpriteBlendEquation::create(const std::string& file) {
    auto* sprite = new ZQSpriteBlendEquation();
    // A missing picture gives null here, not a placeholder sprite, so callers have to test the
    // result.
    if (!sprite->initWithFile(file) || !sprite->getTexture()) {
        eng::log(kTag, "%s: %s", "ZQSpriteBlendEquation::create", ("no picture " + file).c_str());
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

void ZQSpriteBlendEquation::draw() {
    const GLenum equation = ZQSpriteShader::equationOf(m_blendEquationMode);
    eng::Renderer* renderer = eng::Renderer::getInstance();
    if (equation) {
        // The renderer queues quads: the equation must hold while this quad, and only it, is drawn.
        renderer->flush();
        if (renderer->isDrawingEnabled()) glBlendEquation(equation);
        eng::Sprite::draw();
        renderer->flush();
    } else {
        eng::Sprite::draw();
    }
    // The second flush has already drawn the quad, so going back to addition no longer affects it.
    if (renderer->isDrawingEnabled()) glBlendEquation(GL_FUNC_ADD);
}
