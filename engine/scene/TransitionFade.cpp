/*
 * Lays a solid colour over the two-scene swap of TransitionScene, with an opacity worked out
 * afresh from the progress at each draw. One painter is shared by all fades, and until it is set
 * the scenes simply change without an overlay.
 */
#include "engine/scene/TransitionFade.h"

#include <cmath>

namespace eng {

namespace {
TransitionFade::OverlayPainter& overlayPainter() {
    static TransitionFade::OverlayPainter painter;
    return painter;
}
}  // namespace

TransitionFade* TransitionFade::create(float duration, Scene* incoming) {
    return create(duration, incoming, Color3B::black());
}

TransitionFade* TransitionFade::create(float duration, Scene* incoming, const Color3B& color) {
    auto* t = new TransitionFade();
    if (!t->initWithDuration(duration, incoming, color)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

bool TransitionFade::initWithDuration(float duration, Scene* incoming) {
    return initWithDuration(duration, incoming, Color3B::black());
}

bool TransitionFade::initWithDuration(float duration, Scene* incoming, const Color3B& color) {
    if (!TransitionScene::initWithDuration(duration, incoming)) return false;
    m_color = color;
    return true;
}

uint8_t TransitionFade::getOverlayAlpha() const {
    const float p = getProgress();
    // A progress of 0.25 gives 0.5 and so alpha 128; 0.5 gives 255, the moment the base class
    // switches scenes, which hides the cut.
    const float a = p < 0.5f ? p * 2.f : (1.f - p) * 2.f;
    return static_cast<uint8_t>(std::lround(a * 255.f));
}

void TransitionFade::setOverlayPainter(OverlayPainter painter) { overlayPainter() = std::move(painter); }

void TransitionFade::drawOverlay() {
    if (overlayPainter()) overlayPainter()(m_color, getOverlayAlpha());
}

}  // namespace eng
