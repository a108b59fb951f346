/*
 * Plays one rescue in a fixed chain: the mask goes onto the patient, then the paddle onto the
 * chest, then a timed shock runs by itself to the finish. m_step carries the progress from the
 * mask's landing to onScaleModelAfter, and the paddle may not move until the mask is on. initP031
 * has to build the lying patient before the machine, because the two target rectangles are read
 * through the patient's final place and turn. While a piece glides its moveAble is false, which
 * keeps the drag handlers from interfering, and a callback at the end of the glide goes on.
 */
#include "src/game/minigames/P031.h"

#include "engine/action/Actions.h"
#include "engine/action/EaseActions.h"
#include "engine/base/Log.h"
#include "src/game/common/GameState.h"
#include "src/game/common/GameTypes.h"
#include "src/game/common/SpritePatient.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/sprite/ZQSpriteAni.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";

eng::Rect ownRect(eng::Node* node) {
    const eng::Size size = node->getContentSize();
    return eng::Rect(0, 0, size.width, size.height);
}

eng::Point centreOf(const eng::Rect& rect) { return eng::Point(rect.getMidX(), rect.getMidY()); }
}  // namespace

P031* P031::create() { return eng::createAutoreleased<P031>(); }

// Redraws while the result equals the last game's patient, so the same one does not come twice
// running; this needs at least two models.
int P031::drawModel() {
    int m = 0;
    do {
        m = ZQUtils::randomInt(MODEL_COUNT);
    } while (m == g_lastAmbulanceModelIndex);
    eng::log(kLogTag, "%s: %s %d", "initP031", "draw", m);
    return m;
}

bool P031::initP031() {
    const int m = drawModel();
    g_lastAmbulanceModelIndex = m;
    if (g_clickSprite) {
        g_clickSprite->setModelIndex(m);
        g_clickSprite->setModelSex(m == 1 ? MODEL_SEX_GIRL : MODEL_SEX_BOY);
    }
    const std::string layout = std::string(kFolder) + modelLayoutName(m) + ".plist";
    if (!initWithFileName(layout, true, false)) {
        // The room keeps its back button; the game has nothing to play.
        eng::log(kLogTag, "%s: %s", "initP031", layout.c_str());
        return true;
    }
    creatModelLayer();
    initMachineEvent();
    return true;
}

void P031::bob(eng::Node* node) {
    node->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::MoveBy::create(kBobSeconds, eng::Point(0, kBobHeight)),
                              eng::MoveBy::create(kBobSeconds, eng::Point(0, -kBobHeight)))));
}

// Lifts the patient and its face out of the layout into one new layer, so that they can be turned,
// moved and scaled together.
void P031::creatModelLayer() {
    ZQLayerPList* layout = getLayerPList();
    ZQSprite* model = layout->getSubSpriteByKey("model");
    if (!model) {
        eng::log(kLogTag, "%s: %s", "creatModelLayer", "no model");
        return;
    }
    ZQSprite* face = layout->getSubSpriteByKey("expression");
    const eng::Size size = model->getContentSize();
    const eng::Point place = model->getPosition();
    const int z = model->getZOrder();
    // Noted while the face still hangs in the layout. The new layer is first set upright on the
    // model's old place, so converting this point gives the face's true offset: with a 200 × 400
    // model centred at (300, 200) and a face at (300, 320), the face lands at (100, 320) in the
    // layer.
    const eng::Point faceWorld = face ? layout->convertToWorldSpace(face->getPosition()) : eng::Point();

    ZQLayer* layer = ZQLayer::create();
    layer->ignoreAnchorPointForPosition(false);
    layer->setAnchorPoint(eng::Point(0.5f, 0.5f));
    layer->setContentSize(size);
    // Holds the picture between its removal from the layout and its new parent, as removal may
    // drop the last reference.
    eng::RefPtr<ZQSprite> keepModel(model);
    model->removeFromParent(false);
    model->setVisible(true);
    model->setPosition(eng::Point(size.width / 2, size.height / 2));
    layer->addChild(model, 0, kModelTag);
    layer->setPosition(place);
    layout->addChild(layer, z);
    m_modelLayer = layer;
    if (face) {
        eng::RefPtr<ZQSprite> keepFace(face);
        face->removeFromParent(false);
        face->setVisible(true);
        face->setPosition(layer->convertToNodeSpace(faceWorld));
        layer->addChild(face, 1, kExpressionTag);
    } else {
        eng::log(kLogTag, "%s: %s", "creatModelLayer", "no expression");
    }
    // Only now is the layer laid down and moved; done earlier, it would spoil the face's offset.
    layer->setRotation(-90);
    layer->setPosition(modelLayerPosition());
    // A breath of 0.8 s up, 0.8 s down and 1.5 s of rest; onLineStartShock stops it.
    layer->runAction(eng::RepeatForever::create(eng::Sequence::create(eng::ScaleTo::create(0.8f, 1.0f, 1.015f),
                                                                      eng::ScaleTo::create(0.8f, 1.0f, 1.0f),
                                                                      eng::DelayTime::create(1.5f))));
}

