#pragma once
// Patient: the dental clinic (disease 32, the ENT room). The chosen patient's face close up with the
// mouth wide open above a desk; two or three tooth disorders of different kinds drawn at random on the
// teeth, their tools on a tray below the mouth, and a tip board that names the disorder of the tool in
// hand. Around the treatment the patient stays alive: saliva fills the mouth and is sucked away with
// a straw, the pupils follow the finger, the face squints while a tool is held. When no afflicted
// tooth is left it celebrates and fades to the completion scene. A camera in its top toolbar takes a
// snapshot that can be mailed, shared or saved.
//
// The treatment room adds it as a plain child (it is never begun). Game thread only.
#include <array>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"

namespace eng {
class Node;
class Sprite;
}  // namespace eng

class DentalBase;
class YRSnapshotLayer;
class ZQLayer;
class ZQLayerPList;
class ZQSprite;
class ZQSpriteAni;

class Patient : public eng::Layer {
public:
    struct Look {
        const char* layout;  // the face document
        const char* folder;  // under "patient/": squint frames and the happy face
        const char* voice;   // stem of the "_treat" and "_haha" effects
        bool canine;         // the vampire's teeth and disorder documents
        bool alien;          // one squint sprite, no brows or hair hidden
    };
    // Model index 0–4 → its look; any other index shows the boy.
    static const Look& lookFor(int modelIndex);

    static constexpr int kKindCount = 6;
    static constexpr int kTrayZOrder = 1000;
    static constexpr int kHeldToolZOrder = 5000;
    static constexpr int kStrawFrontZOrder = 5001;
    static constexpr int kSnapshotZOrder = 10000;
    static constexpr int kWatermarkZOrder = 5000;
    static constexpr int kSprayTag = 11;
    static constexpr int kStrawTag = 32;
    static constexpr int kToolIdle = 10;
    static constexpr int kToolInMouth = 20;
    static constexpr float kStrawIdle = 1003.f;
    static constexpr float kStrawSucking = 1002.f;
    static constexpr float kEyeFollowing = -1.f;
    static constexpr float kEyeResting = 1.f;
    // The straw's mouth end, from its position, in the tray.
    static constexpr float kStrawTipX = -750.f, kStrawTipY = 206.f;
    // The tools' band on the tray: x, y, width, height.
    static constexpr float kBandX = 32.f, kBandWidth = 697.f;
    static constexpr const char* kRatingMessage =
        "If you like this game please rate it to keep free updates coming. Thanks!";

    static Patient* create();
    bool init() override;
    // A face document used instead of the look's (bad-input tests); empty puts the looks back.
    static void overrideFaceDocument(const std::string& file) { s_faceOverride = file; }

    // Fills values with count distinct kinds 0–5 (a repeated draw is drawn again).
    static void randomInt(int* values, int count);
    void creatDental(int count);
    void initDental();
    void initToolLayerEvent(ZQLayer* tool, ZQSprite* picture, const eng::Point& position, int tag);
    void initToolbarEvent();
    void initExtractionAni();

    // --- tools ----------------------------------------------------------------------------------------
    void onTouchAble(eng::Node* node, void* data);
    void onTouchMoving(eng::Node* node, void* data);
    void onTouchEnded(eng::Node* node, void* data);
    void onShowDentalPrompt(int layerTag, const char* key, bool secondStage);
    void onHideDentalPrompt(const char* key);

    // --- the face -------------------------------------------------------------------------------------
    void onExtraExpress();
    void onNormalExpress();
    void onSetBodyVisible(bool visible);
    void playPatientTreatSound(int look);

    // --- finishing ------------------------------------------------------------------------------------
    void onCleanAllDentalCallback();
    void onCleanAllDentalCallBackAfter(float dt);
    void onOverTreatAllDentalCallBack(float dt);
    void onChangeExpressionTimer(float dt);

