#include "engine/scene/FadeOverlay.h"

#include "engine/render/GLProgramCache.h"
#include "engine/render/Renderer.h"

namespace eng {

void FadeOverlay::draw(const Size& windowSize, uint8_t alpha, Color3B color) {
    if (alpha == 0) return;
    GLProgram* program = GLProgramCache::getInstance()->programForKey(GLProgramCache::kPositionColor);
    if (!program) return;
    V3F_C4B_T2F_Quad quad;
    // World coordinates directly: the overlay covers the window whatever the stack holds.
    quad.setRect(0, 0, windowSize.width, windowSize.height);
    quad.setColor(Color4B{color.r, color.g, color.b, alpha});
    Renderer::getInstance()->drawQuads(&quad, 1, 0, program, BlendFunc::alphaNonPremultiplied());
}

}  // namespace eng