void P031::initMachineEvent() {
    ZQLayerPList* layout = getLayerPList();
    const eng::Point anchor(kAnchorX, kAnchorY);

    m_paddle = layout->getSubSpriteByKey("machine");
    if (m_paddle) {
        m_paddle->setOnTouchAble<P031>(this, &P031::onTouchMachineAble);
        m_paddle->setOnWillMoveTo<P031>(this, &P031::onMachineWillMove);
        m_paddle->setOnMoving<P031>(this, &P031::onMachinePowerMoving);
        m_paddle->setOnTouchEnded<P031>(this, &P031::onMachinePowerTouchEnded);
        m_paddle->clickAble = false;
        m_paddle->moveAble = true;
        m_paddle->setCustomizeMoveAbleRect(machineClamp());
        m_paddle->noClickMoveEffect();
        // Paddle and cable get the same anchor, so onMachinePowerMoving can lay one over the other
        // by copying the position. The anchor is set before the place is saved, as the saved place
        // belongs to it.
        ZQUtils::setNodeAnchorPoint(m_paddle, anchor);
        m_paddle->saveCurrentPosition();
        m_paddle->saveCurrentZOrder();
    } else {
        eng::log(kLogTag, "%s: %s", "initMachineEvent", "no machine");
    }

    m_cable = layout->getSubSpriteByKey("line");
    if (m_cable) {
        m_cable->setOnMoving<P031>(this, &P031::onLineSprite);
        m_cable->setOnTouchEnded<P031>(this, &P031::onMachinePowerTouchEnded);
        m_cable->clickAble = false;
        m_cable->moveAble = false;
        m_cable->noClickMoveEffect();
        ZQUtils::setNodeAnchorPoint(m_cable, anchor);
        m_cable->saveCurrentPosition();
    } else {
        eng::log(kLogTag, "%s: %s", "initMachineEvent", "no line");
    }

    // The targets turn with the lying patient: read in the model picture's own space.
    eng::Node* model = m_modelLayer ? m_modelLayer->getChildByTag(kModelTag) : nullptr;
    const eng::Rect* line = layout->getRectByKey("Rect_line");
    const eng::Rect* oxygen = layout->getRectByKey("Rect_oxygen");
    // Converted once to world space, after creatModelLayer has turned the patient. The drag
    // handlers take a rectangle without width as no target.
    if (model && line) m_cableTarget = model->nodeToWorldTransform().apply(*line);
    else eng::log(kLogTag, "%s: %s", "initMachineEvent", "no Rect_line");
    if (model && oxygen) m_maskTarget = model->nodeToWorldTransform().apply(*oxygen);
    else eng::log(kLogTag, "%s: %s", "initMachineEvent", "no Rect_oxygen");

    m_spark = ZQSpriteAni::create(kSparkFirst);
    if (m_spark) {
        m_spark->initAni(kFolder, 2, 0.08f, static_cast<unsigned>(-1), true, 3, 3);
        m_spark->setOpacity(0);
        m_spark->clickAble = false;
        m_spark->moveAble = false;
        if (m_cable) m_spark->setPosition(m_cable->getPosition());
        layout->addChild(m_spark, m_cable ? m_cable->getZOrder() : 0);
    }

    m_mask = layout->getSubSpriteByKey("oxygen");
    if (m_mask) {
        m_mask->setOnTouchAble<P031>(this, &P031::onOxygenTouchAble);
        m_mask->setOnMoving<P031>(this, &P031::onOxygenMoving);
        m_mask->setOnTouchEnded<P031>(this, &P031::onOxygenTouchEnded);
        m_mask->moveAble = true;
        m_mask->clickAble = false;
        m_mask->noClickMoveEffect();
        bob(m_mask);
        m_mask->saveCurrentPosition();
    } else {
        eng::log(kLogTag, "%s: %s", "initMachineEvent", "no oxygen");
    }
}

