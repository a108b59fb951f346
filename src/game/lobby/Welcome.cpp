/*
 * Runs the lobby as one tall layer that scrolls by whole floors between the street and the roof.
 * init builds everything, and onEnterTransitionDidFinish then starts either the title or the
 * opening curtain. On the title, a click on the sign rides the layer to the roof and back, and
 * only the end of that ride unlocks scrolling. After that a drag is limited by onLayerOnMoving,
 * onLayerOnMoveEnded picks the floor to settle on, and onSetWholeLayer finishes the arrival. The
 * title flag and g_layerPosition outlive the scene, so a later lobby can open without the title on
 * the floor that was left.
 */
#include "src/game/lobby/Welcome.h"

#include <cmath>

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "src/app/Common.h"
#include "src/app/Curtain.h"
#include "src/game/common/GameState.h"
#include "src/game/common/SpritePatient.h"
#include "src/game/lobby/LayerMoving.h"
#include "src/toolkit/base/ZQTouchEvent.h"
#include "src/toolkit/layout/ZQPListDocument.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/skeleton/ZQSkeletonAnimation.h"
#include "src/toolkit/utils/ZQSettings.h"
#include "src/toolkit/utils/ZQUtils.h"
#include "src/ui/YRModalDialog.h"
#include "src/ui/YRPopupMenu.h"
#include "src/ui/YRToolbar.h"

namespace {

constexpr const char* kTag = "Welcome";
constexpr const char* kBuildingFile = "welcome/welcome.plist";
constexpr const char* kDialogFile = "infoDialog/dialog.plist";
constexpr const char* kBirdJson = "welcome/skeleton/bird.json";
constexpr const char* kBirdAtlas = "welcome/skeleton/bird.atlas";

// A finger that moved this little since its last turn did not mean to change floors.
constexpr float kTurnThreshold = 20.0f;
// A floor change needs the layer moved at least this far from its floor.
constexpr float kFloorChangeDistance = 60.0f;
// The title ride: up to the roof, a pause, back to the reception.
constexpr float kRideSeconds = 2.0f;
constexpr float kRidePause = 0.2f;
// The bird's perch above the sign's upper-left corner.
constexpr float kPerchWidth = 118.0f;
constexpr float kPerchHeight = 75.0f;
constexpr float kCloudSeconds = 25.0f;
constexpr float kCloudBeyondRight = 960.0f;
constexpr float kKnobStepSeconds = 0.4f;
constexpr float kKnobAngle = 20.0f;

constexpr const char* kRatingText =
    "If you like this game please rate it to keep free updates coming. Thanks!";

// Belongs to the program run, not to one scene. While it is set, the three scrolling callbacks
// ignore the finger.
bool s_titleShowing = true;

}  // namespace

bool Welcome::isTitleShowing() { return s_titleShowing; }
void Welcome::setTitleShowing(bool showing) { s_titleShowing = showing; }

