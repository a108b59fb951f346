/*
 * Runs a two-stage treatment in which the tag of the hand's tool is the state: the syringe built
 * at set-up has tag 4, the plaster that replaces it tag 10. Both stages enter through
 * onHandToolTouching, which picks its branch by that tag. The syringe branch starts the injection
 * animations, and the plunger's sequence ends in onShotFinishCallBack, which swaps the tools. The
 * next contact then takes the plaster branch, which ends in cleanAllDiseaseCallBack. Child tags 1
 * and 2 tie createToolLayer to the animation code, so they must change together.
 */
#include "src/game/minigames/P001.h"

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";
}  // namespace

P001* P001::create() { return eng::createAutoreleased<P001>(); }

bool P001::initP001() {
    if (!initWithClickModel(kFolder, true, true)) eng::log(kLogTag, "%s: %s", "initP001", kFolder);
    setTouchOffset(eng::Point(20, 60));
    if (LayerExpand* syringe = createToolLayer()) {
        syringe->setRotation(180);
        initHandWithLayer(syringe, eng::Point(90, 0), kSyringeTag);
    }
    return true;
}

LayerExpand* P001::createToolLayer() {
    LayerExpand* syringe = LayerExpand::create();
    if (!syringe) return nullptr;
    syringe->setContentSize(eng::Size(40, 200));
    // The touch area reaches past the 40 × 200 body by 50 on the left and right and by 80 at both
    // ends: x runs from -50 to 90, y from -80 to 280.
    syringe->setCustomizeTouchRect(eng::Rect(-50, -80, 140, 360), true);
    ZQSprite* liquid = ZQSprite::create("disease/P012/004.png");
    // Anchored at its top edge, the liquid shrinks towards y 90 when its height is scaled to 0; a
    // centre anchor would draw both ends inwards.
    liquid->setAnchorPoint(eng::Point(0.5f, 1));
    liquid->setPosition(eng::Point(20, 90));
    liquid->saveCurrentScale();
    syringe->addChild(liquid, 0, 1);
    ZQSprite* plunger = ZQSprite::create("disease/P012/005.png");
    plunger->setPosition(eng::Point(20, 30));
    plunger->saveCurrentPosition();
    syringe->addChild(plunger, 0, 2);
    ZQSprite* barrel = ZQSprite::create("disease/P012/006.png");
    barrel->setPosition(eng::Point(20, 90));
    syringe->addChild(barrel, 0, 3);
    return syringe;
}

// Going through world space takes in the layout's own offset and scale. The layout must exist,
// which onHandToolTouching checks before it calls this.
eng::Point P001::fromLayout(const eng::Point& point) const {
    return convertToNodeSpace(getLayerPList()->convertToWorldSpace(point));
}

void P001::onBeginIntoScene() {
    onPlayModelPainSound();
    DiseaseBase::onBeginIntoScene();
}

void P001::onHandToolTouching(eng::Node* node, void*) {
    ZQLayer* tool = getToolLayer();
    ZQLayerPList* layout = getLayerPList();
    if (!tool || !node || !layout) return;
    tool->moveAble = false;
    if (tool->getTag() == kSyringeTag) {
        // The syringe stands still from here, so no later step injects again.
        eng::Node* running = tool->getChildByTag(2);
        // The plunger's running sequence marks an injection in progress, so further contacts
        // during its 2 seconds return before the sound and animations restart.
        if (running && running->numberOfRunningActions() > 0) return;
        if (ZQSprite* point = layout->getSubSpriteByKey("disease_001")) point->runActionFadeOut(kFadeSeconds, 0, true, 0, true);
        tool->setPosition(fromLayout(node->getPosition()) + eng::Point(-20, -40));
        ZQUtils::playEffect("inject");
        if (eng::Node* liquid = tool->getChildByTag(1)) liquid->runAction(eng::ScaleTo::create(kInjectSeconds, 1, 0));
        // In the syringe's own space the plunger goes from y 30 to 55. The tool swap hangs on the
        // end of this sequence, so stopping it early would leave the game at the syringe.
        if (eng::Node* plunger = tool->getChildByTag(2))
            plunger->runAction(eng::Sequence::create(eng::MoveBy::create(kPlungerSeconds, eng::Point(0, kPlungerRise)),
                                                     eng::CallFunc::create(this, &P001::onShotFinishCallBack)));
        return;
    }
    // The plaster: it may meet both spots in one step; the finish runs once.
    if (getFinishStarted()) return;
    ZQUtils::playEffect("Band-aid");
    tool->stopAllActions();
    if (eng::Node* bandage = layout->getSubNodeByKey("bandage")) {
        const eng::Size size = bandage->getContentSize();
        // For an outline anchored at its centre this is the lower left corner. At (200, 100),
        // sized 100 × 40 with scale 0.5, it gives (175, 90).
        const eng::Point corner = bandage->getPosition() -
                                  eng::Point(size.width * bandage->getScaleX() / 2, size.height * bandage->getScaleY() / 2);
        tool->runAction(eng::MoveTo::create(kFadeSeconds, fromLayout(corner)));
    } else {
        eng::log(kLogTag, "%s: %s", "onHandToolTouching", "no bandage");
    }
    if (ZQSprite* hole = layout->getSubSpriteByKey("disease_002")) hole->runActionFadeOut(kFadeSeconds, 0, true, 0, true);
    // The finish doesn't wait for the 0.3 second glide, and it also runs when the layout has no
    // bandage.
    cleanAllDiseaseCallBack();
}

void P001::onShotFinishCallBack() {
    if (ZQLayerPList* layout = getLayerPList()) {
        if (ZQSprite* hole = layout->getSubSpriteByKey("disease_002")) {
            hole->setVisible(true);
            hole->runActionFadeIn(kFadeSeconds, 0, true, 0, true);
        }
    }
    setToolLayerHideAndRemove(true);
    setPointCollisionFlag(false);
    // The new tag sends the next contact past the syringe branch.
    initHandWithFileNameAddTouchRect(kPlaster, 60, 60, eng::Point(100, 100), kPlasterTag);
}
