#pragma once
// P012: a dirty cut (disease 12, surgery room). The nurse hands over a swab to clean the cut, then a
// gauze pad that covers it, then the syringe (P001's, needle up) for the injection mark that shows
// beside it; the injection finishes the game. Game thread only.
#include "src/game/minigames/base/DiseaseBase.h"

class P012 : public DiseaseBase {
public:
    static constexpr const char* kFolder = "disease/P012/";
    static constexpr const char* kSwab = "disease/P007/001.png";
    static constexpr const char* kGauze = "disease/P012/001.png";
    static constexpr int kSwabTag = 10;
    static constexpr int kGauzeTag = 20;
    static constexpr int kNeedleTag = 30;
    static constexpr long long kSwabSoundMs = 1000;
    // The cut is clean when one more step would take its opacity to 120 or less: 135 steps from 255.
    static constexpr int kCleanOpacity = 120;
    static constexpr float kFadeSeconds = 0.3f;
    static constexpr float kInjectSeconds = 2.0f;
    static constexpr float kPlungerRise = 29.f;

    static P012* create();
    bool initP012();

    // P001's syringe, upright, with the correct rectangle "Rect_002".
    LayerExpand* createNeedleToolLayer();

    void onHandToolTouching(eng::Node* spot, void* data) override;
    // The cut left half cleaned stays as it is.
    void onHandToolLeaveTarget(eng::Node* spot, void* data) override;
    void onHandToolTouchAfterCallBack() override;
    void onShotFinishCallBack();

    SpriteDisease* getCurrentSpot() const { return m_currentSpot.get(); }
    bool getSwabDone() const { return m_swabDone; }
    bool getGauzeDone() const { return m_gauzeDone; }
    bool getInjectionDone() const { return m_injectionDone; }

private:
    eng::Point fromLayout(const eng::Point& point) const;
    // The layout's rectangle of that key, or none (log line).
    const eng::Rect* rectOf(const char* key) const;

    eng::RefPtr<SpriteDisease> m_currentSpot;
    bool m_swabDone = false;
    bool m_gauzeDone = false;
    bool m_injectionDone = false;
    ZQSprite* m_mark = nullptr;  // the layout's "disease_002"
};
