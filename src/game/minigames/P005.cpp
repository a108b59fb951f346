/*
 * Runs a feeding game in which a repeating timer opens the mouth and the drag callback counts the
 * pills that reach it while it shows. Setup builds the plate from single pill tools and gives it
 * to the hand; the hand-over callback then starts the timer. The timer and the drag callback share
 * only the mouth sprite, whose visibility is the open or closed state. The fifth pill stops the
 * timer, marks the mouth done and asks the base to check for the end.
 */
#include "src/game/minigames/P005.h"

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";
constexpr const char* kMouthKey = "disease_001";
}  // namespace

P005* P005::create() { return eng::createAutoreleased<P005>(); }

bool P005::initP005() {
    // A failed load is only logged and setup goes on, which is why the later code tests the layout
    // and its children for null before using them.
    if (!initWithClickModel(kFolder, true, true)) eng::log(kLogTag, "%s: %s", "initP005", kFolder);
    setPointCollisionFlag(true);
    setPointCorrectRectFlag(true);
    setTouchOffset(eng::Point(15, 25));
    // Must come after the model is loaded, because each pill reads its correct rectangle from the
    // layout while the plate is being built.
    if (ZQLayer* plate = createToolLayer()) initHandWithPlate(plate, eng::Point(-10, 10), 10);
    if (ZQLayerPList* layout = getLayerPList(); layout && !layout->getSubNodeByKey(kMouthKey))
        eng::log(kLogTag, "%s: %s", "initP005 no child", kMouthKey);
    return true;
}

ZQLayer* P005::createToolLayer() {
    ZQLayer* plate = ZQLayer::create();
    if (!plate) return nullptr;
    // The tray picture stays hidden and serves to give the plate its size; if it can't be created,
    // the plate keeps its default size but still gets card and pills.
    ZQSprite* tray = ZQSprite::create("disease/plate.png");
    if (tray) {
        tray->setAnchorPoint(eng::Point(0, 0));
        tray->setVisible(false);
        plate->setContentSize(tray->getContentSize());
        plate->addChild(tray);
    }
    // The pills sit in a blister card: without it the upper row floats above the open glove.
    if (ZQSprite* card = ZQSprite::create("disease/P005/card.png")) {
        card->setAnchorPoint(eng::Point(0, 0));
        card->setPosition(eng::Point(18, 18));
        // Z-order -1 puts the card behind the pills, which are added later at the default order.
        plate->addChild(card, -1);
    }
    // Places are in the plate's own space, three pills below and two above. The table must hold
    // kPills entries: with a larger kPills the missing places would silently become (0, 0).
    static const eng::Point kPlaces[kPills] = {{30, 30}, {70, 30}, {110, 30}, {30, 100}, {70, 100}};
    for (const eng::Point& place : kPlaces)
        if (LayerExpand* pill = creatPillLayer(place)) plate->addChild(pill);
    return plate;
}

// Returns null when either the tool or its picture can't be made, and the caller then leaves that
// place empty. A missing "Rect" is only logged, and the pill is still returned without a correct
// rectangle.
LayerExpand* P005::creatPillLayer(const eng::Point& point) {
    LayerExpand* tool = LayerExpand::create();
    ZQSprite* picture = ZQSprite::create(kPill);
    if (!tool || !picture) {
        eng::log(kLogTag, "%s: %s", "creatPillLayer", kPill);
        return nullptr;
    }
    // With its anchor at the lower left corner, the picture covers exactly the tool's box, so the
    // rectangles below can be written from (0, 0).
    picture->setAnchorPoint(eng::Point(0, 0));
    const eng::Size size = picture->getContentSize();
    tool->setContentSize(size);
    tool->addChild(picture);
    tool->setPosition(point);
    if (const eng::Rect* mouth = getLayerPList() ? getLayerPList()->getRectByKey("Rect") : nullptr) {
        tool->setCorrectRect(*mouth);
    } else {
        eng::log(kLogTag, "%s: %s", "creatPillLayer no rectangle", "Rect");
    }
    // Widens the touch area by 30 on each side for small fingers: a 40 by 40 pill answers from
    // (-30, -30) over 100 by 100.
    tool->setCustomizeTouchRect(eng::Rect(-30, -30, size.width + 60, size.height + 60), true);
    return tool;
}

void P005::onBeginIntoScene() {
    onPlayModelPainSound();
    DiseaseBase::onBeginIntoScene();
}

void P005::onHandOverToolCallBack() {
    // A repeated hand-over must not schedule the timer twice, and after the last pill, when the
    // flag is false again, the count keeps it from restarting.
    if (m_mouthTimer || m_swallowed >= kPills) return;
    m_mouthTimer = true;
    schedule(&P005::openMouthTimer, kMouthInterval);
}

void P005::openMouthTimer(float) {
    ZQLayerPList* layout = getLayerPList();
    ZQSprite* mouth = layout ? layout->getSubSpriteByKey(kMouthKey) : nullptr;
    if (!mouth) return;
    // Drops what is left of the previous sequence, so that an old Hide can't close the mouth early
    // in this opening.
    mouth->stopAllActions();
    mouth->setVisible(true);
    mouth->runAction(eng::Sequence::create(eng::DelayTime::create(kMouthOpenSeconds), eng::Hide::create()));
}

void P005::onHandToolTouchAble(eng::Node*, void*) { ZQUtils::playEffect("PickupPill"); }

void P005::onHandToolTouchEnd(eng::Node* node, void*) {
    // The hand takes it back and lets it be dragged again when it is home.
    if (LayerExpand* pill = Hand::convertToLayerExpand(node)) pill->moveAble = false;
    ZQUtils::playEffect("PlacePill");
}

void P005::onHandToolTouching(eng::Node* node, void*) {
    auto* mouth = dynamic_cast<SpriteDisease*>(node);
    LayerExpand* pill = Hand::convertToLayerExpand(getToolLayer());
    // Swallowed only while the mouth shows; a pill over the closed mouth stays in the fingers.
    if (!mouth || !pill || !mouth->isVisible() || m_swallowed >= kPills) return;
    ZQUtils::playEffect("swallow");
    ++m_swallowed;
    // The tool pointer is cleared before the pill leaves the plate, so the hand is not left
    // holding a removed node.
    setToolLayer(nullptr);
    pill->removeFromParent(true);
    // The fifth pill takes the count from 4 to 5 and falls through to the finish; earlier ones
    // return here and leave the timer running.
    if (m_swallowed < kPills) return;
    unschedule(&P005::openMouthTimer);
    m_mouthTimer = false;
    mouth->setDiseaseStatus(DISEASE_STATUS_DONE);
    checkAllDiseaseClean(false);
}
