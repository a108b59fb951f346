/*
 * Turns the "error" sprites of the layout into draggable pieces and settles each one as soon as it
 * meets its place. A piece, its rectangle and its place are tied together only by their keys,
 * which partnerKey derives from one another. The piece's status steers the drag: while it is
 * dirty, a move may place it and a release sends it home; once it is done, both handlers ignore
 * it.
 */
#include "src/game/minigames/P019.h"

#include <algorithm>

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";
}  // namespace

P019* P019::create() { return eng::createAutoreleased<P019>(); }

bool P019::initP019() {
    if (!initWithFileName(kLayout, true, false)) eng::log(kLogTag, "%s: %s", "initP019", kLayout);
    changeToSpirteBrain();
    return true;
}

std::string P019::partnerKey(const std::string& key, const char* to) {
    return ZQUtils::replace(key.c_str(), "error", to);
}

void P019::changeToSpirteBrain() {
    ZQLayerPList* layout = getLayerPList();
    if (!layout) return;
    for (int i = 0; i < layout->getSubNodeCount(); ++i) {
        const std::string key = layout->getSubKeyByIndex(i);
        if (key.find("error") == std::string::npos) continue;
        ZQSprite* child = layout->getSubSpriteByIndex(i);
        // A child that is already a piece is passed over, so a second call does not replace it or
        // lose its saved home.
        if (!child || dynamic_cast<SpirteBrain*>(child)) continue;
        const eng::Rect* rect = layout->getRectByKey(partnerKey(key, "Rect"));
        if (!rect) {
            // Without a place to fit, the piece stays where it lies.
            eng::log(kLogTag, "%s: %s", "changeToSpirteBrain no rectangle", partnerKey(key, "Rect").c_str());
            continue;
        }
        SpirteBrain* piece = SpirteBrain::create();
        if (!piece) continue;
        piece->loadSpriteTexture(child->getSpriteFileName(), false);
        ZQBase::copyProperties(child, piece, false);
        piece->setDiseaseStatus(DISEASE_STATUS_DIRTY);
        piece->setCorrectRect(*rect);
        piece->clickAble = false;
        piece->noClickMoveEffect();
        piece->setOnTouchAble(this, &P019::onSpriteBrainTouchAble);
        piece->setOnMoving(this, &P019::onSpriteBrainMoving);
        piece->setOnTouchEnded(this, &P019::onSpriteBrainTouchEnded);
        piece->setCustomizeMoveAbleRect(eng::Rect(kMovableX, kMovableY, kMovableW, kMovableH));
        layout->setSubNode(i, piece);
        // Position and z-order are saved once the piece has taken over the child's values and its
        // slot in the layout. They are the home that a failed drop returns to.
        piece->saveCurrentPosition();
        piece->saveCurrentZOrder();
    }
}

void P019::onSpriteBrainTouchAble(eng::Node* node, void*) {
    if (node) node->setZOrder(kTouchZ);
}

bool P019::fitsItsPlace(SpirteBrain* piece) const {
    ZQLayerPList* layout = getLayerPList();
    if (!piece || !layout) return false;
    // The place's rectangle through the world into the piece's space (its bounding box there).
    const eng::Rect& r = piece->getCorrectRect();
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    const eng::Point corners[] = {{r.getMinX(), r.getMinY()}, {r.getMaxX(), r.getMinY()},
                                  {r.getMinX(), r.getMaxY()}, {r.getMaxX(), r.getMaxY()}};
    // The rectangle may turn or scale on its way into the piece's space, so all four corners are
    // converted and boxed. Corner 0 seeds the limits, because starting from 0 would stretch the
    // box to the origin.
    for (int k = 0; k < 4; ++k) {
        const eng::Point p = piece->convertToNodeSpace(layout->convertToWorldSpace(corners[k]));
        minX = k ? std::min(minX, p.x) : p.x;
        minY = k ? std::min(minY, p.y) : p.y;
        maxX = k ? std::max(maxX, p.x) : p.x;
        maxY = k ? std::max(maxY, p.y) : p.y;
    }
    const eng::Size size = piece->getContentSize();
    // An overlap is enough. For a piece of 100 x 80 and a place box of x 90 to 150, y 70 to 120,
    // the shared 10 x 10 corner already counts as a fit.
    return eng::Rect(0, 0, size.width, size.height).intersectsRect(eng::Rect(minX, minY, maxX - minX, maxY - minY));
}

void P019::onSpriteBrainMoving(eng::Node* node, void*) {
    auto* piece = dynamic_cast<SpirteBrain*>(node);
    ZQLayerPList* layout = getLayerPList();
    if (!piece || !layout || piece->getDiseaseStatus() != DISEASE_STATUS_DIRTY || !fitsItsPlace(piece)) return;
    piece->moveAble = false;
    // Marked done while the finger is still down: further moves then stop at the check above, and
    // the release does not send the piece home.
    piece->setDiseaseStatus(DISEASE_STATUS_DONE);
    const std::string placeKey = partnerKey(layout->getSubKeyByNode(piece), "disease");
    auto* place = dynamic_cast<SpriteDisease*>(layout->getSubNodeByKey(placeKey));
    // A return glide from an earlier drop may still be running and would pull against the glide
    // into place.
    piece->stopAllActions();
    if (place) {
        place->setDiseaseStatus(DISEASE_STATUS_DONE);
        piece->runAction(eng::Sequence::create(eng::MoveTo::create(kPlaceSeconds, place->getPosition()),
                                               eng::CallFunc::create(this, &P019::onMoveToCurrentPlace)));
    } else {
        eng::log(kLogTag, "%s: %s", "onSpriteBrainMoving no place", placeKey.c_str());
        onMoveToCurrentPlace();
    }
    // Asked at once, without waiting for the 0.3 s glide, since the statuses are already set.
    checkAllDiseaseClean(false);
}

void P019::onMoveToCurrentPlace() { ZQUtils::playEffect("brain_puzzle"); }

void P019::onSpriteBrainTouchEnded(eng::Node* node, void*) {
    auto* piece = dynamic_cast<SpirteBrain*>(node);
    if (!piece || piece->getDiseaseStatus() != DISEASE_STATUS_DIRTY) return;
    piece->stopAllActions();
    // The z-order is restored only after the way back, so the piece keeps its raised order while
    // it travels.
    piece->runAction(eng::Sequence::create(eng::MoveTo::create(kReturnSeconds, piece->getSavedPosition()),
                                           eng::CallFuncN::create(this, &P019::onSetSpriteZorder)));
}

void P019::onSetSpriteZorder(eng::Node* node) {
    if (auto* piece = dynamic_cast<SpirteBrain*>(node)) piece->restoreSavedZOrder();
}
