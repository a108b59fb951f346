/*
 * Builds the celebration in init() and leaves it through one exit. A timed action on the layer and
 * a tap on the click layer both end in gotoNextScene(), where m_leaving lets the first through and
 * drops the rest. The curtain's action sequence then drives the remaining steps: sound and
 * movement first, and at its end onMoveCurtainMid(), which writes the routing record and replaces
 * the scene.
 */
#include "src/game/complete/Complete.h"

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "src/app/Middle.h"
#include "src/game/common/GameState.h"
#include "src/game/common/SpritePatient.h"
#include "src/toolkit/layer/ZQLayer.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kTag = "ZQUtils";
constexpr const char* kCurtainFile = "disease/curtain.png";
constexpr const char* kBackgroundFile = "complete/001.png";
constexpr const char* kRaysFile = "complete/002.png";
constexpr const char* kNurseFile = "model/nurse_complete.png";
// The rays' pivot: the picture's centre of rotation is not its middle.
const eng::Point kRaysAnchor(0.5113288f, 0.5f);

// RotateBy is relative, so each repeat continues from the angle reached and the turning has no
// jump. 45 degrees in 1.5 s is a full turn in 12 s; −45 degrees in 1.8 s is one in 14.4 s the
// other way.
ZQSprite* addRays(eng::Node* parent, eng::Point centre, float degrees, float seconds) {
    ZQSprite* rays = ZQSprite::create(kRaysFile);
    rays->setPosition(centre);
    ZQUtils::setNodeAnchorPoint(rays, kRaysAnchor);
    rays->runAction(eng::RepeatForever::create(eng::RotateBy::create(seconds, degrees)));
    parent->addChild(rays);
    return rays;
}
}  // namespace

eng::Scene* Complete::scene() {
    eng::Scene* scene = eng::Scene::create();
    Complete* layer = Complete::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

Complete* Complete::create() { return eng::createAutoreleased<Complete>(); }

// Picture numbers start at 1: model index 0 asks for number 1, index 4 for number 5.
std::string Complete::patientPicture(int modelIndex) {
    if (modelIndex < 0 || modelIndex >= MODEL_COUNT) return kNurseFile;
    return ZQUtils::createFileName("model/small/", modelIndex + 1, 3, "_complete.png");
}

bool Complete::init() {
    if (!eng::Layer::init()) return false;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const eng::Point centre(win.width / 2, win.height / 2);

    m_curtain = ZQSprite::create(kCurtainFile);
    // Waits left of the screen at mid-height, so that closing it is a purely horizontal move.
    m_curtain->setPosition(eng::Point(-750, win.height / 2));
    addChild(m_curtain, kCurtainZOrder);

    // The children below share the default z-order and are drawn in the order they are added:
    // background, click layer, rays, patient. The curtain is added first but lies above them
    // through its own z-order.
    ZQSprite* background = ZQSprite::create(kBackgroundFile);
    background->setPosition(centre);
    addChild(background);

    m_clickLayer = ZQLayer::create();
    if (m_clickLayer) {
        m_clickLayer->setContentSize(win);
        m_clickLayer->clickAble = true;
        m_clickLayer->noClickMoveEffect();
        m_clickLayer->setOnClick(this, &Complete::onLayerClick);
        addChild(m_clickLayer);
    }

    m_raysA = addRays(this, centre, 45.0f, 1.5f);
    m_raysB = addRays(this, centre, -45.0f, 1.8f);

    const SpritePatient* record = g_clickSprite.get();
    if (!record) eng::log(kTag, "%s: %s", "Complete", "no routing record: the nurse");
    // Without a record, −1 fails the range check in patientPicture() and selects the nurse.
    m_patient = ZQSprite::create(patientPicture(record ? record->getModelIndex() : -1));
    const float height = m_patient->getContentSize().height;
    // Half a height below the bottom edge: a picture 400 high is centred at y −200, so its top
    // just touches 0 and it starts out of sight.
    m_patient->setPosition(eng::Point(win.width / 2, -height / 2));
    m_patient->runAction(eng::Sequence::create(eng::DelayTime::create(kPatientDelay),
                                               eng::MoveTo::create(kPatientRise, centre),
                                               eng::CallFunc::create(this, &Complete::onPatientMoveToMiddle)));
    addChild(m_patient);

    // The patient arrives after 0.3 + 0.8 = 1.1 s, which leaves about 1.9 s in the middle. The
    // action runs on the layer itself, so stopAllActions() in gotoNextScene() cancels it when a
    // tap comes first.
    runAction(eng::Sequence::create(eng::DelayTime::create(kStaySeconds),
                                    eng::CallFunc::create(this, &Complete::gotoNextScene)));
    return true;
}

void Complete::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();
    ZQUtils::playEffect("victory");
    eng::log(kTag, "%s: %s", "onEnterTransitionDidFinish", "removeUnusedTextures...");
    // Done here and not in init(), when the previous scene can still be holding its textures.
    eng::TextureCache::getInstance()->removeUnusedTextures();
}

void Complete::onLayerClick(eng::Node*, void*) {
    if (ZQUtils::canClick(2000)) gotoNextScene();
}

void Complete::gotoNextScene() {
    if (m_leaving) return;
    m_leaving = true;
    if (m_clickLayer) m_clickLayer->setEnabled(false, true);
    stopAllActions();
    m_raysA->stopAllActions();
    m_raysB->stopAllActions();

    const eng::Size win = eng::Director::getInstance()->getWinSize();
    // The three parts start together. The tilt to 9 degrees and back takes 0.25 + 0.25 s, the same
    // 0.5 s as the move, so the curtain is upright again when it reaches the centre.
    eng::FiniteTimeAction* spawn =
        eng::Spawn::create(eng::CallFunc::create(this, &Complete::onPlayCurtainSound),
                           eng::MoveTo::create(0.5f, eng::Point(win.width / 2, win.height / 2)),
                           eng::Sequence::create(eng::RotateTo::create(0.25f, 9.0f, 0.0f),
                                                 eng::RotateTo::create(0.25f, 0.0f, 0.0f)));
    m_curtain->stopAllActions();
    m_curtain->runAction(eng::Sequence::create(spawn, eng::CallFunc::create(this, &Complete::onMoveCurtainMid)));
}

void Complete::onPlayCurtainSound() { ZQUtils::playEffect("transition"); }

// The record has to be written before the hand-over scene appears, since that scene reads its
// destination from it.
void Complete::onMoveCurtainMid() {
    if (g_clickSprite) {
        g_clickSprite->setJumpType(JUMP_TO_WELCOME);
        g_clickSprite->setCompleteState(COMPLETE_DONE);
    }
    eng::Director::getInstance()->replaceScene(Middle::scene());
}
