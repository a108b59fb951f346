#pragma once
// P016: a fish bone in the throat (disease 16, ear, nose and throat room). The throat in cross-section
// with a whole fish bone stuck in it; touched, the bone breaks into five pieces, which the child pulls
// one by one up the throat (the mask path rule) and out between the lips, where each pops and fades.
// The fifth piece out starts the base's finish. Game thread only.
#include <cstdint>

#include "src/game/minigames/base/DiseaseBase.h"
#include "src/game/minigames/base/MaskPath.h"

class ZQSprite;

class P016 : public DiseaseBase {
public:
    static constexpr const char* kLayout = "disease/P016/P016.plist";
    static constexpr const char* kMask = "disease/P016/008.png";
    static constexpr int kPieces = 5;
    static constexpr int kPiecePriority = -100;
    static constexpr float kPieceFadeSeconds = 0.5f;
    // The speed line the step rule writes.
    static constexpr const char* kSpeedLog = "onBoneWillMoveTo";

    P016();
    static P016* create();
    bool initP016();

    void onBeginIntoScene() override;
    // Whether mask point (x, y) is in the passage.
    bool checkPointColor(float x, float y) const { return m_mask.isOnPath(x, y); }

    void onBone(eng::Node* node, void* data);
    void onBoneTouchAble(eng::Node* node, void* data);
    bool onBoneWillMoveTo(eng::Node* node, void* data);
    void onDiseaseMoving(eng::Node* node, void* data);

    ZQSprite* getBone() const { return m_bone; }
    const MaskPath& getMask() const { return m_mask; }

private:
    ZQSprite* m_bone = nullptr;  // a layout child
    MaskPath m_mask;
    MaskStepRule m_rule;
};
