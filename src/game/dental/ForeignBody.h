#pragma once
// Things stuck on kept healthy teeth (a crumb, a seed, a sweet): one touch of the tweezers' tip takes an
// object out, and it falls turning.
#include "src/game/dental/DentalBase.h"

class ForeignBody : public DentalBase {
public:
    static ForeignBody* create();
    void initForeignBody(const char* file, bool* flags, ZQLayerPList* toothLayer, int most, int least);
    bool onLayerWillMoveTo(eng::Node* node, void* data) override;
    void onHealDentalCallBack(eng::Node* node, void* data) override;
};
