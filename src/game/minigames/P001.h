#pragma once
// P001: an injection, then a plaster (disease 1, surgery room). The nurse hands over a syringe (needle
// down); over the injection point it injects by itself, the puncture shows, and the nurse brings a
// plaster that glides onto the puncture and finishes the game. Game thread only.
#include "src/game/minigames/base/DiseaseBase.h"

class P001 : public DiseaseBase {
public:
    static constexpr const char* kFolder = "disease/P001/";
    static constexpr const char* kPlaster = "disease/P002/001.png";
    static constexpr int kSyringeTag = 4;
    static constexpr int kPlasterTag = 10;
    static constexpr float kInjectSeconds = 2.5f;
    static constexpr float kPlungerSeconds = 2.0f;
    static constexpr float kPlungerRise = 25.f;
    static constexpr float kFadeSeconds = 0.3f;

    static P001* create();
    bool initP001();

    // The 40 × 200 syringe: liquid (tag 1), plunger (tag 2), barrel and needle (tag 3).
    static LayerExpand* createToolLayer();

    void onBeginIntoScene() override;
    void onHandToolTouching(eng::Node* spot, void* data) override;
    // The plunger is down: the puncture shows and the plaster comes.
    void onShotFinishCallBack();

private:
    // Layout point → the mini-game's space.
    eng::Point fromLayout(const eng::Point& point) const;
};
