/*
 * Brings a hand in from the right edge with a single tool or a plate of tools, then routes the
 * touches on them to the mini-game. A loader prepares the tool and schedules the slide. On arrival
 * m_handOverFlag is set, and from then on a touch can move a single tool out of the hand into the
 * mini-game, after which the hand goes back. Plate tools stay children of the plate and return to
 * it after each drag. Both kinds share one collision pass, which compares the dragged tool with
 * each unfinished spot and calls the bound slots.
 */
#include "src/game/minigames/base/Hand.h"

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/game/minigames/base/DiseaseBase.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {

eng::Size winSize() { return eng::Director::getInstance()->getWinSize(); }

// The hand's place while it offers a tool: its lower-right corner just outside the right edge.
eng::Point offerPosition() {
    // The position is that of the lower-right corner, because initWithHandPicture sets the anchor
    // to (1, 0). A 960 × 640 window gives (975, 195): 15 past the right edge and 125 below the
    // middle.
    const eng::Size win = winSize();
    return {win.width + Hand::kOfferOutside, win.height / 2 - Hand::kRestBelowMiddle};
}


}  // namespace

Hand* Hand::create(const std::string& handPicture) {
    Hand* hand = new Hand();
    if (!hand->initWithHandPicture(handPicture)) {
        // Until autorelease() is called nothing else owns the hand, so a failed init must delete
        // it here.
        delete hand;
        return nullptr;
    }
    hand->autorelease();
    return hand;
}

bool Hand::initWithHandPicture(const std::string& handPicture) {
    if (!ZQLayer::init()) return false;
    ZQSprite* sprite = ZQSprite::create(handPicture);
    if (!sprite || !sprite->isSpriteLoaded()) {
        eng::log("Hand", "no hand picture %s", handPicture.c_str());
        return false;
    }
    m_handSprite = sprite;
    const eng::Size size = sprite->getContentSize();
    sprite->setPosition(eng::Point(size.width / 2, size.height / 2));
    addChild(sprite);
    setContentSize(size);
    setAnchorPoint(eng::Point(1, 0));
    ignoreAnchorPointForPosition(false);
    const eng::Size win = winSize();
    // The rest place is one hand width past the edge: a hand 200 wide in a 960 window has its
    // right corner at 1160 and its left side at 960, just out of view. It must be set before
    // saveCurrentPosition(), since regainHand() slides back to the saved point.
    setPosition(eng::Point(win.width + size.width, win.height / 2 - kRestBelowMiddle));
    saveCurrentPosition();
    return true;
}

// ===== Loaders ==========================================================================================

void Hand::initHandToolLayer(LayerExpand* tool, int tag, const eng::Point& point) {
    if (!tool) {
        eng::log("Hand", "no tool to load");
        return;
    }
    // Taking this reference first keeps the tool alive when it is removed from a former parent
    // below.
    m_toolLayer = tool;
    tool->setVisible(false);
    tool->setPosition(point);
    tool->setTag(tag);
    // In the hand the tool answers touches but cannot be dragged; onHandToolTouchAble turns moving
    // on when the tool is taken.
    tool->moveAble = false;
    tool->clickAble = true;
    tool->noClickMoveEffect();
    // The rectangle is copied at load time and replaces the tool's own, so a later
    // setCollisionRect() on the hand does not reach this tool.
    tool->setCollisinRect(m_collisionRect);
    tool->setOnTouchAble<Hand>(this, &Hand::onHandToolTouchAble);
    // The end of a touch on a tool still in the hand must reach the mini-game too, or a loop it
    // started at touch-able never stops.
    tool->setOnTouchEnded<Hand>(this, &Hand::onHandToolLayerTouchEnd);
    if (tool->getParent() != this) {
        if (tool->getParent()) tool->removeFromParent(false);
        addChild(tool);
    }
    scheduleHandOver();
}

