#pragma once
// P023: a blood sample (disease 23, medicine room, no x-ray), the first half of the germ hunt. The nurse
// hands over a sample tube; with its needle on the vein the tube settles there and fills with blood in
// 4.8 s while "Hemospast" sounds every 2 s. The tube then drops away and the hand brings a small
// microscope; taking it fades to the microscope scene (P023_2), where the game goes on. P023 itself
// never finishes.
//
// A missing layout or picture gives a log line; the room's back button still leads out. Game thread only.
#include "src/game/minigames/base/DiseaseBase.h"

class ZQSprite;

class P023 : public DiseaseBase {
public:
    static constexpr const char* kFolder = "disease/P023/";
    static constexpr const char* kBloodPicture = "disease/P023/002.png";
    static constexpr const char* kTubePicture = "disease/P023/003.png";
    static constexpr const char* kMicroscopePicture = "disease/P023/004.png";
    static constexpr const char* kFillSound = "Hemospast";
    static constexpr int kToolTag = 10;
    static constexpr float kFillInterval = 0.1f;
    static constexpr float kFillStep = 0.02f;
    static constexpr float kFullFill = 0.95f;
    static constexpr float kSettleSeconds = 0.3f;
    static constexpr float kSoundSeconds = 2.0f;
    static constexpr float kDropSeconds = 0.8f;
    static constexpr float kDropDistance = 900.0f;
    static constexpr float kSceneFadeSeconds = 0.5f;

    static P023* create();
    bool initP023();

    // The tube: 20 × 100 with a wide touch area, the blood at its foot (y-scale 0) under the glass.
    LayerExpand* creatLayer();

    void onHandToolTouching(eng::Node* spot, void* data) override;
    void onHandToolTouchAfterCallBack() override;

    // The tube has settled on the vein: "Hemospast" every 2 s from now on.
    void onMoveToolLayerCurrent();
    void onPlaySound();
    void onAddBloodTimer(float dt);

    ZQSprite* getBlood() const { return m_blood.get(); }
    bool getSecondToolFlag() const { return m_secondTool; }
    int getFillTicks() const { return m_fillTicks; }

private:
    eng::RefPtr<ZQSprite> m_blood;  // in the tube
    bool m_secondTool = false;
    bool m_sceneAsked = false;
    int m_fillTicks = 0;
};
