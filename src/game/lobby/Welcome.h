#pragma once
// Welcome: the hospital lobby, a building six screens tall scrolled floor by floor. From the bottom:
// the street (lobby layer y = H), the reception (0), three ward rooms (−H, −2H, −3H) and the roof
// (−4H). The first lobby of a run opens with a title (the "begin" sign and the bird; a tap rides the
// camera to the roof and back); later lobbies open their curtain on the floor the child left from.
//
// Welcome.cpp holds the scene, the scrolling, the title, the bird, the menu and the dialog;
// WelcomeArrivals.cpp holds what can become a patient: the ward patients, the reception items, the
// ambulance, the airplane and the tap that starts a treatment. Game thread only.
#include <array>
#include <cstdint>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"
#include "src/game/common/GameTypes.h"

namespace eng {
class Scene;
class Touch;
}  // namespace eng
class LayerMoving;
class SpritePatient;
class YRModalDialog;
class YRPopupMenu;
class YRToolbar;
class ZQLayer;
class ZQLayerPList;
class ZQNodePList;
class ZQSkeletonAnimation;
class ZQSprite;
class ZQSpriteAni;

class Welcome : public eng::Layer {
public:
    // Z-orders on the scene layer.
    static constexpr int kZLobby = 0;
    static constexpr int kZInfoDialog = 30;
    static constexpr int kZBirdHolder = 1000;
    static constexpr int kZCurtain = 5000;
    static constexpr int kZToolbar = 0;
    // Z-orders on the lobby layer.
    static constexpr int kZBuilding = 1;
    static constexpr int kZCar = 2;
    static constexpr int kZAirplane = 100;
    static constexpr int kZPopMenu = 999;
    static constexpr int kZBirdTapLayer = 1000;
    // Z-order of the ward patients in the building.
    static constexpr int kZRoomPatient = 100;

    static constexpr int kBirdTag = 80;
    static constexpr int kMenuTag = 3101;
    static constexpr int kMusicTag = 3102;
    static constexpr int kInfoTag = 126;
    static constexpr int kBackTag = 3103;
    static constexpr int kLobbyTouchPriority = -12;
    static constexpr int kDialogButtonPriority = -128;
    static constexpr float kSettleSeconds = 0.2f;
    static constexpr float kDoorKnobInterval = 5.0f;

    // Bird states: 1 "bird1" playing once, 2 "bird2" looping (a perch tap counts), 3 "bird3" after a
    // perch tap, 4 the start tap (left alone from then on).
    static constexpr int kBirdIdle = 0;
    static constexpr int kBirdLanding = 1;
    static constexpr int kBirdPerched = 2;
    static constexpr int kBirdTapped = 3;
    static constexpr int kBirdStarted = 4;

    static eng::Scene* scene();
    // Starts decoding the building's and the curtain's pictures off the game thread
    // (TextureCache::decodeAhead), quietly: the lobby's own load reports what is missing or broken.
    static void decodePicturesAhead();
    static Welcome* create();
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // The process-wide title flag: set when the process starts, cleared when the title ride ends.
    static bool isTitleShowing();
    static void setTitleShowing(bool showing);

    // ===== Building steps ===========================================================================
    void initCar();
    void creatRoomPatient();
    void onSetEvent();
    void initAirplane();
    void initBeginButtonEvent();
    void initPopMenu();
    void initSkeletonLayer();
    ZQSkeletonAnimation* createSkeleton(const std::string& json, const std::string& atlas, int tag,
                                        const std::string& animation, bool loop, float scale,
                                        const eng::Point& position);
    void cloudFlutter();
    void onMoveClodAfter(eng::Node* node);
    void onDoorKnobTimer(float dt);

    // ===== Scrolling =================================================================================
    void onLayerOnTouchAble(eng::Node* node, void* data);
    // data is the touch event; refusing the step answers false.
    bool onLayerOnMoving(eng::Node* node, void* data);
    void onLayerOnMoveEnded(eng::Node* node, void* data);
    void onSetWholeLayer(eng::Node* node);
    void onMoveToOtherFloor();