LayerExpand* Hand::makePictureTool(const std::string& toolPicture) {
    ZQSprite* picture = ZQSprite::create(toolPicture);
    if (!picture || !picture->isSpriteLoaded()) {
        eng::log("Hand", "no tool picture %s", toolPicture.c_str());
        return nullptr;
    }
    LayerExpand* tool = LayerExpand::create();
    if (!tool) return nullptr;
    tool->setContentSize(picture->getContentSize());
    // With its corner at the tool's origin, the picture covers exactly the tool's content box, and
    // tool coordinates equal picture coordinates.
    picture->setAnchorPoint(eng::Point(0, 0));
    picture->setPosition(eng::Point(0, 0));
    tool->addChild(picture, 0, LayerExpand::kPictureTag);
    return tool;
}

void Hand::initHandToolLayer(const std::string& toolPicture, int tag, const eng::Point& point) {
    // When the picture cannot be loaded nothing is scheduled, so the hand does not come in for it.
    if (LayerExpand* tool = makePictureTool(toolPicture)) initHandToolLayer(tool, tag, point);
}

void Hand::initHandToolLayer(const std::string& toolPicture, const eng::Rect& correctRect, int tag,
                             const eng::Point& point) {
    if (LayerExpand* tool = makePictureTool(toolPicture)) {
        // onHandToolMoving reads this rectangle in the layout's coordinates, not the tool's.
        tool->setCorrectRect(correctRect);
        initHandToolLayer(tool, tag, point);
    }
}

void Hand::initHandToolLayerAddTouchRect(const std::string& toolPicture, int tag, const eng::Point& point,
                                         float extraWidth, float extraHeight) {
    if (LayerExpand* tool = makePictureTool(toolPicture)) {
        const eng::Size size = tool->getContentSize();
        // Half of the extra goes to each side. A 100 × 60 picture with extras of 40 and 20 gets
        // the rectangle (−20, −10, 140, 80).
        tool->setCustomizeTouchRect(eng::Rect(-extraWidth / 2, -extraHeight / 2, size.width + extraWidth,
                                              size.height + extraHeight),
                                    true);
        initHandToolLayer(tool, tag, point);
    }
}

void Hand::initHandToolLayerAddTouchRect(const std::string& toolPicture, const eng::Rect& correctRect, int tag,
                                         const eng::Point& point, float extraWidth, float extraHeight) {
    if (LayerExpand* tool = makePictureTool(toolPicture)) {
        const eng::Size size = tool->getContentSize();
        tool->setCustomizeTouchRect(eng::Rect(-extraWidth / 2, -extraHeight / 2, size.width + extraWidth,
                                              size.height + extraHeight),
                                    true);
        tool->setCorrectRect(correctRect);
        initHandToolLayer(tool, tag, point);
    }
}

void Hand::initHandWithPlate(ZQLayer* plate, int tag, const eng::Point& point) {
    if (!plate) {
        eng::log("Hand", "no plate to load");
        return;
    }
    // Plate mode turns off two things later: the shaking in onSetHandOver and the move into the
    // mini-game in onHandToolTouchAble.
    m_plateFlag = true;
    m_plateLayer = plate;
    plate->setTag(tag);
    plate->setPosition(point);
    plate->moveAble = false;
    plate->clickAble = false;
    // Touch delegates follow the flags a node has when it enters the scene: set them first.
    for (eng::Node* child : plate->getChildren()) {
        LayerExpand* tool = convertToLayerExpand(child);
        // Children of other types, such as plain pictures, stay on the plate untouched.
        if (!tool) continue;
        tool->moveAble = true;
        tool->clickAble = false;
        // Plate tools' enlarged touch areas overlap: one finger takes one tool, never two at once.
        tool->swallowTouches = true;
        tool->noClickMoveEffect();
        // A tool counts as reusable until something sets it to done; onHandToolTouchEnded sends it
        // back to the place and z-order saved here. Its collision rectangle stays its own, as the
        // hand's is not copied to plate tools.
        tool->setDiseaseStatus(DISEASE_STATUS_DIRTY);
        tool->saveCurrentPosition();
        tool->saveCurrentZOrder();
        tool->setOnTouchAble<Hand>(this, &Hand::onHandToolTouchAble);
        tool->setOnMoving<Hand>(this, &Hand::onHandToolMoving);
        tool->setOnTouchEnded<Hand>(this, &Hand::onHandToolTouchEnded);
    }
    if (plate->getParent() != this) {
        if (plate->getParent()) plate->removeFromParent(false);
        addChild(plate);
    }
    scheduleHandOver();
}

