#pragma once
// Complete: the short celebration after a finished treatment. The treated patient rises into the middle
// of a sunny backdrop between two counter-rotating ray pictures while "victory" plays; after 3 s, or
// earlier on a tap, the curtain closes, the routing record is marked done (jump type 1, complete
// state 1) and the hand-over scene takes the child back to the lobby. It is the only place that marks
// a treatment completed. Game thread only.
//
// Without a routing record it shows the nurse and still leaves to the lobby (the hand-over scene goes
// to the lobby when it finds no record).
#include <string>

#include "engine/scene/Layer.h"

namespace eng {
class Scene;
}
class ZQLayer;
class ZQSprite;

class Complete : public eng::Layer {
public:
    static constexpr float kPatientDelay = 0.3f;
    static constexpr float kPatientRise = 0.8f;
    static constexpr float kStaySeconds = 3.0f;
    static constexpr int kCurtainZOrder = 5000;

    static eng::Scene* scene();
    static Complete* create();
    bool init() override;

    void onEnterTransitionDidFinish() override;

    // The patient picture for a model index: the nurse for anything but 0–4.
    static std::string patientPicture(int modelIndex);

    void gotoNextScene();
    void onLayerClick(eng::Node* node, void* data);
    void onPlayCurtainSound();
    void onMoveCurtainMid();
    void onPatientMoveToMiddle() {}

    ZQLayer* getClickLayer() const { return m_clickLayer; }
    ZQSprite* getCurtain() const { return m_curtain; }
    ZQSprite* getRaysA() const { return m_raysA; }
    ZQSprite* getRaysB() const { return m_raysB; }
    ZQSprite* getPatient() const { return m_patient; }

private:
    ZQLayer* m_clickLayer = nullptr;  // children, all of them
    ZQSprite* m_curtain = nullptr;
    ZQSprite* m_raysA = nullptr;
    ZQSprite* m_raysB = nullptr;
    ZQSprite* m_patient = nullptr;
    bool m_leaving = false;  // the curtain is closing: a later tap or timer leaves nothing twice
};