    // ===== Title and bird ===========================================================================
    void onClickBegin(eng::Node* node, void* data);
    void onClickBeginMiddle();
    void onClickBeginAfter();
    void onSkeletonLayerClick(eng::Node* node, void* data);
    void playSkeletonAnimation(int tag, const std::string& name, bool loop);
    ZQSkeletonAnimation* getSkeletonByTag(int tag) const;
    void updateBird(float dt);

    // ===== Menu and dialog ==========================================================================
    void onButtonClick(eng::Node* item);
    void onInfoDialogClick(eng::Node* node, void* data);
    void onShowMoreGameButton();

    // ===== Curtain ===================================================================================
    void onPlayCurtainSound();
    void onCurtainMoveEnd();

    // ===== Patients ==================================================================================
    // A model index 0–4 not yet placed in this lobby and other than exclude; marks it placed.
    int randomModel(int exclude);
    SpritePatient* changeToSpritePatient(ZQNodePList* layout, const std::string& key, ClickSpriteType roomType,
                                         int modelIndex, const eng::Rect& rect, bool clickable);
    void gotoHealScene(eng::Node* node, void* data);
    void onMoveCurtainMid();
    void onPlayPainSound();

    // ===== Ambulance =================================================================================
    void onCarMoveToDoor(eng::Node* node);
    void onCarMoveToRight();
    void setCarFirstPlace();
    // The ambulance drives up to the door (a settle ended on the street with the car away).
    void carArrive();
    // The ambulance drives away after its patient's treatment.
    void carLeave();

    // ===== Airplane ==================================================================================
    void showAirplane();
    void onAirplaneClick(eng::Node* node, void* data);
    void onAirplaneBack(eng::Node* node);
    void playAirplaneRotorAni();

    // ===== State =====================================================================================
    bool isReady() const { return m_ready; }
    void setReady(bool ready) { m_ready = ready; }
    int getBirdState() const { return m_birdState; }
    LayerMoving* getLobbyLayer() const { return m_lobby; }
    ZQLayerPList* getBuilding() const { return m_building; }
    YRModalDialog* getInfoDialog() const { return m_infoDialog; }
    ZQLayer* getBirdHolder() const { return m_birdHolder; }
    ZQLayer* getBirdTapLayer() const { return m_birdTapLayer; }
    ZQSprite* getCurtain() const { return m_curtain; }
    YRToolbar* getToolbar() const { return m_toolbar; }
    YRPopupMenu* getPopMenu() const { return m_popMenu; }
    ZQLayerPList* getCar() const { return m_car; }
    ZQLayerPList* getAirplane() const { return m_airplane; }
    // The ward patient of room 0–2 (surgery, ENT, medicine), or null.
    SpritePatient* getRoomPatient(int room) const;
    // The stand-in patient on the reception, until the arrivals take its place.
    SpritePatient* getPatient() const { return m_patient; }

private:
    // Floor heights: the window height.
    float floorHeight() const;

    bool m_ready = false;
    uint32_t m_ambulanceSoundId = 0;
    uint32_t m_airplaneSoundId = 0;
    int m_birdState = kBirdIdle;
    std::array<bool, 3> m_groanPlayed{};

    // Children (owned by the tree).
    LayerMoving* m_lobby = nullptr;
    ZQLayerPList* m_building = nullptr;
    YRModalDialog* m_infoDialog = nullptr;
    ZQLayer* m_birdHolder = nullptr;
    ZQLayer* m_birdTapLayer = nullptr;
    ZQSprite* m_curtain = nullptr;
    YRToolbar* m_toolbar = nullptr;
    YRPopupMenu* m_popMenu = nullptr;
    // Ambulance and airplane parts.
    ZQLayerPList* m_car = nullptr;
    ZQSpriteAni* m_carLight = nullptr;
    ZQLayerPList* m_airplane = nullptr;
    ZQSpriteAni* m_airplaneLight = nullptr;
    ZQSpriteAni* m_rotorAni1 = nullptr;
    ZQSpriteAni* m_rotorAni2 = nullptr;
    std::array<SpritePatient*, 3> m_roomPatients{};
    SpritePatient* m_patient = nullptr;
    bool m_doorKnobScheduled = false;
};
