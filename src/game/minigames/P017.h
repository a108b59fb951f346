#pragma once
// P017: a nosebleed (disease 17, ear, nose and throat room). Blood keeps running from the nose; the
// nurse hands over a cotton roll that only fits the first nostril, then a second for the other. Each
// cotton glides into its nostril and the plugged nostril shows; the blood stops as soon as the second
// cotton touches. The second plug in starts the base's finish, and the plugs slide away while the happy
// face shows. Game thread only.
#include "src/game/minigames/base/DiseaseBase.h"

class P017 : public DiseaseBase {
public:
    static constexpr const char* kFolder = "disease/P017/";
    static constexpr const char* kCotton = "disease/P017/002.png";
    static constexpr int kCottonTag = 10;
    // The first cotton is easier to take: its touch area grows by this much.
    static constexpr float kFirstCottonExtra = 60.f;
    static constexpr float kGlideSeconds = 0.3f;
    static constexpr float kSettleSeconds = 0.3f;
    // The running blood: a run down, hidden, back; then again after a pause, for ever.
    static constexpr float kFirstBleedDelay = 0.1f;
    static constexpr float kBleedSeconds = 1.0f;
    static constexpr float kBleedDrop = 400.f;
    static constexpr float kBleedBackSeconds = 0.1f;
    static constexpr float kBleedPause = 0.4f;
    static constexpr float kSlideSeconds = 0.8f;
    static constexpr float kSlideDrop = 768.f;

    static P017* create();
    bool initP017();

    void onBeginIntoScene() override;
    void onHandToolTouching(eng::Node* spot, void* data) override;
    void gotoNextSceneBefore() override;

    void onFirstNoseBleedAni();
    void onNoseBleedAni();
    void onPlayNoseBleedSound();
    void onFinishedClean();

    int getCottonsPlaced() const { return m_cottonsPlaced; }
    eng::Node* getBlood() const;
    // The blood still runs (its loop is going).
    bool isBleeding() const;

private:
    void giveCotton(const char* rectKey, bool larger);

    int m_cottonsPlaced = 0;
    eng::RefPtr<SpriteDisease> m_plugging;  // the nostril the cotton glides into
};
