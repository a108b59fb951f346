#pragma once
// Shadows the GL state the engine changes most (current program, blend function, textures bound per
// unit, enabled vertex attributes) so redundant calls are skipped. Code that calls GL directly for
// these must either go through here or call invalidate() afterwards. Game thread only.
#include <GLES2/gl2.h>

#include <cstdint>

#include "engine/base/Color.h"

namespace eng {

class GLStateCache {
public:
    static constexpr int kMaxTextureUnits = 8;
    // Bits for enableVertexAttribs.
    static constexpr uint32_t kAttribFlagPosition = 1u << 0;
    static constexpr uint32_t kAttribFlagColor = 1u << 1;
    static constexpr uint32_t kAttribFlagTexCoord = 1u << 2;
    static constexpr uint32_t kAttribFlagPosColorTex = kAttribFlagPosition | kAttribFlagColor | kAttribFlagTexCoord;

    // Forgets everything (after the context was recreated, or after foreign GL code ran).
    static void invalidate();

    static void useProgram(GLuint program);
    static void blendFunc(GLenum src, GLenum dst);
    static void blendFunc(const BlendFunc& blend) { blendFunc(blend.src, blend.dst); }
    static void bindTexture2D(GLuint texture) { bindTexture2DN(0, texture); }
    static void bindTexture2DN(int unit, GLuint texture);
    // Deletes a texture and forgets it in every unit that had it bound.
    static void deleteTexture(GLuint texture);
    static void deleteProgram(GLuint program);
    // Enables exactly the attributes whose bits are set (bit i = attribute slot i), disables the rest.
    static void enableVertexAttribs(uint32_t flags);

    static GLuint currentProgram();
    static BlendFunc currentBlendFunc();
    static GLuint boundTexture(int unit);
};

}  // namespace eng