void P031::onBeginIntoScene() {
    // Both opening lines start together.
    DiseaseBase::onPlaySoundInPlayGame(true, false, true, "_p");
    DiseaseBase::onBeginIntoScene();
}

// ===== The mask =========================================================================================

void P031::onOxygenTouchAble(eng::Node*, void*) { ZQUtils::playEffect("catch_item"); }

void P031::onOxygenMoving(eng::Node* node, void*) {
    auto* mask = dynamic_cast<ZQSprite*>(node);
    if (!mask || !mask->moveAble) return;
    mask->stopAllActions();
    if (m_maskTarget.size.width <= 0) return;
    if (!ownRect(mask).intersectsRect(mask->worldToNodeTransform().apply(m_maskTarget))) return;
    // From here on the release handler returns early, so letting go does not send the mask home
    // from the patient's face.
    mask->moveAble = false;
    // The target is in world space and the mask moves in the layout's, so the centre is converted
    // before the offset is added.
    const eng::Point on = getLayerPList()->convertToNodeSpace(centreOf(m_maskTarget));
    mask->runAction(eng::Sequence::create(eng::MoveTo::create(kBackSeconds, on + eng::Point(kMaskOffsetX, 0)),
                                          eng::CallFunc::create(this, &P031::onMoveOxygenEnd)));
}

void P031::onMoveOxygenEnd() {
    ZQUtils::playEffect("respirator", true);
    // Brings m_step to the 1 that onScaleModelAfter asks for before it ends the game.
    ++m_step;
    if (m_paddle) bob(m_paddle);
}

void P031::onOxygenTouchEnded(eng::Node* node, void*) {
    auto* mask = dynamic_cast<ZQSprite*>(node);
    if (!mask || !mask->moveAble) return;
    ZQUtils::playEffect("blanket_off");
    // Not to be grabbed while it glides home; onMoveOxygenSavePosition gives it back to the child.
    mask->moveAble = false;
    mask->runAction(eng::Sequence::create(eng::MoveTo::create(kBackSeconds, mask->getSavedPosition()),
                                          eng::CallFunc::create(this, &P031::onMoveOxygenSavePosition)));
}

void P031::onMoveOxygenSavePosition() {
    if (m_mask) m_mask->moveAble = true;
}

// ===== The paddle =======================================================================================

void P031::onLineSprite(eng::Node*, void*) {}

// The answer decides whether the paddle may follow the finger, so a drag begun before the mask is
// on leaves it in place.
bool P031::onMachineWillMove(eng::Node*, void*) { return isMaskPlaced(); }