void Hand::scheduleHandOver() {
    const DiseaseBase* game = getDiseaseParent();
    // The delay is read now, so the mini-game must be the hand's parent and have its move-in time
    // set before a tool is loaded. Otherwise the 0.7 s default applies.
    scheduleOnce(&Hand::handOverToolTimer, game ? game->getHandMoveInTime() : DiseaseBase::kDefaultHandMoveInTime);
}

// ===== The cycle ========================================================================================

void Hand::handOverToolTimer(float) { handOverTool(); }

void Hand::handOverTool() {
    if (m_toolLayer) m_toolLayer->setVisible(true);
    // The flag is set only after the slide, so touching the tool on its way in calls the
    // mini-game's hook but does not take the tool.
    runAction(eng::Sequence::create(eng::MoveTo::create(kSlideSeconds, offerPosition()),
                                    eng::CallFunc::create(this, &Hand::onSetHandOver)));
}

void Hand::onSetHandOver() {
    m_handOverFlag = true;
    // Saved before any shake starts, so that a shake cut short can be undone.
    m_savedRotation = getRotation();
    if (!m_plateFlag) schedule(&Hand::shakeHandTimer, kShakeInterval);
    // This flag gates only the arrival and return hooks; the tool events look just at the parent's
    // type.
    if (m_parentIsDiseaseFlag) {
        if (DiseaseBase* game = getDiseaseParent()) game->onHandOverToolCallBack();
    }
}

void Hand::shakeHandTimer(float) {
    if (!m_handOverFlag) return;
    if (m_promptVoiceFlag) ZQUtils::playEffect(kPromptVoice);
    // The four turns add up to zero and last 4 × 0.3 = 1.2 s, well inside the 4 s period, so one
    // shake ends before the next begins.
    runAction(eng::Sequence::create(eng::RotateBy::create(kShakeStepSeconds, kShakeDegrees),
                                    eng::RotateBy::create(kShakeStepSeconds, -kShakeDegrees),
                                    eng::RotateBy::create(kShakeStepSeconds, kShakeDegrees),
                                    eng::RotateBy::create(kShakeStepSeconds, -kShakeDegrees)));
}

void Hand::regainHand() {
    runAction(eng::Sequence::create(eng::MoveTo::create(kSlideSeconds, getSavedPosition()),
                                    eng::CallFunc::create(this, &Hand::onRegainHandCallBack)));
}

void Hand::onRegainHandCallBack() {
    if (m_parentIsDiseaseFlag) {
        if (DiseaseBase* game = getDiseaseParent()) game->onRegainHandCallBack();
    }
}

LayerExpand* Hand::convertToLayerExpand(eng::Node* node) { return dynamic_cast<LayerExpand*>(node); }

// Gives null both for a hand without a parent and for one whose parent is of another type.
DiseaseBase* Hand::getDiseaseParent() const { return dynamic_cast<DiseaseBase*>(getParent()); }

// ===== Tool events ======================================================================================

