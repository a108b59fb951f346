/*
 * Hooks the renderer into the director's frame. install() registers beforeDraw() and afterDraw(),
 * which bracket the drawing of a scene, and a painter for the fade transition. The two hooks share
 * s_forcedFrame, through which a frame drawn only for a capture is switched on and then off again.
 */
#include "engine/scene/SceneRenderer.h"

#include <GLES2/gl2.h>

#include "engine/base/Clock.h"
#include "engine/platform/GLView.h"
#include "engine/render/FrameCapture.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/Renderer.h"
#include "engine/render/StatsOverlay.h"
#include "engine/scene/ClippingScissor.h"
#include "engine/scene/Director.h"
#include "engine/scene/FadeOverlay.h"
#include "engine/scene/TransitionFade.h"

namespace eng {

namespace {
Color4F s_clearColor{0, 0, 0, 1};
// Set when a capture request turned drawing on for one frame of a run that skips frames.
bool s_forcedFrame = false;

void beforeDraw() {
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    Renderer* renderer = Renderer::getInstance();
    // A frame somebody captures is drawn even when the run skips frames.
    if (!renderer->isDrawingEnabled() && FrameCapture::hasRequests()) {
        // Has to precede beginFrame(), so that the whole frame runs with drawing enabled;
        // afterDraw() turns it off again.
        renderer->setDrawingEnabled(true);
        s_forcedFrame = true;
    }
    renderer->beginFrame();
    if (!view) return;
    const Rect viewport = view->getViewPortRect();
    glViewport(static_cast<GLint>(viewport.origin.x), static_cast<GLint>(viewport.origin.y),
               static_cast<GLsizei>(viewport.size.width), static_cast<GLsizei>(viewport.size.height));
    // Design points onto the viewport: the scale is the same both ways under the fixed-height policy.
    const Point origin = view->getVisibleOrigin();
    // Dividing by the scale gives design points: a viewport 1920 wide at scale 1.5 spans 1280
    // points, starting at the visible origin.
    const float width = viewport.size.width / view->getScaleX();
    const float height = viewport.size.height / view->getScaleY();
    renderer->setProjection(Matrix44::ortho(origin.x, origin.x + width, origin.y, origin.y + height));
    glDisable(GL_DEPTH_TEST);
    // Must come before the clear, which the scissor test would otherwise confine to its box.
    glDisable(GL_SCISSOR_TEST);
    renderer->clear(s_clearColor);
}

void afterDraw() {
    Director* director = Director::getInstance();
    Renderer* renderer = Renderer::getInstance();
    renderer->flush();
    if (StatsOverlay::isEnabled())
        StatsOverlay::frameDrawn(Clock::current().now(), director->getDrawCalls(), director->getVertices(),
                                 director->getWinSize());
    // Pushes out the overlay's own quads before captures are served, so a captured picture
    // includes the statistics.
    renderer->flush();
    if (GLView* view = director->getOpenGLView()) {
        if (FrameCapture::hasRequests()) {
            const Size frame = view->getFrameSize();
            FrameCapture::serveRequests(static_cast<int>(frame.width), static_cast<int>(frame.height));
        }
    }
    renderer->endFrame();
    // Only undoes what beforeDraw() forced; a run with drawing enabled is left alone.
    if (s_forcedFrame) {
        renderer->setDrawingEnabled(false);
        s_forcedFrame = false;
    }
}
}  // namespace

void SceneRenderer::install() {
    Director* director = Director::getInstance();
    director->setBeforeDrawHook(&beforeDraw);
    director->setAfterDrawHook(&afterDraw);
    // The painter asks for the window size on each call, so it follows a change of size without a
    // new install().
    TransitionFade::setOverlayPainter([](const Color3B& color, uint8_t alpha) {
        FadeOverlay::draw(Director::getInstance()->getWinSize(), alpha, color);
    });
}

// Takes effect at the next beforeDraw(); a frame already cleared keeps its colour.
void SceneRenderer::setClearColor(const Color4F& color) { s_clearColor = color; }

Color4F SceneRenderer::getClearColor() { return s_clearColor; }

}  // namespace eng
