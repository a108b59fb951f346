#pragma once
// DiseaseBase: the frame of every treatment mini-game. A toolkit layer the treatment room adds as its
// child (tag 13), holding one layout document with the patient and the disease spots (children whose
// key contains "disease"), the tool hand and its callbacks, the clean test, the fixed finishing sequence
// that ends in the completion scene, the patient's faces and sounds, and the voice-over.
//
// A mini-game derives from it, loads its layout and tools and overrides the hooks. The patient comes
// from the routing record (g_clickSprite); without one the model index and disease index count as
// unknown (−1): no voice, no model sounds. Game thread only.
#include <cstdint>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "src/game/common/GameTypes.h"
#include "src/game/minigames/base/Hand.h"
#include "src/game/minigames/base/LayerExpand.h"
#include "src/toolkit/layer/ZQLayer.h"

namespace eng {
class ParticleSystem;
class Scene;
}  // namespace eng
class SpriteDisease;
class ZQLayerPList;
class ZQSprite;

class DiseaseBase : public ZQLayer {
public:
    // Tag of a mini-game in its room.
    static constexpr int kTag = 13;
    static constexpr const char* kNurseHand = "model/hand/nurse.png";
    static constexpr const char* kPatientHand = "model/hand/boy.png";
    // Z-order of the hand in the mini-game, and of the finish particles.
    static constexpr int kHandZ = 3;
    static constexpr int kFinishParticleZ = 1000;
    static constexpr float kDefaultHandMoveInTime = 0.7f;
    // The finish: praise, then after 1.0 s the celebration, then after 2.5 s the 0.5 s fade.
    static constexpr float kPraiseSeconds = 1.0f;
    static constexpr float kCelebrateSeconds = 2.5f;
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr float kToolFadeSeconds = 0.2f;
    static constexpr const char* kFinishParticles = "particles/white.plist";
    static constexpr const char* kFinishSound = "treat_over";

    // The scene the finish fades to; set by the game (the completion scene). Null: the finish stays.
    using NextSceneFunction = eng::Scene* (*)();
    static void setNextSceneFunction(NextSceneFunction function);
    static NextSceneFunction getNextSceneFunction();

    DiseaseBase();
    ~DiseaseBase() override;
    bool init() override;
    void onEnterTransitionDidFinish() override;

    // ===== Building ===================================================================================
    // Loads the layout document, centred in the window; false (log line, nothing added) when it cannot
    // be read.
    bool initWithFileName(const std::string& file, bool convertSpots, bool changeExpression);
    // folder + the patient model's layout name + ".plist".
    bool initWithClickModel(const std::string& folder, bool convertSpots, bool changeExpression);
    // Every layout child whose key contains keyword becomes a disease sprite (status 1) in its slot.
    void changeDiseaseToSpriteDisease(const std::string& keyword);

    // ===== Hand =======================================================================================
    void initHandWithFileName(const std::string& picture, const eng::Point& point, int tag);
    void initHandWithFileName(const std::string& picture, const eng::Rect& correctRect, const eng::Point& point,
                              int tag);
    void initHandWithFileNameAddTouchRect(const std::string& picture, float extraWidth, float extraHeight,
                                          const eng::Point& point, int tag);
    void initHandWithFileNameAddTouchRect(const std::string& picture, const eng::Rect& correctRect,
                                          float extraWidth, float extraHeight, const eng::Point& point, int tag);
    void initHandWithLayer(LayerExpand* tool, const eng::Point& point, int tag);
    void initHandWithPlate(ZQLayer* plate, const eng::Point& point, int tag);
    // Only create the nurse's hand (once), bound to the hooks, at z-order 3.
    void creatHand();
    // The same with the patient's hand.
    void initPatientHand();
    void creatPatientHand();

    // ===== Cleaning and finishing =====================================================================
    // All spots clean (also none at all): stores fadeTool and calls cleanAllDiseaseCallBack().
    void checkAllDiseaseClean(bool fadeTool);
    // One rubbing step: status 2, opacity down by step; at or below floor the spot is hidden and clean.
    void reduceOpacity(SpriteDisease* spot, int step, int floor);
    void cleanAllDiseaseAndNextScene();
    void gotoNextScene();
    // Fades the tool out over 0.5 s; with remove, takes it out at once and forgets it.
    void setToolLayerHideAndRemove(bool remove);
    // Whether the finishing sequence has started (it runs once per mini-game).
    bool getFinishStarted() const { return m_finishStarted; }

    // ===== Face and sound =============================================================================
    // The happy face of the layout's "expression" child and the happy sound (change-expression flag).
    void changeModelExpression(ZQLayerPList* layout);
    // The first `from` in the sprite's picture name becomes `to`.
    void changeModelExpression(ZQSprite* sprite, const char* from, const char* to);
    void onPlayModelHappySound();
    void onPlayModelPainSound();
    // Plays key when more than interval ms have passed since the last interval sound (the first always).
    void onPlayIntervalSound(long long intervalMs, const char* key);
    void onPlaySoundInPlayGame(bool withSex, bool numbered, bool right, const std::string& suffix);

