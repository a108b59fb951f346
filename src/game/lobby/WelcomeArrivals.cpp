// The lobby's arrivals and the tap that starts a treatment: the three ward patients, the reception
// items and the nurse, the ambulance at the door and the airplane on the roof.
#include <array>
#include <cstdint>
#include <string>

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "src/app/Curtain.h"
#include "src/app/Middle.h"
#include "src/game/common/GameState.h"
#include "src/game/common/SpritePatient.h"
#include "src/game/lobby/LayerMoving.h"
#include "src/game/lobby/Welcome.h"
#include "src/toolkit/action/ZQInstantActions.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSpriteAni.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {

constexpr const char* kTag = "ZQUtils";
constexpr unsigned kForever = static_cast<unsigned>(-1);
// The wheels' spin while driving; tagged so stopping it leaves the car's other actions alone.
constexpr int kWheelSpinTag = 7201;
constexpr float kCarDriveSeconds = 2.0f;
constexpr int kPatientGate = 2000;  // ms between accepted patient taps

// Airplane states (its user tag).
constexpr float kAirplaneAway = -1.0f;
constexpr float kAirplaneLanding = 1.0f;
constexpr float kAirplaneLanded = 2.0f;
constexpr float kAirplaneTakingOff = 3.0f;

struct WardRoom {
    int* lastModel;
    ClickSpriteType roomType;
    eng::Point place;  // in the building
};

struct ReceptionItem {
    const char* key;
    ClickSpriteType roomType;
    eng::Rect rect;  // touch rectangle in the item's own space
};

constexpr std::array<ReceptionItem, 5> kReception = {{
    {"floor_001", CLICK_FLOOR_001, eng::Rect(323, 158, 503, 501)},
    {"floor_002", CLICK_FLOOR_002, eng::Rect(316, 375, 230, 192)},
    {"floor_003", CLICK_FLOOR_003, eng::Rect(864, 232, 82, 64)},
    {"floor_004", CLICK_FLOOR_004, eng::Rect(437, 299, 206, 286)},
    {"nurse", CLICK_NURSE, eng::Rect(10, -2, 133, 416)},
}};

eng::Size winSize() { return eng::Director::getInstance()->getWinSize(); }

void spinWheel(eng::Node* wheel) {
    if (!wheel) return;
    wheel->stopActionByTag(kWheelSpinTag);
    eng::Action* spin = eng::RepeatForever::create(eng::RotateBy::create(0.1f, 30.0f));
    spin->setTag(kWheelSpinTag);
    wheel->runAction(spin);
}

void stopWheel(eng::Node* wheel) {
    if (wheel) wheel->stopActionByTag(kWheelSpinTag);
}

// The car on the move: siren, spinning wheels and flashing light, towards the lobby point under the
// world point (worldX, 0); then arrived. The siren's sound identifier.
uint32_t driveCar(ZQLayerPList* car, ZQSpriteAni* light, eng::Node* lobby, float worldX, eng::FiniteTimeAction* arrived) {
    const uint32_t sound = ZQUtils::playEffect("Ambulance");
    car->stopAllActions();
    car->setVisible(true);
    spinWheel(car->getSubNodeByKey("wheel1"));
    spinWheel(car->getSubNodeByKey("wheel2"));
    if (light) {
        light->setVisible(true);
        light->playAni(true, true, false);
        light->setOpacity(255);
    }
    if (eng::Node* own = car->getSubNodeByKey("light")) own->setVisible(false);
    const eng::Point target = lobby->convertToNodeSpace(eng::Point(worldX, 0));
    car->runAction(eng::Sequence::create(eng::MoveTo::create(kCarDriveSeconds, target), arrived));
    return sound;
}

void stopCar(ZQLayerPList* car, ZQSpriteAni* light) {
    if (!car) return;
    stopWheel(car->getSubNodeByKey("wheel1"));
    stopWheel(car->getSubNodeByKey("wheel2"));
    if (light) light->stopAni(true);
}

}  // namespace

// ===== Patients ========================================================================================

int Welcome::randomModel(int exclude) {
    bool any = false;
    for (int i = 0; i < MODEL_COUNT; ++i) any = any || (!MODEL_APPEAR_FLAG[static_cast<size_t>(i)] && i != exclude);
    if (!any) {
        // Drawing on would never end.
        eng::log(kTag, "%s: %s %d", "randomModel", "no model left besides", exclude);
        return -1;
    }
    for (;;) {
        const int model = ZQUtils::randomInt(MODEL_COUNT);
        if (MODEL_APPEAR_FLAG[static_cast<size_t>(model)] || model == exclude) continue;
        MODEL_APPEAR_FLAG[static_cast<size_t>(model)] = true;
        return model;
    }
}

