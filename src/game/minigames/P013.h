#pragma once
// P013: sore eyes (disease 13, ear, nose and throat room). The nurse hands over a dropper, which turns
// tip-down as it is taken; over an eye it glides above it and drips tears for about 4.7 s while the
// redness fades, and cannot be dragged meanwhile. The second eye clean starts the base's finish with
// the dropper fading out. Game thread only.
#include "src/game/minigames/base/DiseaseBase.h"

class P013 : public DiseaseBase {
public:
    static constexpr const char* kFolder = "disease/P013/";
    static constexpr const char* kDropper = "disease/P013/001.png";
    static constexpr const char* kTears = "particles/tear.plist";
    static constexpr int kDropperTag = 10;
    // The dropper taken: turned tip-down.
    static constexpr float kTurnedRotation = -130.f;
    static constexpr float kTurnSeconds = 0.5f;
    static constexpr float kGlideSeconds = 0.5f;
    // Above the eye, by this much over its upper edge.
    static constexpr float kAboveEye = 35.f;
    // The tip in the dropper's own space; the tears there, turned back upright.
    static constexpr float kTipX = 31.f, kTipY = 140.f;
    static constexpr float kTearRotation = 130.f;
    static constexpr float kFirstDropSeconds = 0.85f;
    static constexpr float kDropInterval = 1.1f;
    static constexpr float kCleanInterval = 0.04f;
    static constexpr int kCleanStep = 2;
    static constexpr int kCleanFloor = 20;

    static P013* create();
    bool initP013();

    void onBeginIntoScene() override;
    void onHandToolTouchAfterCallBack() override;
    void onHandToolTouching(eng::Node* spot, void* data) override;

    void onCleanDieaseTimer(float dt);
    // The dropper is above the eye: the tears start, the drip sound follows.
    void onPlaySound();
    void onFirstPlayEyeDropsSound(float dt);
    void onPlayEyeDropsSound(float dt);

    SpriteDisease* getCurrentSpot() const { return m_currentSpot.get(); }
    eng::ParticleSystem* getTears() const { return m_tears.get(); }
    // An eye is being treated (from the touch until it is clean).
    bool isDripping() const { return m_dripping; }

private:
    eng::RefPtr<SpriteDisease> m_currentSpot;
    eng::RefPtr<eng::ParticleSystem> m_tears;  // a child of the dropper once made
    bool m_dripping = false;
};
