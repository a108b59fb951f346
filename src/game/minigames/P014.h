#pragma once
// P014: ear wax (disease 14, ear, nose and throat room). An ear seen from the side, one of three looks
// drawn at random, with a winding canal; the child steers the lump of wax along the canal (the mask
// path rule) out of the ear's opening, where it fades with a trumpet flourish and notes fly in. Three
// seconds later the base's finish. The layout is pinned to the window's lower-right corner. Game
// thread only.
#include <cstdint>

#include "src/game/minigames/base/DiseaseBase.h"
#include "src/game/minigames/base/MaskPath.h"

class P014 : public DiseaseBase {
public:
    static constexpr const char* kLayouts[3] = {"disease/P014/P014.plist", "disease/P014/P014_2.plist",
                                                "disease/P014/P014_3.plist"};
    static constexpr const char* kMask = "disease/P014/003.png";
    static constexpr const char* kMusic = "particles/music.plist";
    static constexpr int kMusicZ = 10;
    static constexpr float kWaxFadeSeconds = 0.3f;
    static constexpr float kMusicSeconds = 3.0f;

    P014();
    static P014* create();
    bool initP014();

    // The layout's lower-right corner at the window's lower-right corner.
    void setPListRight();
    // Whether mask point (x, y) is on the canal.
    bool checkPointColor(float x, float y) const { return m_mask.isOnPath(x, y); }

    void onSpriteTouchAble2(eng::Node* node, void* data);
    bool onSpriteWillMoveTo2(eng::Node* node, void* data);
    void onSpriteMoving(eng::Node* node, void* data);
    void onCheckDisease();

    int getDraw() const { return m_draw; }
    const MaskPath& getMask() const { return m_mask; }
    const MaskStepRule& getStepRule() const { return m_rule; }
    eng::ParticleSystem* getMusic() const { return m_music.get(); }

private:
    int m_draw = -1;
    MaskPath m_mask;
    MaskStepRule m_rule;
    eng::RefPtr<eng::ParticleSystem> m_music;
    bool m_out = false;  // the wax has left the ear
};
