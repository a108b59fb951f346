#pragma once
// P009: ice on three swellings (disease 9, surgery room). The nurse hands over an ice pack; held on a
// swelling it settles there and presses it flat over 2 s, then can be moved on. The third swelling
// flat fades the ice and starts the finish. Game thread only.
#include "src/game/minigames/base/DiseaseBase.h"

class P009 : public DiseaseBase {
public:
    static constexpr const char* kFolder = "disease/P009/";
    static constexpr const char* kIce = "disease/P009/ice.png";
    static constexpr int kIceTag = 10;
    static constexpr long long kPickSoundMs = 1200;
    static constexpr float kSettleSeconds = 0.2f;
    static constexpr float kSinkSeconds = 2.0f;
    static constexpr float kCompressInterval = 0.1f;
    // Y-scale taken off per tick: 20 ticks, 2 s, from 1 to flat.
    static constexpr float kCompressStep = 0.05f;
    static constexpr int kSwellings = 3;
    static constexpr float kIceFadeSeconds = 0.3f;

    static P009* create();
    bool initP009();

    void onBeginIntoScene() override;
    void onHandToolTouchAble(eng::Node* node, void* data) override;
    void onHandToolTouching(eng::Node* spot, void* data) override;
    // The ice has settled on the current swelling: the press begins.
    void onToolMove();
    void onCompressTimer(float dt);

    SpriteDisease* getCurrentSpot() const { return m_currentSpot.get(); }
    int getFlattened() const { return m_flattened; }

private:
    eng::RefPtr<SpriteDisease> m_currentSpot;
    eng::RefPtr<ZQLayer> m_ice;  // the ice pressing, from its first swelling on
    int m_flattened = 0;
    bool m_pressing = false;  // from the ice's settling to the swelling's flat
};
