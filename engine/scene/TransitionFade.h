#pragma once
// Fades the outgoing scene to a colour (black by default) over the first half, then the incoming
// scene from it over the second half. getOverlayAlpha() rises 0 → 255 and falls back to 0; the
// renderer draws the full-window quad through setOverlayPainter (the core draws nothing itself).
#include <functional>

#include "engine/base/Color.h"
#include "engine/scene/TransitionScene.h"

namespace eng {

class TransitionFade : public TransitionScene {
public:
    using OverlayPainter = std::function<void(const Color3B& color, uint8_t alpha)>;

    static TransitionFade* create(float duration, Scene* incoming);
    static TransitionFade* create(float duration, Scene* incoming, const Color3B& color);
    bool initWithDuration(float duration, Scene* incoming) override;
    bool initWithDuration(float duration, Scene* incoming, const Color3B& color);

    const Color3B& getFadeColor() const { return m_color; }
    // 0 → 255 over the first half, 255 → 0 over the second.
    uint8_t getOverlayAlpha() const;

    // Set once by the renderer; called after the scenes are visited while a fade plays.
    static void setOverlayPainter(OverlayPainter painter);

protected:
    void drawOverlay() override;

private:
    Color3B m_color = Color3B::black();
};

}  // namespace eng