void Hand::onHandToolTouchAble(eng::Node* node, void* data) {
    // The hooks below may remove the hand from the mini-game; this reference keeps it alive until
    // the method returns.
    eng::RefPtr<Hand> keep(this);
    DiseaseBase* game = getDiseaseParent();
    if (game) game->onHandToolTouchAble(node, data);

    LayerExpand* tool = convertToLayerExpand(node);
    // The parent test makes the take-over happen once: afterwards the tool belongs to the
    // mini-game.
    if (m_handOverFlag && !m_plateFlag && tool && game && tool->getParent() == this) {
        // Must be read while the tool is still a child of the hand. Converting it back into the
        // mini-game's space below keeps the tool from jumping on screen.
        const eng::Point world = convertToWorldSpace(tool->getPosition());
        eng::RefPtr<LayerExpand> keepTool(tool);
        // With the particle flag set, the removal skips the cleanup, so the tool's running actions
        // and timers survive the change of parent.
        tool->removeFromParent(!game->getParitcleFlag());
        tool->moveAble = true;
        tool->clickAble = true;
        tool->noClickMoveEffect();
        tool->setNewTouchPriority(kTakenToolPriority);
        // From here on touches go to the bound slots instead of back into this method.
        tool->setOnTouchAble<Hand>(this, &Hand::onHandToolLayerTouchAble);
        tool->setOnWillMoveTo<Hand>(this, &Hand::onHandToolWillMoveTo);
        tool->setOnMoving<Hand>(this, &Hand::onHandToolMoving);
        tool->setOnTouchEnded<Hand>(this, &Hand::onHandToolLayerTouchEnd);
        tool->setPosition(game->convertToNodeSpace(world));
        game->addChild(tool, kTakenToolZ, tool->getTag());

        // Set before the hook, which can then get the tool through getToolLayer().
        game->setToolLayer(tool);
        game->onHandToolTouchAfterCallBack();

        // The order matters: a shake still running would turn the hand away from the restored
        // angle, and stopping the actions after regainHand() would cancel the slide back.
        stopAllActions();
        setRotation(m_savedRotation);
        unschedule(&Hand::shakeHandTimer);
        regainHand();
    }
    // Runs for plate tools and tools not yet taken as well; for a taken tool it replaces the
    // z-order 100 given above.
    if (node) node->setZOrder(kTouchedToolZ);
}

void Hand::callToolSlot(const ToolSlot& slot, eng::Node* node, void* data) { slot.call(m_callbackTarget, node, data); }

void Hand::onHandToolLayerTouchAble(eng::Node* node, void* data) { callToolSlot(m_onTouchAble, node, data); }

void Hand::onHandToolLayerTouchEnd(eng::Node* node, void* data) { callToolSlot(m_onTouchEnd, node, data); }

bool Hand::onHandToolWillMoveTo(eng::Node* node, void* data) {
    // Without an answer from the slot the move is allowed.
    return m_onWillMoveTo.call(m_callbackTarget, node, data).value_or(true);
}