eng::Scene* Welcome::scene() {
    eng::Scene* scene = eng::Scene::create();
    Welcome* layer = Welcome::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

void Welcome::decodePicturesAhead() {
    std::vector<std::string> pictures;
    // A building document that cannot be read is no error here: the list then holds just the
    // curtain's picture.
    if (std::optional<ZQPListDocument> building = ZQPListDocument::readFileQuietly(kBuildingFile))
        pictures = building->pictureFiles();
    pictures.push_back(Curtain::kPicture);
    eng::TextureCache::getInstance()->decodeAhead(pictures);
}

Welcome* Welcome::create() { return eng::createAutoreleased<Welcome>(); }

// One floor is as high as the window, so the layer rests at multiples of this. With a height of
// 768 the street is at y 768, the reception at 0 and the roof at -3072.
float Welcome::floorHeight() const { return eng::Director::getInstance()->getWinSize().height; }

SpritePatient* Welcome::getRoomPatient(int room) const {
    return room >= 0 && room < 3 ? m_roomPatients[static_cast<size_t>(room)] : nullptr;
}

bool Welcome::init() {
    if (!eng::Layer::init()) return false;
    const eng::Size win = eng::Director::getInstance()->getWinSize();

    // 1. The lobby layer, resting on the floor the child left from.
    m_lobby = LayerMoving::create();
    // The one part init cannot do without: later methods use m_lobby without testing it, while the
    // building, dialog, curtain and toolbar are tested before use.
    if (!m_lobby) return false;
    m_lobby->setAnchorPoint(eng::Point(0, 0));
    m_lobby->ignoreAnchorPointForPosition(false);
    m_lobby->moveAble = true;
    m_lobby->moveAbleX = false;
    m_lobby->moveAbleY = true;
    m_lobby->clickAble = false;
    m_lobby->touchPriority = kLobbyTouchPriority;
    m_lobby->noClickMoveEffect();
    m_lobby->setOnTouchAble(this, &Welcome::onLayerOnTouchAble);
    m_lobby->setOnWillMoveTo(this, &Welcome::onLayerOnMoving);
    m_lobby->setOnMoveEnded(this, &Welcome::onLayerOnMoveEnded);
    m_lobby->setPosition(g_layerPosition);
    // The saved position is the floor the layer is heading for, the saved last position the one
    // where it last came to rest. Starting them equal says that no floor change is pending, which
    // onLayerOnMoveEnded relies on.
    m_lobby->setSavedPosition(g_layerPosition);
    m_lobby->setSavedLastPosition(g_layerPosition);
    addChild(m_lobby, kZLobby);

    // 2. The building.
    m_building = ZQLayerPList::create(kBuildingFile, false);
    if (m_building) {
        m_building->setAnchorPoint(eng::Point(0.5f, 0));
        m_building->ignoreAnchorPointForPosition(false);
        // The building's foot lies one window height below the layer's origin, so with the layer
        // at y = height the foot meets the bottom of the window and the street is in view.
        m_building->setPosition(eng::Point(win.width / 2, -win.height));
        m_lobby->addChild(m_building, kZBuilding);
    } else {
        eng::log(kTag, "%s: %s", "init", "no building; the lobby scrolls empty");
    }

    // 3. The information dialog, hidden until the menu asks for it.
    if (ZQSpritePList* content = ZQSpritePList::create(kDialogFile, false)) {
        for (const char* key : {"btnClose", "btnLikeUs", "btnContactUs", "btnRateForUs"})
            content->setSubSpriteOnClick(key, this, &Welcome::onInfoDialogClick, kDialogButtonPriority, nullptr, "");
        content->setScale(1.3f);
        content->setPosition(eng::Point(win.width / 2, win.height / 2));
        m_infoDialog = YRModalDialog::create(content);
        if (m_infoDialog) addChild(m_infoDialog, kZInfoDialog);
    } else {
        eng::log(kTag, "%s: %s", "init", "no information dialog");
    }

    // 4. What can become a patient, then the title.
    initCar();
    creatRoomPatient();
    onSetEvent();
    initAirplane();
    if (s_titleShowing && !(m_building && m_building->getSubSpriteByKey("begin"))) {
        // Without a sign the title could never be left: open as a later lobby does.
        eng::log(kTag, "%s: %s", "init", "no \"begin\" sign; the lobby opens without its title");
        s_titleShowing = false;
    }
    // Must follow the check above: with the title flag still set it would hide the nurse, and
    // without a sign to click no ride would ever show her again.
    initBeginButtonEvent();

    // 5. The curtain waits left of the window; a later lobby hangs it closed when it appears.
    m_curtain = Curtain::addClosed(this);
    if (m_curtain) m_curtain->setPosition(Curtain::closeStartPosition());

    // 6.
    schedule(&Welcome::onDoorKnobTimer, kDoorKnobInterval);
    m_doorKnobScheduled = true;

    // 7.
    initPopMenu();
    initSkeletonLayer();

    // 8. The toolbar: only the hidden back item, which the device's back key clicks.
    m_toolbar = YRToolbar::create(this, &Welcome::onButtonClick);
    if (m_toolbar) {
        addChild(m_toolbar, kZToolbar);
        if (ZQSprite* back = m_toolbar->addSpriteMenuItem("base/none.png", 0, 0, kBackTag, 1, nullptr, "", 0,
                                                          kDialogButtonPriority))
            back->setVisible(false);
    }
    return true;
}

// Starts what has to wait until the scene is fully on screen. On the title path the lobby is not
// ready yet; onClickBeginAfter makes it so. On the other path onCurtainMoveEnd does, which is why
// it is called directly when there is no curtain to open.
void Welcome::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();
    if (s_titleShowing) {
        if (ZQSprite* begin = m_building ? m_building->getSubSpriteByKey("begin") : nullptr) {
            // The sign grows from the 0.1 set in initBeginButtonEvent to 0.5 and ends half a turn
            // from the rotation it had.
            begin->runAction(eng::Spawn::create(eng::Show::create(), eng::FadeIn::create(0.25f),
                                                eng::ScaleTo::create(0.25f, 0.5f),
                                                eng::RotateBy::create(0.25f, 180.0f)));
        }
        playSkeletonAnimation(kBirdTag, "bird1", false);
        m_birdState = kBirdLanding;
        ZQUtils::playEffect("welcome_bird");
        onShowMoreGameButton();
    } else {
        cloudFlutter();
        Common::playBgMusic(1);
        if (m_curtain) {
            // init left the curtain outside the window, so it is first put in its closed place and
            // then opened from there.
            m_curtain->setPosition(Curtain::closedPosition());
            Curtain::open(m_curtain, [this] { onCurtainMoveEnd(); });
        } else {
            onCurtainMoveEnd();
        }
    }
    eng::log("ZQUtils", "%s: %s", "onEnterTransitionDidFinish", "removeUnusedTextures...");
    eng::TextureCache::getInstance()->removeUnusedTextures();
}

