#pragma once
// Bad breath: a cloud round the mouth (no layout document, one tooth). Each drag step with the spray's
// tip in the cloud halves the alpha variance of the cloud's end colour, at most once per 200 ms; the
// eighth halving removes the cloud. Leaving the cloud keeps the halvings done.
#include <cstdint>

#include "src/game/dental/DentalBase.h"

namespace eng {
class ParticleSystem;
}

class Halitosis : public DentalBase {
public:
    static constexpr int kHalvings = 8;
    static constexpr int64_t kHalvingGapMs = 199;  // a halving needs more than this since the last
    static Halitosis* create();
    void initHalitosis(const char* cloudFile, ZQLayerPList* toothLayer, bool* flags, eng::ParticleSystem* spray);
    bool onLayerWillMoveTo(eng::Node* node, void* data) override;

    eng::ParticleSystem* getCloud() const { return m_cloud; }
    int getHalvings() const { return m_halvings; }

private:
    eng::ParticleSystem* m_cloud = nullptr;  // a child until removed
    eng::ParticleSystem* m_spray = nullptr;
    int64_t m_sprayStart = 0;
    bool m_inCloud = false;
    int m_halvings = 0;
};
