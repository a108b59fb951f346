#pragma once
// P029: candies for five patients (disease 29, room 8, the reception's candy desk). Each patient wishes
// for one of five candies, shown in a thought bubble that pops up above it now and then. The candies are
// offered one at a time in random order; the child drags each to the patient who wants it. A right drop
// makes that patient laugh, a wrong one sends the candy back and the patient it landed on says no.
// Five deliveries end the game (no praise line: the patients speak during play).
//
// The wishes and the state of the game are the globals MODEL_CANDY_ORDER, MODEL_GET_CANDY,
// CANDY_APPEAR, CANDY_TWINKLE and PROMPT_APPEAR, reset at each start. Every random draw is logged
// ("randomCandy: draw 3") so that a script can state the draws it relies on. Game thread only.
#include <array>
#include <string>

#include "engine/base/Geometry.h"
#include "src/game/minigames/base/DiseaseBase.h"

class ZQSprite;

class P029 : public DiseaseBase {
public:
    static constexpr const char* kLayout = "disease/P029/P029.plist";
    static constexpr const char* kFolder = "disease/P029/";
    static constexpr const char* kBubblePicture = "disease/P029/009.png";
    static constexpr int kPatients = 5;
    static constexpr int kBubbleTag = 10;
    static constexpr float kPromptSeconds = 3.5f;
    static constexpr float kBubbleFadeSeconds = 0.5f;
    static constexpr float kBubbleShownSeconds = 2.5f;
    static constexpr float kPulseSeconds = 0.4f;
    static constexpr float kMissBackSeconds = 0.3f;
    static constexpr float kHitWaitSeconds = 0.5f;
    static constexpr float kHitFadeSeconds = 0.3f;
    static constexpr float kTouchMargin = 60.f;

    using Flags = std::array<bool, 5>;

    static P029* create();
    bool initP029();

    // A random index whose flag is not set (set when mark), −1 when all five are.
    static int randomCandy(Flags& flags, bool mark);
    // A wish per patient and its hidden, pulsing bubble (tag 10 on the patient).
    void randomPatientCandy();
    // The offered candy's target patient and correct rectangle (world space), from its picture's number.
    void setCandyCorrectRect(ZQSprite* candy);
    // The next bubble to show: −1 when all five are fed. lastPrompted is read and written.
    static int randomTwinkle(const Flags& fed, Flags& prompted, int& lastPrompted);
    int randomTwinkle(const Flags& fed, Flags& prompted) { return randomTwinkle(fed, prompted, m_lastPrompted); }

    void onCandyTouchAble(eng::Node* node, void* data);
    void onCandyMoving(eng::Node* node, void* data);
    void onCandyTouchEnded(eng::Node* node, void* data);
    void onGetCorrectCandyCallBack();
    void onCandyTwinkleTimer(float dt);
    void onFadeInLayer(eng::Node* bubble);
    // This game's voice: the sex by the patient (girl for 1), and only the form with sex and number.
    void onPlaySoundInPlayGame(int model, bool withSex, bool numbered, bool right, const std::string& suffix);
    using DiseaseBase::onPlaySoundInPlayGame;
    static std::string voiceLine(int model, bool withSex, bool numbered, bool right, const std::string& suffix,
                                 int n);

    // For tests and scripts.
    ZQSprite* getCandy() const { return m_candy; }
    ZQSprite* getPatient(int model) const;
    int getFedCount() const { return m_fedCount; }
    int getTargetPatient() const { return m_targetPatient; }
    const eng::Rect& getCorrectRect() const { return m_correctRect; }
    int getLastPrompted() const { return m_lastPrompted; }

private:
    // The candy's picture for candy c (0–4).
    static std::string candyPicture(int c);
    void pulse(eng::Node* node, float high, float low);
    // The layout rectangle "Rect_" + name in world space; false when the layout lacks it.
    bool patientRectInWorld(int model, eng::Rect& out) const;

    ZQSprite* m_candy = nullptr;  // a child of the layout
    int m_fedCount = 0;
    int m_lastPrompted = 0;
    int m_targetPatient = 0;
    eng::Rect m_correctRect;
};
