// The lobby's arrivals and the tap that starts a treatment. For now one stand-in patient sits on the
// reception (an ENT-room boy) so the road to the treatment room stays open; the ward patients, the
// reception items, the ambulance and the airplane take its place.
#include "src/app/Curtain.h"
#include "src/app/Middle.h"
#include "src/game/common/GameState.h"
#include "src/game/common/SpritePatient.h"
#include "src/game/lobby/LayerMoving.h"
#include "src/game/lobby/Welcome.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/utils/ZQUtils.h"
#include "engine/scene/Director.h"

void Welcome::initCar() {}

// Fails quietly: if the sprite can't be created, m_patient stays null and getPatient() returns
// null. The building is the preferred parent and the lobby layer the fallback, so one of them must
// exist before this runs.
void Welcome::creatRoomPatient() {
    m_patient = SpritePatient::create("model/small/001.png");
    if (!m_patient) return;
    m_patient->setRoomType(CLICK_ENT_ROOM);
    m_patient->setModelIndex(0);
    m_patient->setPosition(eng::Point(512, 1000));
    m_patient->noClickMoveEffect();
    m_patient->touchPriority = -8;
    m_patient->swallowTouches = true;
    // A tap enters gotoHealScene(), which casts the node back to SpritePatient to read its model.
    m_patient->setOnClick(this, &Welcome::gotoHealScene);
    if (m_building) m_building->addChild(m_patient, kZRoomPatient);
    else if (m_lobby) m_lobby->addChild(m_patient, kZRoomPatient);
}

void Welcome::onSetEvent() {}

void Welcome::initAirplane() {}

// Scans upward from 0, so the lowest index that is neither placed nor excluded wins: with 0 placed
// and exclude 1, a free 2 is marked and returned.
int Welcome::randomModel(int exclude) {
    for (int i = 0; i < MODEL_COUNT; ++i) {
        if (!MODEL_APPEAR_FLAG[static_cast<size_t>(i)] && i != exclude) {
            MODEL_APPEAR_FLAG[static_cast<size_t>(i)] = true;
            return i;
        }
    }
    return 0;
}

SpritePatient* Welcome::changeToSpritePatient(ZQNodePList*, const std::string&, ClickSpriteType, int,
                                              const eng::Rect&, bool) {
    return nullptr;
}

void Welcome::gotoHealScene(eng::Node* node, void*) {
    auto* patient = dynamic_cast<SpritePatient*>(node);
    // The cast also turns a null node into a null patient. Taps are dropped until the lobby is
    // ready and the title is over.
    if (!patient || !m_ready || isTitleShowing()) return;
    // Saved now because the lobby layer goes away with this scene.
    if (m_lobby) g_layerPosition = m_lobby->getSavedPosition();
    g_clickSprite = patient;
    if (patient->getModelIndex() == 1) patient->setModelSex(MODEL_SEX_GIRL);
    if (m_lobby) m_lobby->setEnabled(false, true);
    // Cleared before the curtain starts, so a second tap during the closing fails the check above
    // and can't start another scene change.
    m_ready = false;
    Curtain::close(m_curtain, [this] { onMoveCurtainMid(); });
}

void Welcome::onMoveCurtainMid() {
    // Runs as the callback of Curtain::close(). The jump type is set before Middle::scene() is
    // called, so it is already in place while that scene is built.
    unschedule(&Welcome::onDoorKnobTimer);
    if (g_clickSprite) g_clickSprite->setJumpType(JUMP_TO_HEAL);
    eng::Director::getInstance()->replaceScene(Middle::scene());
}

void Welcome::onPlayPainSound() {}

void Welcome::onCarMoveToDoor(eng::Node*) {}

void Welcome::onCarMoveToRight() {}

void Welcome::setCarFirstPlace() {}

void Welcome::carArrive() {}

void Welcome::carLeave() {}

void Welcome::showAirplane() {}

void Welcome::onAirplaneClick(eng::Node*, void*) {}

void Welcome::onAirplaneBack(eng::Node*) {}

void Welcome::playAirplaneRotorAni() {}
