/*
 * Plays a fixed chain of two treatments with one drag callback, where m_iceBagDone selects the
 * treatment. Placing the ice bag starts a delay, and each callback then starts the next:
 * thermometer, arrow, bag leaving, medicine handed over. Every link has to run, since the medicine
 * comes only from the last one; a missing arrow is therefore replaced by a plain delay of the same
 * length. The medicine ends the game directly.
 */
#include "src/game/minigames/P008.h"

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";
}  // namespace

P008* P008::create() { return eng::createAutoreleased<P008>(); }

bool P008::initP008() {
    if (!initWithClickModel(kFolder, true, true)) eng::log(kLogTag, "%s: %s", "initP008", kFolder);
    setPointCollisionFlag(false);
    if (LayerExpand* bag = creatIceBagLayer(kIceBag, "Rect1")) {
        // The reference outlives the bag's time as the tool: it is needed later to lift the bag
        // away and to tell it from the medicine.
        m_iceBag = bag;
        initHandWithLayer(bag, eng::Point(10, 60), kToolTag);
    }
    return true;
}

// Both tools of this game are built here, and null means that no tool is handed over. The picture
// is tested for being loaded as well as created, because its size becomes the tool's size.
LayerExpand* P008::creatIceBagLayer(const std::string& picture, const std::string& rectangleKey) {
    ZQSprite* sprite = ZQSprite::create(picture);
    if (!sprite || !sprite->isSpriteLoaded()) {
        eng::log(kLogTag, "%s: %s", "creatIceBagLayer no picture", picture.c_str());
        return nullptr;
    }
    LayerExpand* tool = LayerExpand::create();
    if (!tool) return nullptr;
    sprite->setAnchorPoint(eng::Point(0, 0));
    tool->setContentSize(sprite->getContentSize());
    // The tag lets other code find the picture among the tool's children, as P010::openTube does
    // with its tube.
    tool->addChild(sprite, 0, LayerExpand::kPictureTag);
    const eng::Rect* correct = getLayerPList() ? getLayerPList()->getRectByKey(rectangleKey) : nullptr;
    if (correct) {
        tool->setCorrectRect(*correct);
    } else {
        // Without its rectangle the tool would treat either spot.
        eng::log(kLogTag, "%s: %s", "creatIceBagLayer no rectangle", rectangleKey.c_str());
    }
    return tool;
}

// Goes through world space because layout and game layer may differ in position or scale. The
// layout must not be null here; the caller has tested it.
eng::Point P008::fromLayout(const eng::Point& point) const {
    return convertToNodeSpace(getLayerPList()->convertToWorldSpace(point));
}

void P008::onBeginIntoScene() { onPlaySoundInPlayGame(true, true, true, "_p"); }

void P008::onHandToolTouching(eng::Node* node, void*) {
    auto* spot = dynamic_cast<SpriteDisease*>(node);
    ZQLayer* tool = getToolLayer();
    ZQLayerPList* layout = getLayerPList();
    if (!spot || !tool || !layout || spot->getDiseaseStatus() == DISEASE_STATUS_DONE) return;
    if (!m_iceBagDone) {
        ZQUtils::playEffect("PlaceTool");
        tool->moveAble = false;
        tool->stopAllActions();
        if (eng::Node* outline = layout->getSubNodeByKey("iceBag_001")) {
            const eng::Size size = outline->getContentSize();
            // The outline's position is taken as its centre, so half the scaled size is subtracted
            // to get the lower left corner, where the bag's picture starts. An outline of 200 by
            // 100 at scale 0.5 and position (300, 400) gives (250, 375).
            const eng::Point corner = outline->getPosition() - eng::Point(size.width * outline->getScaleX() / 2,
                                                                            size.height * outline->getScaleY() / 2);
            tool->runAction(eng::MoveTo::create(kPlaceSeconds, fromLayout(corner)));
        } else {
            eng::log(kLogTag, "%s: %s", "onHandToolTouching no child", "iceBag_001");
        }
        spot->setVisible(false);
        spot->setDiseaseStatus(DISEASE_STATUS_DONE);
        // From now on the callback takes the medicine branch. The 0.5 s delay runs on this layer
        // and outlasts the bag's 0.3 s move, so the bag has settled when the thermometer starts.
        m_iceBagDone = true;
        runAction(eng::Sequence::create(eng::DelayTime::create(kThermometerDelay),
                                        eng::CallFunc::create(this, &P008::onThermometer)));
        return;
    }
    // The medicine: the ice bag is no tool any more.
    if (tool == m_iceBag.get()) return;
    ZQUtils::playEffect("swallow");
    spot->setDiseaseStatus(DISEASE_STATUS_DONE);
    tool->moveAble = false;
    tool->runActionFadeOut(kMedicineFadeSeconds, 0, false, 3, true);
    changeModelExpression(layout->getSubSpriteByKey("expression"), "001", "003");
    // Finishes at once, without the check over all spots that the other games use.
    cleanAllDiseaseCallBack();
}

