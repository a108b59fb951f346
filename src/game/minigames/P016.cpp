/*
 * Turns one whole bone into separate pieces that are dragged along a masked passage to a target
 * rectangle. Touching the bone hides it and shows the pieces. Each piece then reports its touches
 * and intended moves to the shared m_rule, and its actual moves to onDiseaseMoving, which marks it
 * done inside the rectangle and asks the base whether all are finished.
 */
#include "src/game/minigames/P016.h"

#include <string>

#include "engine/base/Log.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/toolkit/base/ZQTouchEvent.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";
}  // namespace

P016::P016() : m_rule(m_mask) { m_rule.setSpeedLogName(kSpeedLog); }

P016* P016::create() { return eng::createAutoreleased<P016>(); }

bool P016::initP016() {
    if (!initWithFileName(kLayout, true, false)) eng::log(kLogTag, "%s: %s", "initP016", kLayout);
    ZQLayerPList* layout = getLayerPList();
    // Everything below hangs on layout children, so without a layout there is nothing to wire; the
    // result is still true.
    if (!layout) return true;
    eng::Node* throat = layout->getSubNodeByKey("throat");
    if (!throat) eng::log(kLogTag, "%s: %s", "initP016 no child", "throat");
    m_mask.load(kMask, throat, MaskPath::Test::Alpha);

    // Keys run from "disease1" to "disease5". A missing one is logged and skipped, and the others
    // still work.
    for (int i = 1; i <= kPieces; ++i) {
        const std::string key = "disease" + std::to_string(i);
        ZQSprite* piece = layout->getSubSpriteByKey(key);
        if (!piece) {
            eng::log(kLogTag, "%s: %s", "initP016 no child", key.c_str());
            continue;
        }
        piece->moveAble = true;
        piece->setRelativeMove(true);
        piece->setNewTouchPriority(kPiecePriority);
        piece->noClickMoveEffect();
        piece->setOnWillMoveTo(this, &P016::onBoneWillMoveTo);
        piece->setOnTouchAble(this, &P016::onBoneTouchAble);
        piece->setOnMoving(this, &P016::onDiseaseMoving);
    }
    // A plain pointer to a child the layout holds, so it is good only as long as that child stays
    // there.
    m_bone = layout->getSubSpriteByKey("bone");
    if (m_bone) {
        m_bone->moveAble = true;
        m_bone->setOnTouchAble(this, &P016::onBone);
    } else {
        eng::log(kLogTag, "%s: %s", "initP016 no child", "bone");
    }
    return true;
}

void P016::onBeginIntoScene() {
    ZQUtils::playEffect("cough");
    DiseaseBase::onBeginIntoScene();
}

void P016::onBone(eng::Node*, void*) {
    ZQLayerPList* layout = getLayerPList();
    // The visibility test makes the break happen once: the bone is hidden just below, and later
    // reports stop here.
    if (!m_bone || !layout || !m_bone->isVisible()) return;
    ZQUtils::playEffect("fishbone");
    m_bone->setVisible(false);
    for (int i = 1; i <= kPieces; ++i)
        if (eng::Node* piece = layout->getSubNodeByKey("disease" + std::to_string(i))) piece->setVisible(true);
}

// One rule serves all the pieces, so each new touch gives it a fresh time before the moves that
// follow.
void P016::onBoneTouchAble(eng::Node*, void*) { m_rule.touched(ZQUtils::millisecond()); }

bool P016::onBoneWillMoveTo(eng::Node* node, void* data) {
    auto* event = static_cast<ZQTouchEvent*>(data);
    if (!node || !event) return false;
    return m_rule.willMoveTo(node, *event, ZQUtils::millisecond());
}

void P016::onDiseaseMoving(eng::Node* node, void*) {
    // The callback is set on any ZQSprite found under the key, but only a SpriteDisease has a
    // status to finish, so other sprites are ignored.
    auto* piece = dynamic_cast<SpriteDisease*>(node);
    ZQLayerPList* layout = getLayerPList();
    if (!piece || !layout) return;
    const eng::Rect* lips = layout->getRectByKey("Rect1");
    // Only the piece's position point is tested, so a piece whose edge merely reaches into the
    // rectangle is not out yet.
    if (!lips || !lips->containsPoint(piece->getPosition())) return;
    // A piece already done is passed over, so it pops and is counted once even if more move
    // reports arrive.
    if (piece->getDiseaseStatus() != DISEASE_STATUS_DIRTY) return;
    ZQUtils::playEffect("pop");
    piece->moveAble = false;
    // Must come before checkAllDiseaseClean, so that this piece already counts as done when the
    // base looks.
    piece->setDiseaseStatus(DISEASE_STATUS_DONE);
    piece->runActionFadeOut(kPieceFadeSeconds, 0, false, 0, true);
    checkAllDiseaseClean(false);
}
