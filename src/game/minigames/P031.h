#pragma once
// P031: the ambulance (disease 31, room 10, the patient the ambulance brought). The patient lies on the
// stretcher, breathing weakly. The child puts the oxygen mask on its face ("respirator" starts), then
// drags the defibrillator paddle onto its chest: a spark, the shock, the heart beats again, the patient
// smiles and the game ends with praise.
//
// The patient is drawn here, never the one of the ambulance game before (g_lastAmbulanceModelIndex,
// kept for the run), and written into the routing record. Every draw is logged ("initP031: draw 3").
// Game thread only.
#include <string>

#include "engine/base/Geometry.h"
#include "src/game/minigames/base/DiseaseBase.h"

class ZQSprite;
class ZQSpriteAni;

class P031 : public DiseaseBase {
public:
    static constexpr const char* kFolder = "disease/P031/";
    static constexpr const char* kPaddleAtRest = "disease/P031/002.png";
    static constexpr const char* kSparkFirst = "disease/P031/003.png";
    static constexpr const char* kPaddleOnChest = "disease/P031/004.png";
    static constexpr float kAnchorX = 0.09558824f;
    static constexpr float kAnchorY = 0.6978998f;
    static constexpr int kModelTag = 1;
    static constexpr int kExpressionTag = 2;
    static constexpr float kBackSeconds = 0.3f;
    static constexpr float kBobSeconds = 0.7f;
    static constexpr float kBobHeight = 20.f;
    static constexpr float kMaskOffsetX = 80.f;
    static constexpr float kSparkSeconds = 1.2f;
    static constexpr float kStartSoundSeconds = 0.5f;
    static constexpr float kOnChestSeconds = 0.7f;
    static constexpr float kTrembleSeconds = 0.06f;
    static constexpr float kScaleSeconds = 0.3f;
    static constexpr float kBigScale = 1.3f;
    static constexpr float kLitSeconds = 1.0f;
    static constexpr int kHeldPaddleZ = 1000;
    static constexpr int kPaddleOnChestZ = 100;
    // Far enough from the right edge that the figure grown to 1.3 at the heartbeat, with the paddle on its
    // chest, stays whole on a 4:3 screen.
    static eng::Point modelLayerPosition() { return eng::Point(798, 413); }
    static eng::Rect probeRect() { return eng::Rect(103, 356, 77, 153); }
    static eng::Rect machineClamp() { return eng::Rect(100, 100, 1000, 768); }

    static P031* create();
    bool initP031();

    // A model other than the last ambulance game's.
    static int drawModel();
    void creatModelLayer();
    void initMachineEvent();
    void onBeginIntoScene() override;

    // The mask.
    void onOxygenTouchAble(eng::Node* node, void* data);
    void onOxygenMoving(eng::Node* node, void* data);
    void onOxygenTouchEnded(eng::Node* node, void* data);
    void onMoveOxygenEnd();
    void onMoveOxygenSavePosition();
    // The paddle and its cable.
    void onLineSprite(eng::Node* node, void* data);
    void onTouchMachineAble(eng::Node* node, void* data);
    bool onMachineWillMove(eng::Node* node, void* data);
    void onMachinePowerMoving(eng::Node* node, void* data);
    void onMachinePowerTouchEnded(eng::Node* node, void* data);
    void onRestorePower();
    // The shock.
    void onLineStartShock();
    void onPlayStartSound();
    void onShockModelCallBack();
    void onShockModelAfterTimer(float dt);
    void onScaleBigModel();
    void onScaleNormalModel();
    void onScaleModelAfter();

    // For tests and scripts.
    ZQLayer* getModelLayer() const { return m_modelLayer; }
    ZQSprite* getPaddle() const { return m_paddle; }
    ZQSprite* getCable() const { return m_cable; }
    ZQSprite* getMask() const { return m_mask; }
    ZQSpriteAni* getSpark() const { return m_spark; }
    const eng::Rect& getCableTarget() const { return m_cableTarget; }
    const eng::Rect& getMaskTarget() const { return m_maskTarget; }
    int getStepCounter() const { return m_step; }
    bool isMaskPlaced() const { return m_step >= 1; }

private:
    void bob(eng::Node* node);

    ZQLayer* m_modelLayer = nullptr;  // a child of the layout
    ZQSprite* m_paddle = nullptr;      // "machine", a child of the layout, later of the model layer
    ZQSprite* m_cable = nullptr;       // "line"
    ZQSprite* m_mask = nullptr;        // "oxygen"
    ZQSpriteAni* m_spark = nullptr;    // a child of the layout
    eng::Rect m_cableTarget;
    eng::Rect m_maskTarget;
    int m_step = 0;
    bool m_shocked = false;
};
