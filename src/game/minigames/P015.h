#pragma once
// P015: bad breath (disease 15, ear, nose and throat room). A spray bottle lies in the nurse's hand;
// while the child keeps it pressed a spray of particles runs and a hiss loops, and every smelly-breath
// puff the nozzle's box covers shrinks sideways back into the mouth until it is gone. The third puff
// gone starts the base's finish with the spray fading out. Game thread only.
#include <cstdint>
#include <string>

#include "src/game/minigames/base/DiseaseBase.h"

class SpriteDisease;

class P015 : public DiseaseBase {
public:
    static constexpr const char* kLayout = "disease/P015/P015.plist";
    static constexpr const char* kToolPicture = "disease/P015/004.png";
    static constexpr const char* kSprayParticles = "particles/spray.plist";
    static constexpr int kParticleTag = 10;
    static constexpr float kShrinkInterval = 0.01f;
    static constexpr float kShrinkStep = 0.01f;
    // At or below this width a puff is gone.
    static constexpr float kGoneScale = 0.1f;

    static P015* create();
    bool initP015();

    // Each puff shrinks towards the point where it touches the mouth.
    void setDiseaseAnchorPoint();
    // The spray tool: the bottle and its hidden particles (tag 10) in a 250 × 250 layer.
    LayerExpand* createParticleLayer(const std::string& picture, const std::string& particles);

    void onBeginIntoScene() override;
    void onHandToolTouchAble(eng::Node* node, void* data) override;
    void onHandToolTouchAfterCallBack() override;
    void onHandToolTouchEnd(eng::Node* node, void* data) override;
    void onHandToolTouching(eng::Node* spot, void* data) override;
    void onHandToolLeaveTarget(eng::Node* spot, void* data) override;

    void onCleanDiseaseTimer(float dt);
    // One step narrower; the new x-scale.
    float onCompress(SpriteDisease* spot);

    SpriteDisease* getCurrentSpot() const { return m_currentSpot.get(); }
    uint32_t getSprayEffect() const { return m_sprayEffect; }

private:
    // The particles of the tool in play (in the hand or dragged), or null.
    eng::Node* sprayParticles() const;

    eng::RefPtr<SpriteDisease> m_currentSpot;  // the last puff reported under the tool
    uint32_t m_sprayEffect = 0xFFFFFFFFu;       // the looping hiss
};
