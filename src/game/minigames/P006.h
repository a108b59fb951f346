#pragma once
// P006: fleas (disease 6, surgery room). Fleas jitter in the patient's messy hair; the nurse hands over
// a vacuum cleaner that hums while it is held, and every flea its nozzle meets is sucked off. The last
// flea starts the base's finish with the cleaner fading out. Game thread only.
#include <cstdint>
#include <string>

#include "src/game/minigames/base/DiseaseBase.h"

class P006 : public DiseaseBase {
public:
    static constexpr const char* kLayout = "disease/P006/P006.plist";
    static constexpr const char* kCleaner = "disease/P006/003.png";
    static constexpr float kFleaAwaySeconds = 0.08f;

    static P006* create();
    bool initP006();

    // Every layout child whose key holds keyword becomes a jittering flea (status 1) in its slot.
    void changeDiseaseToSpriteFlea(const std::string& keyword);

    void onHandToolTouchAble(eng::Node* node, void* data) override;
    void onHandToolTouchEnd(eng::Node* node, void* data) override;
    void onHandToolTouching(eng::Node* spot, void* data) override;

    uint32_t getCleanerEffect() const { return m_cleanerEffect; }

private:
    void stopCleaner();

    uint32_t m_cleanerEffect = 0xFFFFFFFFu;  // the looping hum while the cleaner is held
};