void Welcome::onExit() {
    if (m_doorKnobScheduled) {
        unschedule(&Welcome::onDoorKnobTimer);
        m_doorKnobScheduled = false;
    }
    eng::Layer::onExit();
}

// ===== Building steps ===================================================================================

void Welcome::initBeginButtonEvent() {
    if (!s_titleShowing || !m_building) return;
    if (ZQSprite* begin = m_building->getSubSpriteByKey("begin")) {
        begin->setScale(0.1f);
        begin->moveAble = false;
        begin->noClickMoveEffect();
        begin->setOnClick(this, &Welcome::onClickBegin);
    }
    // Stays hidden until onClickBeginMiddle, which trades the sign for the nurse while the window
    // shows the roof.
    if (eng::Node* nurse = m_building->getSubNodeByKey("nurse")) nurse->setVisible(false);
}

void Welcome::initPopMenu() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const eng::Point origin = eng::Director::getInstance()->getVisibleOrigin();
    m_popMenu = YRPopupMenu::create(this, &Welcome::onButtonClick);
    if (!m_popMenu) return;
    m_popMenu->setMainItemTag(kMenuTag);
    auto item = [&](const char* file, float x, float y, int tag) {
        if (ZQSprite* sprite = m_popMenu->addSpriteMenuItem(file, x, y, tag, TO_SCALE_WIDTH, nullptr, "", 0,
                                                             kDialogButtonPriority))
            sprite->setAnchorPoint(eng::Point(0, 1));
    };
    item("button/menu.png", origin.x + 10, win.height - 10, kMenuTag);
    item("button/music_on.png", 0, 0, kMusicTag);
    item("button/info.png", 0, 0, kInfoTag);
    m_popMenu->setMusicButtonFile("button/music_on.png", "button/music_off.png");
    m_popMenu->setVerticalItemTags({kMusicTag, kInfoTag});
    // On the lobby layer at the roof's height: the menu is there only on the roof.
    m_popMenu->setPosition(eng::Point(10, 4 * win.height));
    m_lobby->addChild(m_popMenu, kZPopMenu);
}

