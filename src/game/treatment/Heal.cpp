/*
 * Runs one treatment visit, from a closed curtain to the hand-over to Middle's scene. init builds
 * the frame, settles the disease in the shared routing record g_clickSprite and asks the catalogue
 * for the matching child, but starts nothing. The end of the scene transition opens the curtain,
 * whose callback either plays the x-ray chain or begins the mini-game directly. The x-ray chain
 * ends in onSetMedicineVisible, which leads to beginMiniGame as well. The back button closes the
 * curtain and then replaces the scene. Later steps find their way by the child's tag and the scan
 * bar's visibility.
 */
#include "src/game/treatment/Heal.h"

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "src/app/Common.h"
#include "src/app/Curtain.h"
#include "src/app/DiseaseRotation.h"
#include "src/app/Middle.h"
#include "src/game/common/GameState.h"
#include "src/game/common/SpritePatient.h"
#include "src/game/minigames/MiniGameCatalogue.h"
#include "src/toolkit/layer/ZQLayer.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"
#include "src/ui/YRToolbar.h"

namespace {
constexpr const char* kTag = "ZQUtils";
constexpr const char* kDefaultBackground = "disease/bg/001.png";
constexpr const char* kRayBackdropFile = "disease/ray_bg.png";
constexpr const char* kRayFrameFile = "disease/ray.png";
constexpr const char* kScanBarFile = "disease/scan.png";
constexpr const char* kBackFile = "button/back.png";
// The frame's anchor sits on the right edge of its window, where the scan starts.
const eng::Point kRayFrameAnchor(0.948768f, 0.5f);

eng::Size windowSize() { return eng::Director::getInstance()->getWinSize(); }
}  // namespace

Heal::Room Heal::roomFor(int roomType) {
    switch (roomType) {
        case CLICK_SURGERY_ROOM: return {"disease/bg/001.png", -1, true};
        case CLICK_ENT_ROOM: return {"disease/bg/002.png", -1, true};
        case CLICK_MEDICINE_ROOM: return {"disease/bg/003.png", -1, true};
        case CLICK_FLOOR_002: return {"disease/bg/001.png", 25, true};
        case CLICK_FLOOR_003: return {"disease/P026/001.png", 26, true};
        case CLICK_FLOOR_004: return {"disease/bg/003.png", 28, true};
        case CLICK_FLOOR_001: return {"disease/P029/bg.png", 29, true};
        case CLICK_NURSE: return {"disease/bg/005.png", 30, true};
        case CLICK_CAR: return {"disease/bg/001.png", 31, true};
        default: return {kDefaultBackground, -1, false};
    }
}

bool Heal::roomTakesDisease(int roomType, int disease) {
    switch (roomType) {
        case CLICK_SURGERY_ROOM: return disease >= 1 && disease <= 12;
        case CLICK_ENT_ROOM: return (disease >= 13 && disease <= 17) || disease == 32;
        case CLICK_MEDICINE_ROOM: return disease >= 18 && disease <= 24;
        default: {
            const Room room = roomFor(roomType);
            // The known check matters for an unlisted room: its fixed disease is −1, the same
            // value m_diseaseIndex has without a record, and the two would otherwise match.
            return room.known && disease == room.fixedDisease;
        }
    }
}

