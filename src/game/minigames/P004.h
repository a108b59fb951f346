#pragma once
// P004: the pill of the patient's colour (disease 4, surgery room). A rash and a glow of one colour
// (red, yellow or blue, drawn at random) mark the patient; the nurse holds a plate of a red, a blue and
// a yellow pill. Offered while the mouth is closed, a pill is eaten: the right colour is swallowed and
// finishes the game, a wrong one is spat out and glides back to the plate. Game thread only.
#include <string>

#include "src/game/disease/SpriteDisease.h"
#include "src/game/minigames/base/DiseaseBase.h"

namespace eng {
class ParticleSystem;
}

class P004 : public DiseaseBase {
public:
    static constexpr const char* kFolder = "disease/P004/";
    static constexpr int kPillTag = 10;
    static constexpr float kChewSeconds = 1.0f;
    static constexpr float kFadeSeconds = 0.3f;
    static constexpr float kSwallowPause = 0.2f;
    static constexpr float kSpitSeconds = 0.15f;
    static constexpr float kSalivaFadeSeconds = 0.2f;
    static constexpr float kBackSeconds = 0.3f;
    static constexpr float kRestoreDelay = 1.0f;
    static constexpr float kSecondVoiceDelay = 1.0f;

    static P004* create();
    bool initP004();
    // The same with the colour given (1 red, 2 yellow, 3 blue) instead of drawn.
    bool initP004WithColor(PillColor color);

    // The plate of three pills.
    ZQLayer* createToolLayer();
    LayerExpand* creatToolLayer(const std::string& picture, PillColor color, const eng::Point& point);

    void onBeginIntoScene() override;
    void onHandToolTouchAble(eng::Node* node, void* data) override;
    void onHandToolTouching(eng::Node* spot, void* data) override;

    void onOpenMouth(eng::Node* pill);
    void onOpenMouthAfter(eng::Node* pill);
    void onToolLayerRestore(eng::Node* pill);
    void onPlayPatientSoundAfter();

    PillColor getPatientColor() const { return m_color; }
    eng::ParticleSystem* getColorParticles() const { return m_particles.get(); }
    ZQSprite* getExpression() const { return m_expression.get(); }

private:
    PillColor m_color = PILL_COLOR_NONE;
    eng::RefPtr<eng::ParticleSystem> m_particles;
    eng::RefPtr<ZQSprite> m_expression;
};