    // The voice lines, as pure functions of the patient (n is the line number 1 or 2).
    static std::string inGameVoiceLine(int diseaseIndex, ModelSex sex, bool withSex, bool numbered, bool right,
                                       const std::string& suffix, int n);
    // The opening line that exists ("N_n", else "N_n" S), or "" (also for disease −1).
    static std::string openingVoiceLine(int diseaseIndex, ModelSex sex);
    // Plays a voice line when its file "sound/dub/<line>.mp3" exists and its key is registered.
    static bool playVoiceLine(const std::string& line);

    // ===== Hooks, in order ============================================================================
    virtual void onHandToolTouchAble(eng::Node* node, void* data);
    virtual void onHandToolTouchEnd(eng::Node* node, void* data);
    virtual void onHandToolTouching(eng::Node* spot, void* data);
    virtual void onHandToolLeaveTarget(eng::Node* spot, void* data);
    virtual void onMovingBoneCurrect(eng::Node* node, void* data);
    // The finishing sequence.
    virtual void cleanAllDiseaseCallBack();
    virtual void gotoNextSceneBefore();
    virtual void onHandToolTouchAfterCallBack();
    virtual bool onHandToolWillMoveTo(eng::Node* node, void* data);
    virtual void onHandOverToolCallBack();
    virtual void onRegainHandCallBack();
    // The opening voice-over.
    virtual void onBeginIntoScene();

    // ===== Members ====================================================================================
    ZQLayerPList* getLayerPList() const { return m_layout; }
    Hand* getHandLayer() const { return m_hand; }
    void setToolLayer(ZQLayer* tool) { m_toolLayer = tool; }
    ZQLayer* getToolLayer() const { return m_toolLayer.get(); }
    void setTouchOffset(const eng::Point& offset) { m_touchOffset = offset; }
    const eng::Point& getTouchOffset() const { return m_touchOffset; }
    void setCollisionRect(const eng::Rect& rect);
    const eng::Rect& getCollisionRect() const { return m_collisionRect; }
    void setPointCollisionFlag(bool flag) { m_pointCollisionFlag = flag; }
    bool getPointCollisionFlag() const { return m_pointCollisionFlag; }
    void setPointCorrectRectFlag(bool flag) { m_pointCorrectRectFlag = flag; }
    bool getPointCorrectRectFlag() const { return m_pointCorrectRectFlag; }
    void setHandMoveInTime(float seconds) { m_handMoveInTime = seconds; }
    float getHandMoveInTime() const { return m_handMoveInTime; }
    void setParticleFlag(bool flag) { m_particleFlag = flag; }
    bool getParitcleFlag() const { return m_particleFlag; }
    void setChangeExpressionFlag(bool flag) { m_changeExpressionFlag = flag; }
    bool getChangeExpressionFlag() const { return m_changeExpressionFlag; }
    bool getFadeToolFlag() const { return m_fadeToolFlag; }
    eng::ParticleSystem* getFinishParticle() const { return m_finishParticle.get(); }
    int64_t getLastVoiceNumber() const { return m_lastVoiceNumber; }
    int64_t getLastIntervalSoundTime() const { return m_lastIntervalSoundTime; }

    // The patient's model index, disease index and sex from the routing record (−1, −1, boy without).
    static int patientModelIndex();
    static int patientDiseaseIndex();
    static ModelSex patientModelSex();

protected:
    // Creates a hand of that picture (once) and binds its slots to the hooks.
    void createHandWith(const char* picture);
    // Makes a layout the game built and placed itself its layout document, as it stands (no
    // re-anchoring or centring); added as a child when it has no parent. The clean test and the spot
    // conversion then walk it.
    void setLayoutDocument(ZQLayerPList* layout);

    ZQLayerPList* m_layout = nullptr;  // a child
    Hand* m_hand = nullptr;            // a child
    eng::RefPtr<ZQLayer> m_toolLayer;
    eng::Point m_touchOffset;
    eng::Rect m_collisionRect;
    bool m_pointCollisionFlag = true;
    bool m_pointCorrectRectFlag = false;
    float m_handMoveInTime = kDefaultHandMoveInTime;
    bool m_particleFlag = false;
    bool m_changeExpressionFlag = false;
    bool m_fadeToolFlag = false;
    eng::RefPtr<eng::ParticleSystem> m_finishParticle;
    int64_t m_lastVoiceNumber = 0;
    int64_t m_lastIntervalSoundTime = 0;
    bool m_intervalSoundPlayed = false;
    bool m_cleanReported = false;   // the clean test has called the hook
    bool m_finishStarted = false;   // the base finishing sequence has begun
    bool m_celebrated = false;      // "treat_over", the happy face and the particles have been shown
    bool m_sceneChanged = false;    // the completion scene has been asked for
};