void Welcome::creatRoomPatient() {
    MODEL_APPEAR_FLAG.fill(false);
    const std::array<WardRoom, 3> rooms = {{
        {&g_lastSurgeryModelIndex, CLICK_SURGERY_ROOM, eng::Point(950, 1830)},
        {&g_lastEntModelIndex, CLICK_ENT_ROOM, eng::Point(619, 2568)},
        {&g_lastMedicineModelIndex, CLICK_MEDICINE_ROOM, eng::Point(930, 3336)},
    }};
    for (size_t i = 0; i < rooms.size(); ++i) {
        const WardRoom& room = rooms[i];
        const int model = randomModel(*room.lastModel);
        if (model < 0) continue;
        *room.lastModel = model;
        SpritePatient* patient = SpritePatient::create(ZQUtils::createFileName("model/small/", model + 1, 3, ".png"));
        if (!patient) continue;
        patient->setRoomType(room.roomType);
        patient->setModelIndex(model);
        patient->setPosition(room.place);
        patient->noClickMoveEffect();
        patient->touchPriority = -8;
        patient->swallowTouches = true;
        patient->setOnClick(this, &Welcome::gotoHealScene);
        if (m_building) {
            m_building->addChild(patient, kZRoomPatient);
        } else if (m_lobby) {
            // No building: the patient still waits on its floor, where the building would have put it.
            const eng::Size win = winSize();
            patient->setPosition(room.place + eng::Point(win.width / 2 - 512, -768));
            m_lobby->addChild(patient, kZRoomPatient);
        } else {
            continue;
        }
        m_roomPatients[i] = patient;
    }
}

SpritePatient* Welcome::changeToSpritePatient(ZQNodePList* layout, const std::string& key, ClickSpriteType roomType,
                                              int modelIndex, const eng::Rect& rect, bool clickable) {
    if (!layout) return nullptr;
    ZQSprite* sprite = layout->getSubSpriteByKey(key);
    if (!sprite) {
        eng::log(kTag, "%s: %s", "changeToSpritePatient: no sprite", key.c_str());
        return nullptr;
    }
    SpritePatient* patient = sprite->getSpriteFileName().empty() ? SpritePatient::create()
                                                                 : SpritePatient::create(sprite->getSpriteFileName());
    if (!patient) return nullptr;
    ZQBase::copyProperties(sprite, patient, false);
    patient->setRoomType(roomType);
    patient->setModelIndex(modelIndex);
    patient->noClickMoveEffect();
    patient->moveAble = false;
    patient->touchPriority = -9;
    patient->setCustomizeTouchRect(rect, true);
    patient->setOnClick(this, &Welcome::gotoHealScene);
    patient->clickAble = clickable;
    layout->setSubNode(key, patient);
    return patient;
}

void Welcome::onSetEvent() {
    if (!m_building) return;
    for (const ReceptionItem& item : kReception)
        changeToSpritePatient(m_building, item.key, item.roomType, -1, item.rect, true);
    if (auto* nurse = dynamic_cast<SpritePatient*>(m_building->getSubNodeByKey("nurse")))
        nurse->setNewTouchPriority(-100);
    if (eng::Node* knob = m_building->getSubNodeByKey("doorknob"))
        ZQUtils::setNodeAnchorPoint(knob, eng::Point(0.4666666f, 0.9210526f));
}

void Welcome::gotoHealScene(eng::Node* node, void*) {
    auto* patient = dynamic_cast<SpritePatient*>(node);
    if (!patient || !m_lobby) return;
    // Every refusal comes before anything is written or the shared gate is used: a refused tap
    // (ambulance still driving) leaves the record and the next tap's chance alone.
    if (isTitleShowing() || !m_ready) return;
    if (patient->getRoomType() == CLICK_CAR && !g_carAppearFlag) return;
    if (!ZQUtils::canClick(kPatientGate)) return;

    g_layerPosition = m_lobby->getSavedPosition();
    g_clickSprite = patient;  // retained until the next lobby's curtain has opened
    if (patient->getModelIndex() == 1) patient->setModelSex(MODEL_SEX_GIRL);

    ZQUtils::stopAllEffect();
    m_lobby->setEnabled(false, true);
    m_ready = false;
    Curtain::close(m_curtain, [this] { onMoveCurtainMid(); });
}

