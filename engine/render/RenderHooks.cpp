/*
 * Forwards to the shared model-view stack and the Director singleton. The matrix is returned by
 * value, so later pushes and pops don't affect it.
 */
#include "engine/render/RenderHooks.h"

#include "engine/render/MatrixStack.h"
#include "engine/scene/Director.h"

namespace eng::renderhooks {

AffineTransform currentModelView() { return MatrixStack::modelView().top(); }

void addDirectorCounts(unsigned drawCalls, unsigned vertices) {
    Director* director = Director::getInstance();
    director->addDrawCalls(drawCalls);
    director->addVertices(vertices);
}

}  // namespace eng::renderhooks