    // --- saliva and straw -----------------------------------------------------------------------------
    void onCreatSaliva(eng::Node* node);
    void onCreatSalivaTimer(float dt);
    void onCleanSalivaTimer(float dt);
    void onStrawTouchAble(eng::Node* node, void* data);
    bool onStrawWillMoveTo(eng::Node* node, void* data);
    void onStrawTouchEnded(eng::Node* node, void* data);

    // --- pupils ---------------------------------------------------------------------------------------
    bool onEyeAniLayerBeforeMoving(eng::Node* node, void* data);

    // --- snapshot -------------------------------------------------------------------------------------
    void onToolbarClick(eng::Node* node, void* data);
    void onButtonClick(eng::Node* node);
    void screenShot(const char* frame);

    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // --- what tests and play drivers read -----------------------------------------------------------
    int getLook() const { return m_look; }
    const std::vector<int>& getDisorderKinds() const { return m_kinds; }
    // The disorder of a kind (its layer on the mouth layer), or null.
    DentalBase* getDisorder(int kind) const;
    // The disorder a tool tag belongs to, or null.
    DentalBase* getDisorderOfTool(int toolTag) const;
    ZQLayer* getTool(int tag) const;
    ZQLayer* getTray() const { return m_tray; }
    ZQSprite* getStraw() const { return m_straw; }
    ZQSprite* getSaliva() const { return m_saliva; }
    eng::Layer* getMouthLayer() const { return m_mouthLayer; }
    ZQLayerPList* getModelLayer() const { return m_modelLayer; }
    ZQLayerPList* getToothLayer() const { return m_toothLayer; }
    ZQLayerPList* getTipBoard() const { return m_tipBoard; }
    ZQLayerPList* getTopToolbar() const { return m_topToolbar; }
    ZQLayerPList* getExpressionLayer() const { return m_expressionLayer; }
    ZQLayer* getEyeFollowLayer() const { return m_eyeFollowLayer; }
    const std::vector<ZQSprite*>& getEyes() const { return m_eyes; }
    const std::vector<ZQSpriteAni*>& getSquints() const { return m_squints; }
    YRSnapshotLayer* getSnapshotLayer() const { return m_snapshot; }
    bool isToolHeld() const { return m_toolHeld; }
    bool isTreatmentOver() const { return m_treatmentOver; }
    // The hand-over to the completion scene waits for the snapshot to close.
    bool isHandOverWaiting() const { return m_handOverWaiting; }
    bool hasLeft() const { return m_left; }
    // The pupils' box and reach in the model layer (zero without the eye whites).
    const eng::Rect& getEyeBox() const { return m_eyeBox; }
    float getEyeReach() const { return m_eyeReach; }

private:
    // The face's "mouth" rectangle holds the world point.
    bool inMouth(const eng::Point& world) const;
    void stopSalivaTimers();
    void restartSalivaLater();
    void layOutTools();
    void buildSnapshotLayer();

    static inline std::string s_faceOverride;

    int m_look = 0;
    std::vector<int> m_kinds;
    bool m_toolHeld = false;
    bool m_treatmentOver = false;
    bool m_finishing = false;
    bool m_handOverWaiting = false;
    bool m_handOverScheduled = false;
    bool m_left = false;

    eng::Layer* m_mouthLayer = nullptr;  // children of this layer or of its children
    ZQLayerPList* m_modelLayer = nullptr;
    ZQLayerPList* m_toothLayer = nullptr;
    ZQLayerPList* m_tipBoard = nullptr;
    ZQLayerPList* m_topToolbar = nullptr;
    ZQLayerPList* m_expressionLayer = nullptr;
    ZQLayer* m_tray = nullptr;
    ZQSprite* m_saliva = nullptr;
    ZQSprite* m_straw = nullptr;
    ZQLayer* m_eyeFollowLayer = nullptr;
    std::vector<ZQSprite*> m_eyes;
    std::vector<ZQSpriteAni*> m_squints;
    YRSnapshotLayer* m_snapshot = nullptr;
    eng::Rect m_eyeBox;
    float m_eyeReach = 0;
};
