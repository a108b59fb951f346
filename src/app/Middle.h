#pragma once
// Middle: the hand-over scene between the lobby and the treatment room. It shows only a closed curtain;
// when it has appeared it frees unused textures and replaces itself, without a transition, with the
// destination the routing record (g_clickSprite) names. Game thread only.
#include <vector>

#include "engine/scene/Layer.h"

namespace eng {
class Scene;
}

class Middle : public eng::Layer {
public:
    static eng::Scene* scene();
    static Middle* create();
    bool init() override;

    void onEnterTransitionDidFinish() override;

    // Registers the effects of the coming treatment: the always list, then the list of the record's
    // room. Every file is added once, except "sop_up" and "one_case_ok", added on every ENT hand-over.
    static void addSoundEffect();

    // The always list and the room lists (room types 1, 2, 3, and the one for every other room).
    static const std::vector<const char*>& alwaysEffects();
    static const std::vector<const char*>& roomEffects(int roomType);
};