void Hand::onHandToolMoving(eng::Node* node, void* data) {
    DiseaseBase* game = getDiseaseParent();
    if (!game || !node) return;
    // The slot callbacks may remove the hand, the tool, the layout or a spot during the pass, so
    // each is held while it is in use.
    eng::RefPtr<Hand> keep(this);
    eng::RefPtr<eng::Node> keepTool(node);
    // Dragging is what makes a plate tool the mini-game's current tool; onHandToolTouchEnded
    // clears it again.
    game->setToolLayer(dynamic_cast<ZQLayer*>(node));
    eng::RefPtr<ZQLayerPList> layout(game->getLayerPList());
    if (!layout) return;

    LayerExpand* tool = convertToLayerExpand(node);
    const bool correct = tool && tool->getCorrectFlag();
    const eng::Rect correctRect = correct ? tool->getCorrectRect() : eng::Rect();
    const eng::Rect correctWorld = layout->nodeToWorldTransform().apply(correctRect);

    // The count is read again on each turn because a callback may change the layout.
    for (int i = 0; i < layout->getSubNodeCount(); ++i) {
        if (layout->getSubKeyByIndex(i).find("disease") == std::string::npos) continue;
        auto* spot = dynamic_cast<SpriteDisease*>(layout->getSubNodeByIndex(i));
        if (!spot || spot->getDiseaseStatus() == DISEASE_STATUS_DONE) continue;
        eng::RefPtr<SpriteDisease> keepSpot(spot);
        const eng::Size size = spot->getContentSize();
        // Hits are tested in the spot's own space, where its box starts at (0, 0) however the spot
        // is placed or turned.
        const eng::Rect own(0, 0, size.width, size.height);
        const eng::AffineTransform toSpot = spot->worldToNodeTransform();
        const eng::Rect correctInSpot = toSpot.apply(correctWorld);

        bool hit = false;
        bool miss = false;
        if (game->getPointCollisionFlag()) {
            // The offset is added in the space of the tool's parent: a tool at (300, 200) with
            // offset (0, 40) probes (300, 240), which is then taken through world space into the
            // spot.
            const eng::Point local = node->getPosition() + game->getTouchOffset();
            eng::Node* toolParent = node->getParent();
            const eng::Point world = toolParent ? toolParent->convertToWorldSpace(local) : local;
            const eng::Point probe = spot->convertToNodeSpace(world);
            // A point inside the spot but outside the required correct area is neither hit nor
            // miss: the spot keeps its status and no slot is called.
            if (!own.containsPoint(probe))
                miss = true;
            else if (game->getPointCorrectRectFlag() && correct && !correctInSpot.containsPoint(probe))
                continue;
            else
                hit = true;
        } else {
            eng::Rect collision;
            if (tool) {
                collision = tool->getCollisinRect();
            } else if (ZQBase* base = ZQBase::convertToZQBase(node)) {
                collision = base->getContentRectNotTransform();
            }
            const eng::Rect toolWorld = node->nodeToWorldTransform().apply(collision);
            const eng::Rect toolInSpot = toSpot.apply(toolWorld);
            const eng::Rect toolInLayout = layout->worldToNodeTransform().apply(toolWorld);
            // With a correct rectangle, tool, spot and rectangle must overlap in pairs. Along one
            // axis, a spot at 0–50, a tool at 40–80 and a rectangle at 60–90 give no hit, since
            // spot and rectangle do not meet; the spot is skipped, not left.
            if (!own.intersectsRect(toolInSpot))
                miss = true;
            else if (correct && (!toolInLayout.intersectsRect(correctRect) || !own.intersectsRect(correctInSpot)))
                continue;
            else
                hit = true;
        }

        if (hit) {
            // Called on each drag step over the spot, not just on entry. The status is not changed
            // here, so a departure is reported only if something else has set the spot to
            // treating.
            callToolSlot(m_onTouching, spot, data);
        } else if (miss && spot->getDiseaseStatus() == DISEASE_STATUS_TREATING) {
            // Going back to dirty before the call makes each departure count once: the next miss
            // no longer finds the spot treating.
            spot->setDiseaseStatus(DISEASE_STATUS_DIRTY);
            callToolSlot(m_onLeave, spot, data);
        }
    }
}

void Hand::onHandToolTouchEnded(eng::Node* node, void* data) {
    DiseaseBase* game = getDiseaseParent();
    // Cleared before the hook runs, so onHandToolTouchEnd must use the node it is given, not
    // getToolLayer().
    if (game) game->setToolLayer(nullptr);
    LayerExpand* tool = convertToLayerExpand(node);
    // A used-up tool gets neither the hook nor the way back.
    if (!tool || tool->getDiseaseStatus() == DISEASE_STATUS_DONE) return;
    eng::RefPtr<LayerExpand> keepTool(tool);
    if (game) game->onHandToolTouchEnd(node, data);
    tool->restoreSavedZOrder();
    // Stops the tool from being dragged during the 0.3 s return; onHandToolBackSavePosition allows
    // it again on arrival.
    tool->moveAble = false;
    tool->runAction(eng::Sequence::create(eng::MoveTo::create(kPlateBackSeconds, tool->getSavedPosition()),
                                          eng::CallFuncN::create(this, &Hand::onHandToolBackSavePosition)));
}

void Hand::onHandToolBackSavePosition(eng::Node* node) {
    if (ZQBase* base = ZQBase::convertToZQBase(node)) base->moveAble = true;
}