void P031::onTouchMachineAble(eng::Node* node, void*) {
    auto* paddle = dynamic_cast<ZQSprite*>(node);
    if (!paddle || paddle != m_paddle || !paddle->moveAble) return;
    paddle->stopAllActions();
    if (paddle->getParent()) paddle->getParent()->reorderChild(paddle, kHeldPaddleZ);
    // The held paddle borrows the cable's picture, but only once the mask is on; onRestorePower
    // puts the resting one back.
    if (isMaskPlaced() && m_cable) paddle->loadSpriteTexture(m_cable->getSpriteFileName(), false);
    ZQUtils::playEffect("catch_item");
}

void P031::onMachinePowerMoving(eng::Node* node, void*) {
    auto* paddle = dynamic_cast<ZQSprite*>(node);
    if (!paddle || paddle != m_paddle || !paddle->moveAble || !m_cable) return;
    m_cable->setPosition(paddle->getPosition());
    if (m_cableTarget.size.width <= 0) return;
    // Unlike the mask's test, which uses the whole picture, this one asks whether probeRect, in
    // the cable's space, meets the target.
    if (!m_cable->worldToNodeTransform().apply(m_cableTarget).intersectsRect(probeRect())) return;
    // Both pieces are locked, so releasing the finger now does not start the way home in
    // onMachinePowerTouchEnded against this glide.
    m_cable->moveAble = false;
    paddle->moveAble = false;
    const eng::Point on = getLayerPList()->convertToNodeSpace(centreOf(m_cableTarget));
    paddle->runAction(eng::Sequence::create(eng::MoveTo::create(kBackSeconds, on),
                                            eng::CallFunc::create(this, &P031::onLineStartShock)));
    // The cable stays with its paddle, onto the chest.
    m_cable->runAction(eng::MoveTo::create(kBackSeconds, on));
}

// Serves paddle and cable alike, so it works on m_paddle and ignores the node. The paddle drops
// back to its old z at once but can be grabbed again only when onRestorePower runs at the end of
// the glide.
void P031::onMachinePowerTouchEnded(eng::Node*, void*) {
    ZQSprite* paddle = m_paddle;
    if (!paddle || !paddle->moveAble) return;
    ZQUtils::playEffect("blanket_off");
    paddle->moveAble = false;
    paddle->restoreSavedZOrder();
    paddle->runAction(eng::Sequence::create(eng::MoveTo::create(kBackSeconds, paddle->getSavedPosition()),
                                            eng::CallFunc::create(this, &P031::onRestorePower)));
    // The cable followed the paddle; it goes back with it rather than stay where the paddle was let go.
    if (m_cable) m_cable->runAction(eng::MoveTo::create(kBackSeconds, m_cable->getSavedPosition()));
}

void P031::onRestorePower() {
    if (!m_paddle) return;
    m_paddle->moveAble = true;
    m_paddle->loadSpriteTexture(kPaddleAtRest, false);
}

// ===== The shock ========================================================================================

void P031::onLineStartShock() {
    if (m_shocked || !m_paddle) return;
    m_shocked = true;
    if (m_modelLayer) m_modelLayer->stopAllActions();
    m_paddle->setVisible(false);
    if (m_spark) {
        const eng::Size size = m_spark->getContentSize();
        // The paddle's position marks its anchor, the spark's its centre, so the difference is
        // added: were the anchor (0.3, 0.8) and the spark 100 × 50, the shift would be (20, −15).
        m_spark->setPosition(m_paddle->getPosition() +
                             eng::Point((0.5f - kAnchorX) * size.width, -(kAnchorY - 0.5f) * size.height));
        m_spark->setVisible(true);
        m_spark->playAni(true, true, false);
        m_spark->setOpacity(255);
    }
    runAction(eng::Sequence::create(eng::DelayTime::create(kStartSoundSeconds),
                                    eng::CallFunc::create(this, &P031::onPlayStartSound)));
    runAction(eng::Sequence::create(eng::DelayTime::create(kSparkSeconds),
                                    eng::CallFunc::create(this, &P031::onShockModelCallBack)));
}

