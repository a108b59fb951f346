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
    quad.bl.vertices = {0, 0, 0};
    quad.br.vertices = {windowSize.width, 0, 0};
    quad.tl.vertices = {0, windowSize.height, 0};
    quad.tr.vertices = {windowSize.width, windowSize.height, 0};
    const Color4B c{color.r, color.g, color.b, alpha};
    quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = c;
    Renderer::getInstance()->drawQuads(&quad, 1, 0, program, BlendFunc::alphaNonPremultiplied());
}

}  // namespace eng
