#pragma once
// P021: the bones of a hand or a foot (disease 21, medicine room, under the x-ray), drawn at random. An
// x-ray shows a left and a right limb, each with one broken bone in two halves that the child turns
// back into line. When both halves of a bone are set they make way for the whole bone with a green
// tick; both limbs healed start the base's finish. The hand speaks disease 18's opening line. Game
// thread only.
#include <string>

#include "engine/base/Geometry.h"
#include "src/game/minigames/base/DiseaseBase.h"

class P021 : public DiseaseBase {
public:
    static constexpr const char* kHandLayout = "disease/P021/P021_hand.plist";
    static constexpr const char* kFootLayout = "disease/P021/P021_foot.plist";
    static constexpr int kHand = 0;
    static constexpr int kFoot = 1;

    static P021* create();
    bool initP021();

    // The start rotation and pivot of a bone by its key, for a draw r (0 … 19): the first of "up1",
    // "down1", "up2", "down2", "up3", "down3", "up4", "down4" the key holds. Other keys: 0, no new pivot.
    struct BoneStart {
        float rotation = 0;
        bool movesAnchor = false;
        eng::Point anchor;
    };
    static BoneStart boneStart(const std::string& key, int r);
    // The key of a bone's other half: "up" becomes "down", else "down" becomes "up".
    static std::string partnerKey(const std::string& key);

    // Every "disease" child becomes a bone turned to its start rotation about its pivot.
    void changeSpriteToSpriteBone();
    // A bone has been set: with its partner set too, both make way for the "good" picture.
    void moveBoneToCurrentRotate(eng::Node* node, void* data);

    void onBeginIntoScene() override;
    void gotoNextSceneBefore() override {}

    int getVariant() const { return m_variant; }

private:
    int m_variant = kHand;
};
