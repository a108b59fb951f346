#pragma once
// P030: cases to hands (disease 30, room 9, the reception's nurse). The nurse's arm on the left holds a
// fan of five doctor's bags, each with its patient's face. One patient's hand at a time reaches in
// from the right and waits, shaking; the child drags the right bag into it and the hand takes it away.
// A wrong bag over the hand makes the patient say no (at most once per 3 s). After the fifth the
// nurse's arm withdraws and the game ends (no praise line).
//
// MODEL_GET_CALL marks the served patients (reset at each start). Every draw of a hand is logged
// ("randomModelHand: draw 2"). Game thread only.
#include <cstdint>
#include <string>

#include "engine/base/Geometry.h"
#include "src/game/minigames/base/DiseaseBase.h"

class SpriteDisease;

class P030 : public DiseaseBase {
public:
    static constexpr const char* kLayout = "disease/P030/P030.plist";
    static constexpr const char* kHandFolder = "model/hand/";
    static constexpr int kCaseInHandTag = 10;
    static constexpr int kHeldCaseZ = 2000;
    static constexpr int kHandZ = -1;
    static constexpr float kBackSeconds = 0.3f;
    static constexpr float kHandInDelay = 0.1f;
    static constexpr float kArmAwaySeconds = 1.0f;
    static constexpr float kArmAwayDistance = 350.f;
    static constexpr int64_t kVoiceIntervalMs = 3000;
    // Where a case rests in the patient's hand: the palm's centre.
    static constexpr float kPalmX = 128.f;
    static constexpr float kPalmY = 115.f;

    static P030* create();
    bool initP030();

    // The next patient's hand, or the end when all five are served.
    void creatHandLayer();
    // A random patient not yet served (marked now), −1 when all are.
    static int randomModelHand();
    static std::string creatHandFileName(int model);
    // The layout at the window's lower left.
    void setPlistLeft();
    void setCasePosition();
    // The case rotation (degrees) for case number 1–5, 0 outside.
    static float caseRotation(int number);
    // The hand's collision rectangle (hand space) for patient 0–4.
    static eng::Rect handRect(int model);

    void onSpriteTouchAble(eng::Node* node, void* data);
    void onSpriteCallMoving(eng::Node* node, void* data);
    void onSpriteCallTouchEnd(eng::Node* node, void* data);
    void onRegainHandCallBack() override;
    void onCleanDisease();

    // For tests and scripts: the patient whose hand is out (−1 at the end).
    int getHandModel() const { return m_handModel; }
    int64_t getLastVoiceTime() const { return m_lastVoiceTime; }

private:
    // A voice line at most once per 3000 ms (the first always).
    void speak(bool right);

    int64_t m_lastVoiceTime = 0;
    bool m_spoken = false;
    int m_handModel = -1;
    bool m_handLeaving = false;  // the hand has its case and goes: it takes nothing more, says nothing
};