void P031::onPlayStartSound() { ZQUtils::playEffect("dianjiStart"); }

void P031::onShockModelCallBack() {
    if (m_spark) {
        m_spark->setVisible(false);
        m_spark->stopAni(true);
    }
    ZQSprite* paddle = m_paddle;
    if (!paddle) return;
    paddle->loadSpriteTexture(kPaddleOnChest, false);
    paddle->setVisible(true);
    if (m_modelLayer && paddle->getParent()) {
        // The point is read in world space before the paddle changes parent, so it stays on the
        // same spot of the chest and then grows with the patient.
        const eng::Point world = paddle->getParent()->convertToWorldSpace(paddle->getPosition());
        eng::RefPtr<ZQSprite> keep(paddle);
        paddle->removeFromParent(false);
        m_modelLayer->addChild(paddle, kPaddleOnChestZ);
        paddle->setPosition(m_modelLayer->convertToNodeSpace(world));
    }
    // Cancels the −90 degrees of the layer, so the paddle stays upright on the screen.
    paddle->setRotation(90);
    // The paddle on the chest is drawn without its cable; the cable's own picture, which has a paddle too,
    // would show a second handle beside the one that grows with the patient and stay after it is gone.
    if (m_cable) m_cable->setVisible(false);
    paddle->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::MoveBy::create(kTrembleSeconds, eng::Point(1, 2)),
                              eng::MoveBy::create(kTrembleSeconds, eng::Point(-1, -2)))));
    scheduleOnce(&P031::onShockModelAfterTimer, kOnChestSeconds);
}

void P031::onShockModelAfterTimer(float) {
    // Silences the earlier sounds first; called after dianjiEnd has begun, it would cut that off
    // too.
    ZQUtils::stopAllEffect();
    ZQUtils::playEffect("dianjiEnd");
    // The mask was left in the layout, so it would not grow with the patient.
    if (m_mask) m_mask->setVisible(false);
    if (m_paddle) m_paddle->stopAllActions();
    if (!m_modelLayer) {
        onScaleModelAfter();
        return;
    }
    // Grow, light up, wait, go dark, shrink, finish: the callbacks sit between the timed steps.
    // The ScaleTo 1.0 also clears a breath that was stopped halfway.
    m_modelLayer->runAction(eng::Sequence::create(
        eng::EaseSineIn::create(eng::ScaleTo::create(kScaleSeconds, kBigScale)),
        eng::CallFunc::create(this, &P031::onScaleBigModel), eng::DelayTime::create(kLitSeconds),
        eng::CallFunc::create(this, &P031::onScaleNormalModel), eng::ScaleTo::create(kScaleSeconds, 1.0f),
        eng::CallFunc::create(this, &P031::onScaleModelAfter)));
}

void P031::onScaleBigModel() {
    if (m_paddle) m_paddle->loadSpriteTextureAddSuffix("_", "light", false);
}

void P031::onScaleNormalModel() {
    // Takes off the suffix added by onScaleBigModel, so the two must run in this order.
    if (m_paddle) m_paddle->loadSpriteTextureRemoveSuffix("_", false);
    ZQUtils::playEffect("dianjiHeart", true);
}

void P031::onScaleModelAfter() {
    // The old value decides: 1 means the mask is on and the finish has not run; a second call sees
    // 2 and returns.
    const int before = m_step++;
    if (before != 1) return;
    const int model = patientModelIndex();
    if (model >= 0 && model < MODEL_COUNT) ZQUtils::playEffect((std::string(modelSoundStem(model)) + "_haha").c_str());
    if (m_paddle) m_paddle->setVisible(false);
    if (m_modelLayer) {
        if (auto* face = dynamic_cast<ZQSprite*>(m_modelLayer->getChildByTag(kExpressionTag)))
            changeModelExpression(face, "001", "002");
    }
    cleanAllDiseaseCallBack();
}
