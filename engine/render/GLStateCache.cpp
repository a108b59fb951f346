/*
 * Each setter compares its arguments with one shared State and calls GL when they differ, storing
 * the new value on the way. invalidate() fills that State with sentinels, so the next real value
 * goes through. The delete functions correct the State as well, because GL may hand out a deleted
 * name again.
 */
#include "engine/render/GLStateCache.h"

namespace eng {

namespace {
// Sentinels that never match a real value, so the first call after invalidate() reaches GL.
constexpr GLuint kUnknownName = 0xFFFFFFFFu;
constexpr GLenum kUnknownEnum = 0xFFFFFFFFu;
constexpr uint32_t kUnknownAttribs = 0xFFFFFFFFu;
constexpr int kAttribSlots = 16;

struct State {
    GLuint program = kUnknownName;
    GLenum blendSrc = kUnknownEnum;
    GLenum blendDst = kUnknownEnum;
    int activeUnit = -1;
    GLuint textures[GLStateCache::kMaxTextureUnits] = {kUnknownName, kUnknownName, kUnknownName, kUnknownName,
                                                       kUnknownName, kUnknownName, kUnknownName, kUnknownName};
    uint32_t attribs = kUnknownAttribs;
};

State& state() {
    static State s;
    return s;
}
}  // namespace

void GLStateCache::invalidate() { state() = State{}; }

void GLStateCache::useProgram(GLuint program) {
    State& s = state();
    if (s.program == program) return;
    s.program = program;
    glUseProgram(program);
}

void GLStateCache::blendFunc(GLenum src, GLenum dst) {
    State& s = state();
    if (s.blendSrc == src && s.blendDst == dst) return;
    s.blendSrc = src;
    s.blendDst = dst;
    // ONE, ZERO just overwrites the target, so blending is switched off instead. The pair is
    // stored all the same, and the next different pair sets both the enable and the function.
    if (src == GL_ONE && dst == GL_ZERO) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(src, dst);
    }
}

void GLStateCache::bindTexture2DN(int unit, GLuint texture) {
    if (unit < 0 || unit >= kMaxTextureUnits) return;
    State& s = state();
    // A hit returns before glActiveTexture, so a caller can't rely on this unit being the active
    // one afterwards.
    if (s.textures[unit] == texture) return;
    s.textures[unit] = texture;
    if (s.activeUnit != unit) {
        s.activeUnit = unit;
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    }
    glBindTexture(GL_TEXTURE_2D, texture);
}

void GLStateCache::deleteTexture(GLuint texture) {
    if (texture == 0) return;
    State& s = state();
    // Without this, a new texture given the same name would look already bound and its bind would
    // be skipped.
    for (GLuint& bound : s.textures)
        if (bound == texture) bound = kUnknownName;
    glDeleteTextures(1, &texture);
}

void GLStateCache::deleteProgram(GLuint program) {
    if (program == 0) return;
    State& s = state();
    if (s.program == program) s.program = kUnknownName;
    glDeleteProgram(program);
}

void GLStateCache::enableVertexAttribs(uint32_t flags) {
    State& s = state();
    if (s.attribs == flags) return;
    for (int i = 0; i < kAttribSlots; ++i) {
        const uint32_t bit = 1u << i;
        const bool want = (flags & bit) != 0;
        // From a known state just the changed slots are touched: going from flags 7 to 3 disables
        // slot 2 alone.
        if (s.attribs != kUnknownAttribs && ((s.attribs & bit) != 0) == want) continue;
        if (want)
            glEnableVertexAttribArray(static_cast<GLuint>(i));
        else if (s.attribs != kUnknownAttribs || i < 3)
            glDisableVertexAttribArray(static_cast<GLuint>(i));
    }
    s.attribs = flags;
}

GLuint GLStateCache::currentProgram() { return state().program; }

// After invalidate() the getters return the sentinels until a value is set.
BlendFunc GLStateCache::currentBlendFunc() { return {state().blendSrc, state().blendDst}; }

GLuint GLStateCache::boundTexture(int unit) {
    if (unit < 0 || unit >= kMaxTextureUnits) return 0;
    return state().textures[unit];
}

}  // namespace eng
