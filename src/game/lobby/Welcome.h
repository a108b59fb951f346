#pragma once
// Welcome: the hospital lobby. This is the stand-in that keeps the game's road open until the real
// lobby lands: one tappable patient of the ENT ward room on a plain background. It opens its curtain
// when it has appeared, then lets the routing record go; a tap fills a fresh record and closes the
// curtain into the hand-over scene. Game thread only.
#include "engine/scene/Layer.h"

namespace eng {
class Scene;
}
class SpritePatient;
class ZQSprite;

class Welcome : public eng::Layer {
public:
    static eng::Scene* scene();
    static Welcome* create();
    bool init() override;

    void onEnterTransitionDidFinish() override;

    void onPatientClick(eng::Node* node, void* data);
    void onCurtainMoveEnd();
    void onCurtainMoveMid();

    SpritePatient* getPatient() const { return m_patient; }

private:
    SpritePatient* m_patient = nullptr;  // a child
    ZQSprite* m_curtain = nullptr;       // a child
    bool m_leaving = false;
};
