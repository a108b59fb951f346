#pragma once
// Yellow stains over kept healthy teeth: each brushing step on a stain takes 7 off its opacity, and a
// stain that would fall to 50 or below is gone (30 steps for a fully opaque one).
#include "src/game/dental/DentalBase.h"

class YellowTeeth : public DentalBase {
public:
    static constexpr int kBrushStep = 7;
    static constexpr int kGoneAt = 50;
    static YellowTeeth* create();
    void initYellowTeeth(const char* file, bool* flags, ZQLayerPList* toothLayer, int most, int least);
    bool onLayerWillMoveTo(eng::Node* node, void* data) override;
    void onHealDentalCallBack(eng::Node* node, void* data) override;
};