void Welcome::initSkeletonLayer() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    m_birdTapLayer = ZQLayer::create();
    if (m_birdTapLayer) {
        m_birdTapLayer->setContentSize(win);
        m_birdTapLayer->moveAble = false;
        m_birdTapLayer->noClickMoveEffect();
        m_birdTapLayer->setOnClick(this, &Welcome::onSkeletonLayerClick);
        // Lies on the lobby layer and covers the window when that layer is at 0, so it scrolls
        // away together with the sign whose corner it is tested against.
        m_birdTapLayer->setPosition(eng::Point(0, 0));
        m_lobby->addChild(m_birdTapLayer, kZBirdTapLayer);
    }
    m_birdHolder = ZQLayer::create();
    if (m_birdHolder) {
        // This works out as 500 times TO_SCALE_WIDTH: 500 for a value of 1, 600 for 1.2. The
        // holder is a child of the scene and not of the lobby layer, so the bird does not scroll
        // with the building.
        m_birdHolder->setPosition(eng::Point((TO_SCALE_WIDTH - 1) * 500 + 500, 500));
        addChild(m_birdHolder, kZBirdHolder);
        if (ZQSkeletonAnimation* bird = createSkeleton(kBirdJson, kBirdAtlas, kBirdTag, "", false, 1.0f, eng::Point()))
            m_birdHolder->addChild(bird);
    }
    schedule(&Welcome::updateBird);
}

ZQSkeletonAnimation* Welcome::createSkeleton(const std::string& json, const std::string& atlas, int tag,
                                             const std::string& animation, bool loop, float scale,
                                             const eng::Point& position) {
    ZQSkeletonAnimation* node = ZQSkeletonAnimation::createWithFile(json, atlas, 1.0f);
    if (!node) {
        eng::log(kTag, "%s: %s", "createSkeleton", ("no skeleton " + json).c_str());
        return nullptr;
    }
    node->setTag(tag);
    node->setScale(scale);
    node->setPosition(position);
    node->setSkin("bird");
    // Comes after setSkin so that the slots take their attachments from the chosen skin; the other
    // way round, the pose would be resolved without it.
    node->getSkeleton().setSlotsToSetupPose();
    // With no animation to play, the skeleton would stand in its setup pose, so it is kept hidden
    // until playSkeletonAnimation shows it.
    if (animation.empty()) node->setVisible(false);
    else node->playAnimation(animation, loop);
    return node;
}

void Welcome::cloudFlutter() {
    ZQSprite* cloud = m_building ? m_building->getSubSpriteByKey("clod") : nullptr;
    if (!cloud) return;
    const float width = eng::Director::getInstance()->getWinSize().width;
    const eng::Point from = cloud->getPosition();
    cloud->setSavedPosition(from);
    // The move has a fixed end point, in a window 1024 wide at x 1984. The jump back to the saved
    // position must therefore close each round; without it the second round would start where it
    // ends and the cloud would stay out of sight.
    cloud->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::MoveTo::create(kCloudSeconds, eng::Point(width + kCloudBeyondRight, from.y)),
                              eng::CallFuncN::create(this, &Welcome::onMoveClodAfter))));
}

void Welcome::onMoveClodAfter(eng::Node* node) {
    if (auto* cloud = dynamic_cast<ZQSprite*>(node)) cloud->setPosition(cloud->getSavedPosition());
}

void Welcome::onDoorKnobTimer(float) {
    ZQSprite* knob = m_building ? m_building->getSubSpriteByKey("doorknob") : nullptr;
    if (!knob) return;
    // The knob swings to 20 degrees, back through 0 to -20 and home again in 1.6 seconds. The
    // turns are relative and sum to zero, so repeated runs do not leave it askew.
    knob->runAction(eng::Sequence::create(
        eng::RotateBy::create(kKnobStepSeconds, kKnobAngle), eng::RotateBy::create(kKnobStepSeconds, -kKnobAngle),
        eng::RotateBy::create(kKnobStepSeconds, -kKnobAngle), eng::RotateBy::create(kKnobStepSeconds, kKnobAngle)));
}

// ===== Scrolling ========================================================================================

void Welcome::onLayerOnTouchAble(eng::Node*, void*) {
    // Stopping the actions during the title would cut the ride short before onClickBeginAfter, and
    // the flag that locks scrolling would never be cleared.
    if (s_titleShowing) return;
    m_lobby->stopAllActions();
}

