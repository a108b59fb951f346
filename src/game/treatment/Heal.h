#pragma once
// Heal: the treatment room. It reads the routing record (g_clickSprite), picks the room's background
// and the one mini-game (or the dental clinic) of the patient's room type and disease index from the
// mini-game catalogue, and owns the frame around it: the background, a toolbar with the back button
// (tag 3103), the curtain that opens when the scene has appeared and closes when the child leaves, and
// in the medicine room the x-ray examination that plays before mini-games 18–22 fade in.
//
// Closed (toolbar disabled) → opening (0.5 s curtain) → x-ray (medicine 18–22: 0.8 s slide-in, 1.6 s
// scan) → playing (onBeginIntoScene, toolbar enabled, banner shown) → the mini-game finishes by itself,
// or the back button closes the curtain into the hand-over scene (jump type 1).
//
// A room type or disease outside the tables, a disease without a registered mini-game, or no routing
// record: the room shows its background, the curtain opens and only the back button works (log line).
// Game thread only.
#include <functional>

#include "engine/scene/Layer.h"
#include "src/game/minigames/base/MiniGameRoom.h"

namespace eng {
class Scene;
}
class YRToolbar;
class ZQLayer;
class ZQSprite;

class Heal : public eng::Layer, public MiniGameRoom {
public:
    static constexpr int kMiniGameTag = 13;
    static constexpr int kMiniGameZOrder = 1;
    static constexpr int kBackButtonTag = 3103;
    static constexpr int kToolbarZOrder = 1000;
    static constexpr int kMedicineLayerZOrder = 100;
    static constexpr int kBackgroundZOrder = -10;
    static constexpr int kRayBackdropZOrder = -9;
    static constexpr float kXraySlideSeconds = 0.8f;
    static constexpr float kScanSeconds = 0.8f;
    static constexpr float kScanDistance = 916.0f;
    static constexpr float kFadeInSeconds = 0.6f;

    // A room of the room table.
    struct Room {
        const char* background = "disease/bg/001.png";
        int fixedDisease = -1;  // rooms 4–10 always play this one; −1: the record's (rooms 1–3)
        bool known = false;
    };
    static Room roomFor(int roomType);
    // Whether a ward room (1–3) plays that disease: 1–12; 13–17 and 32; 18–24. Rooms 4–10 take their
    // fixed one, any other room nothing.
    static bool roomTakesDisease(int roomType, int disease);

    static eng::Scene* scene();
    static Heal* create();
    // Starts a treatment without the lobby: a fresh routing record filled as a lobby tap fills it (sex
    // 2 for model 1, jump type 2) handed over through the hand-over scene. For runners and tests.
    static void startDirectly(int roomType, int disease, int modelIndex);
    bool init() override;

    void onEnterTransitionDidFinish() override;

    // The toolbar, for the mini-game base to disable and hide at a finish.
    YRToolbar* getToolBar() override { return m_toolbar; }

    void onButtonClick(eng::Node* sender);
    void onCurtainMoveEnd();
    void onCurtainMoveMid();
    void onMoveMedicineLayerAfter();
    void onSetMedicineVisible();
    void onPlayXraySound();
    void onPlayCurtainSound();

    // The room and disease this room was built for, and its mini-game (the child with tag 13) or null.
    int getRoomType() const { return m_roomType; }
    int getDiseaseIndex() const { return m_diseaseIndex; }
    eng::Node* getMiniGame() const;
    eng::Node* getPlainChild() const { return m_plainChild; }
    ZQSprite* getBackground() const { return m_background; }
    ZQSprite* getCurtain() const { return m_curtain; }
    ZQLayer* getMedicineLayer() const { return m_medicineLayer; }
    ZQSprite* getRayBackdrop() const { return m_rayBackdrop; }
    ZQSprite* getRayFrame() const { return m_rayFrame; }
    ZQSprite* getScanBar() const { return m_scanBar; }

private:
    void buildMedicineRoom();
    void createChild();
    void hideXray();
    void beginMiniGame();

    // Children, all of them; the engine's parent–child retention owns them.
    YRToolbar* m_toolbar = nullptr;
    ZQSprite* m_background = nullptr;
    ZQSprite* m_curtain = nullptr;
    ZQLayer* m_medicineLayer = nullptr;
    ZQSprite* m_rayBackdrop = nullptr;
    ZQSprite* m_rayFrame = nullptr;
    ZQSprite* m_scanBar = nullptr;
    eng::Node* m_plainChild = nullptr;
    std::function<void(eng::Node*)> m_begin;  // the mini-game's onBeginIntoScene
    int m_roomType = 0;
    int m_diseaseIndex = -1;
};