eng::Scene* Heal::scene() {
    eng::Scene* scene = eng::Scene::create();
    Heal* layer = Heal::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

Heal* Heal::create() { return eng::createAutoreleased<Heal>(); }

// Puts a fresh record in g_clickSprite before Middle's scene is created, replacing whatever was
// there. In a room with a fixed disease the one given here does not last: init overwrites it, so
// CLICK_FLOOR_002 with disease 3 plays 25.
void Heal::startDirectly(int roomType, int disease, int modelIndex) {
    SpritePatient* record = SpritePatient::create();
    if (!record) return;
    record->setRoomType(static_cast<ClickSpriteType>(roomType));
    record->setDiseaseIndex(disease);
    record->setModelIndex(modelIndex);
    record->setModelSex(modelIndex == 1 ? MODEL_SEX_GIRL : MODEL_SEX_BOY);
    record->setJumpType(JUMP_TO_HEAL);
    record->setCompleteState(COMPLETE_NONE);
    g_clickSprite = record;
    eng::log(kTag, "Heal: a treatment started directly: room %d disease %d model %d", roomType, disease, modelIndex);
    eng::Director::getInstance()->replaceScene(Middle::scene());
}

bool Heal::init() {
    if (!eng::Layer::init()) return false;
    const eng::Size win = windowSize();
    const eng::Point origin = eng::Director::getInstance()->getVisibleOrigin();

    // Loaded at the end, once the room has said which picture it is.
    m_background = ZQSprite::spriteWithoutLoad(kDefaultBackground);
    m_background->setScale(1.25f);
    m_background->setPosition(eng::Point(win.width / 2, win.height / 2));
    addChild(m_background, kBackgroundZOrder);

    m_toolbar = YRToolbar::create(this, &Heal::onButtonClick);
    if (m_toolbar) {
        if (ZQSprite* back =
                m_toolbar->addSpriteMenuItem(kBackFile, 10, 0, kBackButtonTag, TO_SCALE_HEIGHT, nullptr, "", 0, -128)) {
            back->setAnchorPoint(eng::Point(0, 1));
            back->setPosition(eng::Point(origin.x + 10, win.height - 10));
        }
        addChild(m_toolbar, kToolbarZOrder);
        // Stays disabled until onCurtainMoveEnd, so the back button cannot start closing a curtain
        // that has not opened yet.
        m_toolbar->setEnabled(false, true);
    }

    m_curtain = Curtain::addClosed(this);

    SpritePatient* record = g_clickSprite.get();
    if (!record) eng::log(kTag, "%s: %s", "Heal", "no routing record: an empty room");
    m_roomType = record ? static_cast<int>(record->getRoomType()) : 0;
    const Room room = roomFor(m_roomType);
    // The record must be settled before m_diseaseIndex is read from it below; createChild and the
    // x-ray choice go by that field.
    if (record && room.known) {
        if (room.fixedDisease > 0) record->setDiseaseIndex(room.fixedDisease);
        else takeDiseaseFromRotation(record);
    }
    m_diseaseIndex = record ? record->getDiseaseIndex() : -1;
    eng::log(kTag, "Heal: room %d disease %d", m_roomType, m_diseaseIndex);
    // A room that uses the default picture loads nothing here; the isSpriteLoaded check at the end
    // of init covers it.
    if (room.background != m_background->getSpriteFileName()) m_background->loadSpriteTexture(room.background, false);

    // The x-ray nodes come first because hideXray, after createChild, may have to hide them again.
    if (m_roomType == CLICK_MEDICINE_ROOM) buildMedicineRoom();
    createChild();
    // No x-ray for 23 and 24, nor for a room without a mini-game.
    if (!getMiniGame() || m_diseaseIndex > 22) hideXray();

    if (!m_background->isSpriteLoaded()) m_background->loadSpriteTexture(false);
    return true;
}

// Everything starts one window width to the right. With a width of 960 the layer waits at x = 960
// and the backdrop's centre at 1440, and onCurtainMoveEnd slides both left by 960. The backdrop is
// a child of the room, not of the layer, so it lies behind the mini-game (−9 against 1) while the
// layer's frame and bar lie in front (100).
void Heal::buildMedicineRoom() {
    const eng::Size win = windowSize();
    m_medicineLayer = ZQLayer::create();
    if (!m_medicineLayer) return;
    m_medicineLayer->setContentSize(win);
    m_medicineLayer->setPosition(eng::Point(win.width, 0));
    addChild(m_medicineLayer, kMedicineLayerZOrder);

    m_rayBackdrop = ZQSprite::create(kRayBackdropFile);
    m_rayBackdrop->setPosition(eng::Point(1.5f * win.width, 0.5f * win.height));
    addChild(m_rayBackdrop, kRayBackdropZOrder);

    m_rayFrame = ZQSprite::create(kRayFrameFile);
    m_rayFrame->setPosition(eng::Point(win.width / 2, win.height / 2));
    ZQUtils::setNodeAnchorPoint(m_rayFrame, kRayFrameAnchor);
    m_medicineLayer->addChild(m_rayFrame, 1);

    m_scanBar = ZQSprite::create(kScanBarFile);
    // Read after the anchor change, so the bar starts at the position the frame ends up with. The
    // saved copy is where the scan returns to.
    m_scanBar->setPosition(m_rayFrame->getPosition());
    m_scanBar->saveCurrentPosition();
    m_medicineLayer->addChild(m_scanBar, 0);
}

// An early return leaves the room without a mini-game, which init then answers by hiding the
// x-ray; curtain and toolbar work as usual.
void Heal::createChild() {
    if (!roomTakesDisease(m_roomType, m_diseaseIndex)) {
        eng::log(kTag, "Heal: no treatment for room %d disease %d", m_roomType, m_diseaseIndex);
        return;
    }
    const MiniGameCatalogue::Entry* entry = MiniGameCatalogue::instance().find(m_diseaseIndex);
    if (!entry) {
        eng::log(kTag, "Heal: no mini-game yet for disease %d", m_diseaseIndex);
        return;
    }
    eng::Node* child = entry->make();
    if (!child) {
        eng::log(kTag, "Heal: the mini-game of disease %d could not be built", m_diseaseIndex);
        return;
    }
    // Added without the mini-game tag, so getMiniGame returns null: no x-ray is shown and
    // beginMiniGame does nothing.
    if (!entry->miniGame) {
        m_plainChild = child;
        addChild(child);
        return;
    }
    m_begin = entry->begin;
    // 18–22 fade in after the x-ray.
    if (m_roomType == CLICK_MEDICINE_ROOM && m_diseaseIndex <= 22) child->setVisible(false);
    addChild(child, kMiniGameZOrder, kMiniGameTag);
}

// Hiding the scan bar also decides the later path: onCurtainMoveEnd tests its visibility and goes
// straight to beginMiniGame. The nodes stay children of their parents, so the pointers to them
// stay valid.
void Heal::hideXray() {
    if (!m_medicineLayer) return;
    m_rayBackdrop->setVisible(false);
    m_rayFrame->setVisible(false);
    m_scanBar->setVisible(false);
    m_medicineLayer->setVisible(false);
}

eng::Node* Heal::getMiniGame() const { return getChildByTag(kMiniGameTag); }

void Heal::beginMiniGame() {
    eng::Node* game = getMiniGame();
    if (game && m_begin) m_begin(game);
}

void Heal::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();
    Common::playBgMusic(2);
    eng::log(kTag, "%s: %s", "onEnterTransitionDidFinish", "removeUnusedTextures...");
    eng::TextureCache::getInstance()->removeUnusedTextures();
    Curtain::open(m_curtain, [this] { onCurtainMoveEnd(); });
}