// Keeps a drag between street and roof. A step that would pass an end is refused, but the layer is
// first put exactly on that end, so a fast drag does not stop short of it.
bool Welcome::onLayerOnMoving(eng::Node*, void* data) {
    if (s_titleShowing) return false;
    auto* event = static_cast<ZQTouchEvent*>(data);
    if (!event) return true;
    const float h = floorHeight();
    if (event->y >= h) {
        m_lobby->setPositionY(h);
        return false;
    }
    if (event->y <= -4 * h) {
        m_lobby->setPositionY(-4 * h);
        return false;
    }
    return true;
}

void Welcome::onLayerOnMoveEnded(eng::Node*, void* data) {
    if (s_titleShowing) return;
    m_lobby->stopAllActions();
    auto* event = static_cast<ZQTouchEvent*>(data);
    const float h = floorHeight();
    const float saved = m_lobby->getSavedPosition().y;
    const float current = m_lobby->getPositionY();
    // Counts from the finger's last change of direction, so the final stroke decides: dragging one
    // way and then pulling back by more than 20 aims for the floor on the other side.
    const float sinceTurn = event ? event->sinceTurnY : 0.0f;
    if (current < -4 * h || current > h) return;

    float target = saved;
    if (sinceTurn < -kTurnThreshold) {
        // With a height of 768 and a rest at 0, a stroke of -100 aims for -768. Released at -200
        // the layer goes there; released at -50, closer than 60 to its floor, it returns to 0. The
        // limit keeps a layer already on the roof from aiming beyond it.
        target = std::max(saved - h, -4 * h);
        if (target + h - kFloorChangeDistance < current && current < target + h) target = saved;
    } else if (sinceTurn > kTurnThreshold) {
        target = std::min(saved + h, h);
        if (target - h < current && current < target - h + kFloorChangeDistance) target = saved;
    } else {
        // Back to the floor it rests on. A touch that stopped a settle half way has the floor change
        // still to finish, so that settle ends as any other does.
        eng::FiniteTimeAction* back = eng::MoveTo::create(kSettleSeconds, eng::Point(0, saved));
        // When both positions agree no floor change is open, so the layer just slides back and the
        // arrival steps are not repeated.
        if (m_lobby->getSavedLastPosition() != m_lobby->getSavedPosition())
            m_lobby->runAction(eng::Sequence::create(back, eng::CallFuncN::create(this, &Welcome::onSetWholeLayer)));
        else
            m_lobby->runAction(back);
        return;
    }
    // Has to be set before the next call, which reads it to decide whether the street is being
    // left.
    m_lobby->setSavedPosition(eng::Point(0, target));
    onMoveToOtherFloor();
    m_lobby->runAction(eng::Sequence::create(eng::MoveTo::create(kSettleSeconds, eng::Point(0, target)),
                                             eng::CallFuncN::create(this, &Welcome::onSetWholeLayer)));
}

// Puts away what belongs to the floor being left. It runs when the finger lets go and can run
// again on arrival; the first test makes it do nothing when the layer lies exactly where it last
// came to rest.
void Welcome::onMoveToOtherFloor() {
    if (m_lobby->getSavedLastPosition() == m_lobby->getPosition()) return;
    if (m_ambulanceSoundId != 0) {
        ZQUtils::stopEffect(m_ambulanceSoundId);
        m_ambulanceSoundId = 0;
    }
    ZQUtils::hideMoreGameButton();
    // The car is put back only when the target is some other floor; a settle that ends on the
    // street leaves it standing.
    if (m_car && m_car->isVisible() && m_lobby->getSavedPosition().y != floorHeight()) setCarFirstPlace();
    if (m_popMenu && m_popMenu->isOpened()) m_popMenu->closeMenu(true, false);
}

// Completes a settle: an absent car arrives on the street, the roof gets its button and airplane,
// and in other cases the leftovers of the old floor are cleared.
void Welcome::onSetWholeLayer(eng::Node*) {
    const float h = floorHeight();
    const bool street = m_lobby->getSavedPosition().y == h;
    if (street && m_car && !m_car->isVisible()) {
        carArrive();
    } else if (m_lobby->getPositionY() == -4 * h) {
        onShowMoreGameButton();
        showAirplane();
    } else {
        onMoveToOtherFloor();
    }
    onPlayPainSound();
    // Kept after the branches because onMoveToOtherFloor compares with the old resting place;
    // saved earlier, it would find no difference and clear nothing.
    m_lobby->saveCurrentLastPosition();
    g_layerPosition = m_lobby->getSavedPosition();
}