void P008::onThermometer() {
    ZQUtils::playEffect("Thermometer");
    eng::Node* arrow = getLayerPList() ? getLayerPList()->getSubNodeByKey("arrowhead") : nullptr;
    if (!arrow) {
        // The rest of the fever still runs, so the medicine comes.
        eng::log(kLogTag, "%s: %s", "onThermometer no child", "arrowhead");
        runAction(eng::Sequence::create(eng::DelayTime::create(kArrowSeconds),
                                        eng::CallFunc::create(this, &P008::onMovearrowheadEnd)));
        return;
    }
    // The target is relative to where the layout put the arrow: from (100, 200) it goes to (63,
    // 214) in one second.
    arrow->runAction(eng::Sequence::create(eng::MoveTo::create(kArrowSeconds, arrow->getPosition() + eng::Point(-37, 14)),
                                           eng::CallFunc::create(this, &P008::onMovearrowheadEnd)));
}

void P008::onMovearrowheadEnd() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    if (LayerExpand* bag = m_iceBag.get())
        bag->runAction(eng::MoveTo::create(kBagRiseSeconds, eng::Point(bag->getPositionX(), win.height + 100)));
    eng::Node* arrow = getLayerPList() ? getLayerPList()->getSubNodeByKey("arrowhead") : nullptr;
    if (arrow) {
        // Fade and pause take 0.5 s each, together the 1 s of the bag's rise, so the next step
        // comes as the bag reaches the top.
        arrow->runAction(eng::Sequence::create(eng::FadeOut::create(kArrowFadeSeconds), eng::Hide::create(),
                                               eng::DelayTime::create(kArrowGoneDelay),
                                               eng::CallFunc::create(this, &P008::onHideArrowheadEnd)));
    } else {
        runAction(eng::Sequence::create(eng::DelayTime::create(kArrowFadeSeconds + kArrowGoneDelay),
                                        eng::CallFunc::create(this, &P008::onHideArrowheadEnd)));
    }
}

void P008::onHideArrowheadEnd() {
    if (eng::Node* thermometer = getLayerPList() ? getLayerPList()->getSubNodeByKey("thermometer") : nullptr)
        thermometer->runAction(eng::MoveBy::create(kThermometerSeconds, eng::Point(0, -kThermometerDrop)));
    else
        eng::log(kLogTag, "%s: %s", "onHideArrowheadEnd no child", "thermometer");
    // The medicine is handed over while the thermometer is still sliding, 2.5 s after the bag was
    // placed (0.5 + 1 + 1). It carries "Rect2", which ties it to the other spot.
    if (LayerExpand* medicine = creatIceBagLayer(kMedicine, "Rect2")) initHandWithLayer(medicine, eng::Point(100, 110), kToolTag);
}
