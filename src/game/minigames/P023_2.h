#pragma once
// P023_2: germs under the microscope, the second half of the blood sample (P023) and the one mini-game
// that is a scene of its own. The screen shows the blood only through a round lens the child drags;
// everything else is dark. The germs are hidden until the lens's detector (a box at its centre) covers
// one: it shows, shakes for 0.4 s … 0.8 s and fades away, caught. A germ the lens leaves before it is
// caught hides again and must be found anew. The last germ caught ends the game with the praise and
// the completion scene; the back button closes the curtain and goes straight to the lobby.
//
// Nothing on screen but the toolbar, the curtain and one render texture: the background, the lens and
// the germ layout are hidden nodes drawn into it, each shown only for its drawing, every 0.01 s. The
// lens halves keep what lies under their opaque part and clear the rest.
//
// Missing pictures or germ layout give log lines; the back button still works. Game thread only.
#include <cstdint>

#include "engine/base/Ref.h"
#include "src/game/minigames/base/DiseaseBase.h"

namespace eng {
class RenderTexture;
class Scene;
}  // namespace eng
class YRToolbar;
class ZQSprite;

class P023_2 : public DiseaseBase {
public:
    static constexpr const char* kBackgroundPicture = "disease/P023/006.png";
    static constexpr const char* kLensLeftPicture = "disease/P023/007.png";
    static constexpr const char* kLensRightPicture = "disease/P023/008.png";
    static constexpr const char* kGermLayout = "disease/P023/worm/worm.plist";
    static constexpr const char* kBackPicture = "button/back.png";
    static constexpr int kBackButtonTag = 3103;
    static constexpr float kLensWidth = 2800;
    static constexpr float kLensHeight = 1536;
    static constexpr int kLensLeftZ = 756;
    static constexpr int kLensRightZ = 760;
    static constexpr int kToolbarZ = 1000;
    static constexpr float kRenderInterval = 0.01f;
    // The detector in the space of the left lens half.
    static constexpr float kDetectorX = 1369, kDetectorY = 733, kDetectorW = 57, kDetectorH = 68;
    static constexpr float kShakeWait = 0.4f;
    static constexpr float kShakeStepSeconds = 0.05f;
    static constexpr float kShakeStep = 10;
    static constexpr float kGermFadeSeconds = 0.3f;
    static constexpr float kBackgroundFadeSeconds = 1.0f;
    static constexpr float kCompleteDelay = 2.5f;

    // A new scene holding the game.
    static eng::Scene* scene();
    static P023_2* create();
    bool init() override;

    // Released textures, then one germ's voice; no opening voice.
    void onEnterTransitionDidFinish() override;
    // Replaces the base's finish: no happy face, no wait before "treat_over".
    void cleanAllDiseaseCallBack() override;
    void gotoNextSceneBefore() override;

    // Clears the render texture, then draws the background, the lens and the germs into it.
    void initRender();
    // Shows the node, draws it into the running render texture, hides it.
    void visitNode(eng::Node* node);
    // At most once a frame.
    void onRenderTimer(float dt);
    // After every drag step of the lens.
    void onSpriteMoving(eng::Node* node, void* data);
    void onHideWormCallBack(eng::Node* germ);
    void onPlayWormSound();
    void onButtonClick(eng::Node* sender);
    void onPlayCurtainSound();
    void onCurtainMoveMid();

    ZQSprite* getBackground() const { return m_background; }
    ZQLayer* getLensLayer() const { return m_lens; }
    ZQSprite* getLensLeft() const { return m_lensLeft; }
    ZQSprite* getLensRight() const { return m_lensRight; }
    eng::RenderTexture* getRenderTexture() const { return m_render; }
    YRToolbar* getToolBar() const { return m_toolbar; }
    ZQSprite* getCurtain() const { return m_curtain; }
    // The detector in world space (null rectangle without the left lens half).
    eng::Rect detectorInWorld() const;
    int getRenderCount() const { return m_renderCount; }

private:
    // All children of the layer.
    ZQSprite* m_background = nullptr;
    ZQLayer* m_lens = nullptr;
    ZQSprite* m_lensLeft = nullptr;
    ZQSprite* m_lensRight = nullptr;
    eng::RenderTexture* m_render = nullptr;
    YRToolbar* m_toolbar = nullptr;
    ZQSprite* m_curtain = nullptr;
    uint64_t m_renderedFrame = ~uint64_t{0};
    int m_renderCount = 0;
    bool m_leaving = false;
};