// ===== Title and bird ===================================================================================

void Welcome::onClickBegin(eng::Node* node, void*) {
    ZQUtils::playEffect("button");
    Common::playBgMusic(1);
    playSkeletonAnimation(kBirdTag, "bird3", false);
    m_birdState = kBirdStarted;
    ZQUtils::playEffect("welcome_bird");
    ZQUtils::hideMoreGameButton();

    if (auto* begin = dynamic_cast<ZQSprite*>(node)) {
        // Disabled at once, so that a second tap cannot start the ride over.
        begin->setEnabled(false, true);
        // The fade is the longest part, so the sign is hidden after 1.2 seconds. Shrinking and
        // spinning, 20 turns of -30 degrees or 600 in all, are over after 1 second.
        begin->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::ScaleTo::create(1.0f, 0.0f), eng::FadeOut::create(1.2f),
                               eng::Repeat::create(eng::RotateBy::create(0.05f, -30.0f), 20)),
            eng::Hide::create()));
    }

    const float h = floorHeight();
    m_lobby->stopAllActions();
    // The whole ride takes 4.2 seconds, and the title flag stays set until its last step, so a
    // finger cannot disturb it.
    m_lobby->runAction(eng::Sequence::create(
        eng::MoveTo::create(kRideSeconds, eng::Point(0, -4 * h)), eng::CallFunc::create(this, &Welcome::onClickBeginMiddle),
        eng::DelayTime::create(kRidePause), eng::MoveTo::create(kRideSeconds, eng::Point(0, 0)),
        eng::CallFunc::create(this, &Welcome::onClickBeginAfter)));
}

void Welcome::onClickBeginMiddle() {
    if (!m_building) return;
    if (eng::Node* nurse = m_building->getSubNodeByKey("nurse")) nurse->setVisible(true);
    if (eng::Node* begin = m_building->getSubNodeByKey("begin")) begin->setVisible(false);
}

void Welcome::onClickBeginAfter() {
    ZQUtils::playEffect("34");
    s_titleShowing = false;
    m_ready = true;
    // The layer is at 0 now. Without this the first drag would be measured from the floor that
    // init took from g_layerPosition.
    m_lobby->setSavedPosition(m_lobby->getPosition());
    cloudFlutter();
}

ZQSkeletonAnimation* Welcome::getSkeletonByTag(int tag) const {
    return m_birdHolder ? dynamic_cast<ZQSkeletonAnimation*>(m_birdHolder->getChildByTag(tag)) : nullptr;
}

void Welcome::playSkeletonAnimation(int tag, const std::string& name, bool loop) {
    ZQSkeletonAnimation* bird = getSkeletonByTag(tag);
    if (!bird) return;
    bird->playAnimation(name, loop, 0);
    // The short delay lets the animation take hold before a hidden bird appears, so its setup pose
    // is not what is seen first.
    if (!bird->isVisible())
        bird->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), eng::Show::create()));
}

// Moves the bird on when an animation has finished: after landing it perches in a loop, and after
// being tapped away it lands again. kBirdStarted has no branch, so once the sign is clicked the
// flight is not followed by another landing.
void Welcome::updateBird(float) {
    ZQSkeletonAnimation* bird = getSkeletonByTag(kBirdTag);
    if (!bird || !bird->isSkeletonAniCompleted(0)) return;
    if (m_birdState == kBirdLanding) {
        playSkeletonAnimation(kBirdTag, "bird2", true);
        m_birdState = kBirdPerched;
    } else if (m_birdState == kBirdTapped) {
        playSkeletonAnimation(kBirdTag, "bird1", false);
        m_birdState = kBirdLanding;
    }
}

