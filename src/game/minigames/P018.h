#pragma once
// P018: chest bones (disease 18, medicine room, under the x-ray). The ribs of an x-rayed chest are
// knocked askew; the child turns each back into place with a finger (a bone turns about its pivot, it
// is never dragged). Every bone set starts the base's finish. Game thread only.
#include "src/game/minigames/base/DiseaseBase.h"

class SpriteBone;

class P018 : public DiseaseBase {
public:
    static constexpr const char* kLayout = "disease/P018/chest/P018.plist";
    // A bone starts kMinTurn … kMinTurn + kTurnRange − 1 degrees off, either way.
    static constexpr int kMinTurn = 20;
    static constexpr int kTurnRange = 20;

    static P018* create();
    bool initP018();

    // One start rotation: sign × (20 + c), sign and c drawn in that order.
    static float drawStartRotation();
    // Every "disease" child becomes a bone at its layout place, turned to a drawn start rotation.
    void changeSpriteToSpriteBone();
    // A bone has been set.
    void moveBoneToCurrentRotate(eng::Node* node, void* data);
};
