#pragma once
// Heal: the treatment room. This is the stand-in that keeps the game's road open until the real room
// lands: it opens its curtain, takes the patient's disease from its room's rotation and shows it, and
// its back button (tag 3103) sends the patient back to the lobby through the hand-over scene. Game
// thread only.
#include "engine/scene/Layer.h"

namespace eng {
class LabelTTF;
class Scene;
}
class ZQButton;
class ZQSprite;

class Heal : public eng::Layer {
public:
    static constexpr int kBackButtonTag = 3103;

    static eng::Scene* scene();
    static Heal* create();
    bool init() override;

    void onEnterTransitionDidFinish() override;

    void onBackClick(eng::Node* node, void* data);
    void onCurtainMoveEnd();
    void onMoveCurtainMid();

    int getDiseaseIndex() const { return m_diseaseIndex; }

private:
    ZQSprite* m_curtain = nullptr;  // a child
    ZQButton* m_back = nullptr;     // a child
    int m_diseaseIndex = -1;
    bool m_leaving = false;
};