void Heal::onCurtainMoveEnd() {
    // After init the bar is still visible only when there is a mini-game for disease 18 to 22.
    if (m_roomType == CLICK_MEDICINE_ROOM && m_scanBar && m_scanBar->isVisible()) {
        const eng::Size win = windowSize();
        ZQUtils::playEffect("x_ray_on");
        // Backdrop and layer get the same duration, easing and distance, so they move as one
        // picture.
        m_rayBackdrop->runAction(eng::EaseOut::create(
            eng::MoveTo::create(kXraySlideSeconds, eng::Point(win.width / 2, win.height / 2)), 1.5f));
        m_medicineLayer->runAction(eng::Sequence::create(
            eng::EaseOut::create(eng::MoveTo::create(kXraySlideSeconds, eng::Point(0, 0)), 1.5f),
            eng::CallFunc::create(this, &Heal::onMoveMedicineLayerAfter)));
    } else {
        beginMiniGame();
    }
    Common::showAds();
    // Reached right after the slide is started, not when it ends, so the back button already works
    // during the x-ray.
    if (m_toolbar) m_toolbar->setEnabled(true, true);
}

void Heal::onMoveMedicineLayerAfter() {
    if (!m_scanBar) return;
    const eng::Point at = m_scanBar->getPosition();
    m_scanBar->stopAllActions();
    // 0.8 s out and 0.8 s back make up the scan: from x = 1000 the bar goes to 84 and then returns
    // to its saved position. The last callback reveals the mini-game.
    m_scanBar->runAction(eng::Sequence::create(
        eng::CallFunc::create(this, &Heal::onPlayXraySound),
        eng::MoveTo::create(kScanSeconds, eng::Point(at.x - kScanDistance, at.y)),
        eng::MoveTo::create(kScanSeconds, m_scanBar->getSavedPosition()),
        eng::CallFunc::create(this, &Heal::onSetMedicineVisible)));
}

void Heal::onPlayXraySound() {
    ZQUtils::stopAllEffect();
    ZQUtils::playEffect("x_ray");
}

void Heal::onSetMedicineVisible() {
    if (m_scanBar) m_scanBar->setVisible(false);
    eng::Node* game = getMiniGame();
    if (!game) return;
    // createChild left the child hidden. A toolkit node is faded in; another kind of node lacks
    // that helper and is simply shown, or it would stay invisible while playing.
    if (ZQBase* base = ZQBase::convertToZQBase(game)) base->runActionFadeIn(kFadeInSeconds, 0, true, 0, false);
    else game->setVisible(true);
    beginMiniGame();
}

void Heal::onButtonClick(eng::Node* sender) {
    if (!sender || sender->getTag() != kBackButtonTag) return;
    if (!ZQUtils::canClick(2000)) return;
    ZQUtils::stopAllEffect();
    ZQUtils::playEffect("button");
    ZQUtils::hideAds();
    // The curtain's closing ride plays "transition" as it starts (onPlayCurtainSound).
    Curtain::close(m_curtain, [this] { onCurtainMoveMid(); });
}

void Heal::onPlayCurtainSound() { ZQUtils::playEffect("transition"); }

void Heal::onCurtainMoveMid() {
    // Set before Middle's scene is created, so the record already carries it there. Without a
    // record the scene is replaced all the same.
    if (g_clickSprite) g_clickSprite->setJumpType(JUMP_TO_WELCOME);
    eng::Director::getInstance()->replaceScene(Middle::scene());
}
