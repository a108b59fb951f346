#pragma once
// Hidden decay in two stages: disguises (upper pictures) stand where the healthy teeth were; holding
// the scanner on one for 1.5 s while its head turns reveals the tooth and its decay (lower picture),
// which the repair pen then fades away.
#include "src/game/dental/DentalBase.h"

class HideDental : public DentalBase {
public:
    static constexpr int kScannerHeadTag = 62;
    static constexpr int kRepairActionTag = 100;
    static constexpr float kScanSeconds = 1.5f;
    static constexpr float kRepairSeconds = 0.6f;
    static HideDental* create();
    void initHideDental(const char* file, bool* flags, ZQLayerPList* toothLayer, int most, int least);
    void onIntoScan();
    void onQuitScan(bool restore);
    void onTurnScannerCallBack();
    void onHideCurrentDentalCallBack();
    void onRepairFinishedCalllBack(eng::Node* decay, void* tooth);

    bool onLayerWillMoveTo(eng::Node* node, void* data) override;
    void onHealDentalCallBack(eng::Node* node, void* data) override;
    void onHealDentalMoveOut(eng::Node* node, void* data) override;

    bool isScanning() const { return m_scanning; }
    bool isRepairing() const { return m_repairing; }

private:
    ZQSprite* scannerHead() const;

    bool m_scanning = false;
    bool m_repairing = false;
};
