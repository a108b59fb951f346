#pragma once
// Splash: the first scene, an empty layer that hands over to the lobby with a 0.5 s fade as soon as it
// has appeared. Game thread only.
#include "engine/scene/Layer.h"

namespace eng {
class Scene;
}

class Splash : public eng::Layer {
public:
    static constexpr float kFadeSeconds = 0.5f;

    static eng::Scene* scene();
    static Splash* create();
    bool init() override;

    void onEnterTransitionDidFinish() override;
    // Replaces the running scene with the lobby, through the fade.
    void onGotoNextSceneTimer(float dt);

private:
    bool m_handedOver = false;
};
