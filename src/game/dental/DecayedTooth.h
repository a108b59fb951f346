#pragma once
// Decayed teeth in two stages: germs (upper pictures) pop up one at a time every 2 s and are shot with
// the laser gun; the cavities below (lower pictures, shown from the start) are filled by holding the
// filler on them, each only once the germ above it is dead.
#include "src/game/dental/DentalBase.h"

class DecayedTooth : public DentalBase {
public:
    static constexpr float kGermInterval = 2.0f;
    static constexpr float kFillInterval = 0.05f;
    static constexpr int kFillStep = 40;
    static constexpr int kFillThreshold = 30;
    static DecayedTooth* create();
    void initDecayedTooth(const char* file, bool* flags, ZQLayerPList* toothLayer, int most, int least);
    void onIntoShooting();
    void onQuitShooting();
    void onIntoFillTooth();
    void onQuitFillTooth();
    void onAphidAniTimer(float dt);
    void onCleanCavitiesTimer(float dt);
    void onDecayedDead(eng::Node* germ);

    bool onLayerWillMoveTo(eng::Node* node, void* data) override;
    void onHealDentalCallBack(eng::Node* node, void* data) override;
    void onHealDentalMoveOut(eng::Node* node, void* data) override;
    void onInitToothDentalCallBack(ZQSprite* sprite, int toothIndex) override;

    int getGerms() const { return m_germs; }
    int getGermsShot() const { return m_germsShot; }
    eng::Node* getLastGerm() const { return m_lastGerm; }
    bool isFilling() const { return m_filling; }
    bool isShooting() const { return m_shooting; }

private:
    int m_germs = 0;
    int m_germsShot = 0;
    eng::Node* m_lastGerm = nullptr;  // a picture of the disorder layer
    bool m_filling = false;
    bool m_shooting = false;
};
