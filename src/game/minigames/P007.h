#pragma once
// P007: mud rubbed off with a cotton swab (disease 7, surgery room). The nurse hands over the swab;
// every drag step with its tip over a smudge makes that smudge a little fainter until it is gone, and
// the last one gone starts the finish, the swab fading. Game thread only.
#include "src/game/minigames/base/DiseaseBase.h"

class P007 : public DiseaseBase {
public:
    static constexpr const char* kFolder = "disease/P007/";
    static constexpr const char* kSwab = "disease/P007/001.png";
    static constexpr int kSwabTag = 10;
    // Opacity taken off per drag step, and the opacity at which a smudge is gone: 98 steps from 255.
    static constexpr int kRubStep = 2;
    static constexpr int kRubFloor = 60;
    static constexpr long long kSwabSoundMs = 1000;

    static P007* create();
    bool initP007();

    void onHandToolTouching(eng::Node* spot, void* data) override;
    // A smudge left half rubbed stays as it is.
    void onHandToolLeaveTarget(eng::Node* spot, void* data) override;
};