void Welcome::onMoveCurtainMid() {
    unschedule(&Welcome::onDoorKnobTimer);
    if (g_clickSprite) g_clickSprite->setJumpType(JUMP_TO_HEAL);
    eng::Director::getInstance()->replaceScene(Middle::scene());
}

void Welcome::onPlayPainSound() {
    if (!m_lobby) return;
    const float h = floorHeight();
    const float y = m_lobby->getPositionY();
    const std::array<int, 3> models = {g_lastSurgeryModelIndex, g_lastEntModelIndex, g_lastMedicineModelIndex};
    for (size_t i = 0; i < models.size(); ++i) {
        if (y != -static_cast<float>(i + 1) * h || m_groanPlayed[i]) continue;
        m_groanPlayed[i] = true;
        const std::string stem = modelSoundStem(models[i]);
        if (!stem.empty()) ZQUtils::playEffect((stem + "_pain").c_str());
    }
}

// ===== Ambulance =======================================================================================

void Welcome::initCar() {
    if (!m_lobby) return;
    m_car = ZQLayerPList::create("welcome/car.plist", false);
    if (!m_car) {
        eng::log(kTag, "%s: %s", "initCar", "no car layout, the street stays empty");
        return;
    }
    const eng::Size win = winSize();
    m_car->setAnchorPoint(eng::Point(0.5f, 0.0f));
    m_car->ignoreAnchorPointForPosition(false);
    if (g_carAppearFlag) {
        m_car->setPosition(eng::Point(win.width / 2, -win.height));
    } else {
        m_car->setPosition(eng::Point(-win.width / 2, -win.height));
        m_car->setVisible(false);
    }
    m_lobby->addChild(m_car, kZCar);

    if (ZQSprite* light = m_car->getSubSpriteByKey("light")) {
        m_carLight = ZQSpriteAni::create("welcome/car/002.png");
        m_carLight->initAni("welcome/car/", 2, 0.1f, kForever, true, 2, 3);
        m_carLight->setPosition(light->getPosition());
        m_carLight->setOpacity(0);  // shows once it plays
        m_car->addChild(m_carLight, light->getZOrder());
    }
    for (const char* key : {"wheel1", "wheel2"}) {
        if (eng::Node* wheel = m_car->getSubNodeByKey(key))
            ZQUtils::setNodeAnchorPoint(wheel, eng::Point(0.47511312f, 0.5121951f));
    }
    changeToSpritePatient(m_car, "car", CLICK_CAR, -1, eng::Rect(0, 47, 618, 290), true);
}

void Welcome::carArrive() {
    if (!m_car || !m_lobby) return;
    m_ambulanceSoundId = driveCar(m_car, m_carLight, m_lobby, winSize().width / 2,
                                  eng::CallFuncN::create(this, &Welcome::onCarMoveToDoor));
}

void Welcome::onCarMoveToDoor(eng::Node*) {
    stopCar(m_car, m_carLight);
    g_carAppearFlag = true;
}

void Welcome::setCarFirstPlace() {
    if (!m_car) return;
    m_car->setVisible(false);
    m_car->stopAllActions();
    // Stopped too: left running while hidden, the next drive-in would add a second spin.
    stopCar(m_car, m_carLight);
    const eng::Size win = winSize();
    m_car->setPosition(eng::Point(-win.width / 2, -win.height));
    g_carAppearFlag = false;
}

void Welcome::carLeave() {
    // Only after a completed treatment seen from the street with the car parked; no record, nothing.
    if (!m_car || !m_lobby || !g_clickSprite || !g_carAppearFlag) return;
    if (m_lobby->getPositionY() != floorHeight()) return;
    if (g_clickSprite->getCompleteState() != COMPLETE_DONE) return;
    g_carAppearFlag = false;
    m_ambulanceSoundId = driveCar(m_car, m_carLight, m_lobby, 1.5f * winSize().width,
                                  eng::CallFunc::create(this, &Welcome::onCarMoveToRight));
}

void Welcome::onCarMoveToRight() {
    stopCar(m_car, m_carLight);
    setCarFirstPlace();
}

// ===== Airplane ========================================================================================