void Welcome::onSkeletonLayerClick(eng::Node*, void* data) {
    ZQSprite* begin = m_building ? m_building->getSubSpriteByKey("begin") : nullptr;
    auto* touch = static_cast<eng::Touch*>(data);
    if (!begin || !begin->isVisible() || !touch || !m_birdTapLayer || !begin->getParent()) return;
    const eng::Point centre = begin->getParent()->convertToWorldSpace(begin->getPosition());
    const eng::Size size = begin->getContentSize();
    const float w = size.width * std::fabs(begin->getScaleX());
    const float h = size.height * std::fabs(begin->getScaleY());
    // The sign's position is taken as its centre. A sign of 400 by 200 at scale 0.5, centred on
    // (500, 400), has its upper-left corner at (400, 450), and the perch then reaches to (518,
    // 525). Corner and touch are both converted to the tap layer's space so that they can be
    // compared.
    const eng::Point corner = m_birdTapLayer->convertToNodeSpace(eng::Point(centre.x - w / 2, centre.y + h / 2));
    const eng::Rect perch(corner, eng::Size(kPerchWidth, kPerchHeight));
    const eng::Point at = m_birdTapLayer->convertToNodeSpace(touch->getLocation());
    // A bird that is landing or flying off ignores taps, so its animation is not restarted half
    // way.
    if (m_birdState != kBirdPerched || !perch.containsPoint(at)) return;
    playSkeletonAnimation(kBirdTag, "bird3", false);
    m_birdState = kBirdTapped;
    ZQUtils::playEffect("welcome_bird");
}

// ===== Menu and dialog ==================================================================================

void Welcome::onButtonClick(eng::Node* item) {
    ZQUtils::playEffect("button");
    if (!item) return;
    switch (item->getTag()) {
        case kInfoTag:
            if (m_infoDialog) m_infoDialog->show(YRModalDialogAnimationPop);
            break;
        case kBackTag:
            ZQUtils::callaction_void(16, "");
            break;
        default:
            break;
    }
}

// The four buttons share this handler and are told apart by tag, so their tags must keep to the
// numbers 0 to 3 used here.
void Welcome::onInfoDialogClick(eng::Node* node, void*) {
    if (!node) return;
    const ZQSettings& settings = ZQSettings::instance();
    switch (node->getTag()) {
        case 0:
            ZQUtils::playEffect("close");
            if (m_infoDialog) m_infoDialog->close(false);
            break;
        case 1:
            ZQUtils::playEffect("button");
            ZQUtils::openURL(settings.get("likeUsPage").c_str());
            break;
        case 2: {
            ZQUtils::playEffect("button");
            // The action takes a single string: the recipient, a bar, then the subject with the
            // returned text joined straight onto it.
            const std::string text = settings.get("supportMailTo") + "|" + settings.get("supportMailSubject") +
                                     ZQUtils::callaction_retstr(18, "");
            ZQUtils::callaction_void(2, text.c_str());
            break;
        }
        case 3:
            ZQUtils::playEffect("button");
            ZQUtils::promptForRating("", kRatingText, settings.get("storeLink").c_str(), false);
            break;
        default:
            break;
    }
}

// Used on the title and on the roof. onClickBegin and onMoveToOtherFloor take the button away
// again, so a new place that shows it needs a matching way to hide it.
void Welcome::onShowMoreGameButton() {
    const ZQSettings& settings = ZQSettings::instance();
    ZQUtils::showMoreGameButton(-1, -1, 74, 74, settings.get("moreGamesKey").c_str(),
                                settings.get("storeSearchLink").c_str(), ZQAlignmentCenter, '0');
}

// ===== Curtain ==========================================================================================

void Welcome::onPlayCurtainSound() { ZQUtils::playEffect("transition"); }

void Welcome::onCurtainMoveEnd() {
    m_ready = true;
    onPlayPainSound();
    carLeave();
    if (g_clickSprite) eng::log(kTag, "%s: %s", "onCurtainMoveEnd", "patient record released");
    // This global outlives the scene; clearing it keeps a later lobby from finding the patient of
    // an earlier visit.
    g_clickSprite = nullptr;
    Common::showChartBoost(false, false);
}
