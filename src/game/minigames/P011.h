#pragma once
// P011: salve spread on a rash until it fades (disease 11, surgery room). The tube of P010, opened and
// turned once taken; every drag step with its nozzle over the rash leaves a dab of cream and makes the
// rash fainter, and the rash gone starts the finish, the tube fading. Game thread only.
#include <cstdint>

#include "src/game/minigames/base/DiseaseBase.h"

class P011 : public DiseaseBase {
public:
    static constexpr const char* kFolder = "disease/P011/";
    static constexpr int kTubeTag = 10;
    static constexpr int kSalveZ = 100;
    static constexpr int64_t kBlobGapMs = 20;
    static constexpr long long kSwabSoundMs = 1000;
    // Opacity taken off per drag step, and the opacity at which the rash is gone: 175 steps from 255.
    static constexpr int kRubStep = 1;
    static constexpr int kRubFloor = 80;

    static P011* create();
    bool initP011();

    // The salve layer over the child "disease", its size.
    void initSalveLayer();
    // A dab at the tube's nozzle, unless the last one is less than 20 ms old.
    void addSalve();

    void onHandToolTouching(eng::Node* spot, void* data) override;
    void onHandToolTouchAfterCallBack() override;

    ZQLayer* getSalveLayer() const { return m_salveLayer; }
    int64_t getLastSalveTime() const { return m_lastSalveTime; }

private:
    ZQLayer* m_salveLayer = nullptr;  // a child of the layout
    int64_t m_lastSalveTime = 0;
    bool m_salveAdded = false;
};