void Welcome::initAirplane() {
    if (!m_lobby) return;
    m_airplane = ZQLayerPList::create("welcome/airplane/airplane.plist", false);
    if (!m_airplane) {
        eng::log(kTag, "%s: %s", "initAirplane", "no airplane layout, the roof stays empty");
        return;
    }
    const eng::Size win = winSize();
    m_airplane->setAnchorPoint(eng::Point(0.0f, 0.5f));
    m_airplane->ignoreAnchorPointForPosition(false);
    m_airplane->setPosition(eng::Point(win.width / 2, 5 * win.height + 100));
    m_airplane->setVisible(false);
    m_airplane->setUserTag(kAirplaneAway);
    m_airplane->noClickMoveEffect();
    m_airplane->setOnClick(this, &Welcome::onAirplaneClick);
    m_lobby->addChild(m_airplane, kZAirplane);

    if (ZQSprite* light = m_airplane->getSubSpriteByKey("light")) {
        m_airplaneLight = ZQSpriteAni::create("welcome/airplane/light/001.png");
        m_airplaneLight->initAni("welcome/airplane/light/", 2, 0.8f, kForever, true, 1, 3);
        m_airplaneLight->setPosition(light->getPosition());
        m_airplane->addChild(m_airplaneLight, 50);
        m_airplaneLight->playAni(true, true, false);
    }
}

void Welcome::showAirplane() {
    if (!m_airplane || m_airplane->getUserTag() != kAirplaneAway) return;
    const eng::Size win = winSize();
    m_airplaneSoundId = ZQUtils::playEffect("Airplane");
    playAirplaneRotorAni();
    m_airplane->setUserTag(kAirplaneLanding);
    m_airplane->stopAllActions();
    m_airplane->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.001f, eng::Point(-200, 5 * win.height + 600)), eng::Show::create(),
        eng::MoveTo::create(2.5f, eng::Point(win.width / 2, 5 * win.height + 190)),
        eng::MoveBy::create(1.0f, eng::Point(0, -90)), ZQActionSetUserTag::create(kAirplaneLanded),
        ZQActionStopEffect::create(m_airplaneSoundId), eng::CallFuncN::create(this, &Welcome::onAirplaneBack)));
}

void Welcome::onAirplaneClick(eng::Node*, void*) {
    if (!m_airplane || m_airplane->getUserTag() != kAirplaneLanded) return;
    const eng::Size win = winSize();
    m_airplane->setEnabled(false, true);
    m_airplaneSoundId = ZQUtils::playEffect("Airplane");
    playAirplaneRotorAni();
    m_airplane->setUserTag(kAirplaneTakingOff);
    m_airplane->stopAllActions();
    m_airplane->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.5f), eng::MoveBy::create(1.0f, eng::Point(0, 90)),
        eng::MoveTo::create(1.8f, eng::Point(1400, 5 * win.height + 600)), eng::Hide::create(),
        ZQActionStopEffect::create(m_airplaneSoundId), ZQActionSetUserTag::create(kAirplaneAway),
        eng::CallFuncN::create(this, &Welcome::onAirplaneBack)));
}

void Welcome::onAirplaneBack(eng::Node*) {
    if (!m_airplane) return;
    m_airplane->setEnabled(true, true);
    for (const char* key : {"rotor1", "rotor2"})
        if (eng::Node* rotor = m_airplane->getSubNodeByKey(key)) rotor->setVisible(true);
    for (ZQSpriteAni** rotor : {&m_rotorAni1, &m_rotorAni2}) {
        if (*rotor) (*rotor)->removeFromParent();
        *rotor = nullptr;
    }
}

void Welcome::playAirplaneRotorAni() {
    if (!m_airplane) return;
    struct Rotor {
        const char* key;
        const char* prefix;
        int z;
        ZQSpriteAni** ani;
    };
    // rotor1's place plays the "rotor2/" frames and rotor2's the "rotor/" ones.
    const std::array<Rotor, 2> rotors = {{
        {"rotor1", "welcome/airplane/rotor2/", 10, &m_rotorAni1},
        {"rotor2", "welcome/airplane/rotor/", 49, &m_rotorAni2},
    }};
    for (const Rotor& r : rotors) {
        if (*r.ani) (*r.ani)->removeFromParent();  // never two spinning over one place
        *r.ani = nullptr;
        eng::Node* rotor = m_airplane->getSubNodeByKey(r.key);
        if (!rotor) continue;
        rotor->setVisible(false);
        ZQSpriteAni* ani = ZQSpriteAni::create(std::string(r.prefix) + "001.png");
        ani->initAni(r.prefix, 2, 0.02f, kForever, true, 1, 3);
        ani->setPosition(rotor->getPosition());
        ani->setVisible(true);
        m_airplane->addChild(ani, r.z);
        ani->playAni(true, true, false);
        *r.ani = ani;
    }
}
