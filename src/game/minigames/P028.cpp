/*
 * Turns loose gears into draggable ones, fits them onto their axle places and sets the whole train
 * turning. A gear, its place and its rectangle are tied by key: "error_003" belongs to
 * "disease_003" and "Rect_003". A gear let go while DIRTY falls to the ground; one that meets its
 * rectangle becomes DONE together with its place and glides there. The end of a glide calls
 * checkAllDiseaseClean, which looks at the places, then AllGearRotation turns the gears and a
 * timer finishes the game.
 */
#include "src/game/minigames/P028.h"

#include <cstdlib>

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLog = "P028";

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Takes the key by value, so the caller's string stays as it was and can still be used for
// look-ups and logs.
std::string replaced(std::string key, const char* from, const char* to) {
    ZQUtils::replace(key, from, to);
    return key;
}
}  // namespace

// One box per gear in the gear's own space, entry n - 1 for gear n. Being only 20 by 23 it makes
// the fit strict: this small box, not just the rim of the picture, must reach the correct
// rectangle.
const eng::Rect P028::kCollision[P028::kGears] = {
    eng::Rect(103, 107, 20, 23), eng::Rect(61, 71, 20, 23), eng::Rect(92, 98, 20, 23),
    eng::Rect(45, 52, 20, 23),   eng::Rect(62, 71, 20, 23),
};

// Anchor points as fractions of the picture's size, in the same order. They lie slightly off 0.5,
// so turning about the middle of the picture would make a gear wobble.
const eng::Point P028::kAxle[P028::kGears] = {
    eng::Point(0.4891775f, 0.51965064f), eng::Point(0.47666666f, 0.53289473f), eng::Point(0.4784689f, 0.5095238f),
    eng::Point(0.45299146f, 0.55932206f), eng::Point(0.46666667f, 0.53289473f),
};

P028* P028::create() { return eng::createAutoreleased<P028>(); }

bool P028::initP028() {
    // A room without its layout still opens (and can be left by its back button).
    if (!initWithFileName(kLayout, true, false)) return true;
    // Must come before the loop below: getGear casts to SpriteGear, so with the plain sprites
    // still in the layout it would report the gears as missing.
    changeToSpirteGear();
    for (int n = 1; n <= kGears; ++n) {
        if (!getGear(n)) eng::log(kLog, "no gear %s in %s", ZQUtils::stringAddInt("error_", n, 3).c_str(), kLayout);
        if (!getPlace(n)) eng::log(kLog, "no place %s in %s", ZQUtils::stringAddInt("disease_", n, 3).c_str(), kLayout);
    }
    return true;
}

SpriteGear* P028::getGear(int n) const {
    return m_layout ? dynamic_cast<SpriteGear*>(m_layout->getSubNodeByKey(ZQUtils::stringAddInt("error_", n, 3))) : nullptr;
}

SpriteDisease* P028::getPlace(int n) const {
    return m_layout ? dynamic_cast<SpriteDisease*>(m_layout->getSubNodeByKey(ZQUtils::stringAddInt("disease_", n, 3)))
                    : nullptr;
}

void P028::changeToSpirteGear() {
    if (!m_layout) return;
    for (int i = 0; i < m_layout->getSubNodeCount(); ++i) {
        const std::string key = m_layout->getSubKeyByIndex(i);
        const size_t at = key.find("error_");
        if (at == std::string::npos) continue;
        ZQSprite* child = m_layout->getSubSpriteByIndex(i);
        // A child that is already a gear is left alone, so a second call would not build it anew.
        if (!child || dynamic_cast<SpriteGear*>(child)) continue;
        // Skips the six characters of "error_" and reads the next three: "error_004" gives "004",
        // then 4, then kCollision[3]. Text without digits gives 0 and is turned away by the range
        // test, which also keeps the table index valid.
        const int n = std::atoi(key.substr(at + 6, 3).c_str());
        if (n < 1 || n > kGears) {
            eng::log(kLog, "gear %s has no number 1 to %d: left loose", key.c_str(), kGears);
            continue;
        }
        SpriteGear* gear = SpriteGear::create();
        if (!gear) continue;
        gear->setCollisinRect(kCollision[n - 1]);
        gear->setDiseaseStatus(DISEASE_STATUS_DIRTY);
        const std::string rectKey = replaced(key, "error", "Rect");
        if (const eng::Rect* rect = m_layout->getRectByKey(rectKey)) {
            gear->setCorrectRect(*rect);
        } else {
            eng::log(kLog, "no rectangle %s for %s: it fits nowhere", rectKey.c_str(), key.c_str());
        }
        gear->loadSpriteTexture(child->getSpriteFileName(), false);
        gear->moveAble = true;
        gear->clickAble = false;
        gear->noClickMoveEffect();
        gear->setOnTouchAble<P028>(this, &P028::onSpriteGearTouchAble);
        gear->setOnMoving<P028>(this, &P028::onSpriteGearMoving);
        gear->setOnTouchEnded<P028>(this, &P028::onSpriteGearTouchEnded);
        // Position and the like are taken from the old child before setSubNode replaces it at the
        // same index, which leaves the loop's numbering intact.
        ZQBase::copyProperties(child, gear, false);
        m_layout->setSubNode(i, gear);
    }
}

void P028::onSpriteGearTouchAble(eng::Node* node, void*) {
    ZQUtils::playEffect("Gear-1");
    // A falling gear caught in the air stops falling.
    if (auto* gear = dynamic_cast<SpriteGear*>(node))
        if (gear->getDiseaseStatus() == DISEASE_STATUS_DIRTY) gear->stopAllActions();
}

void P028::onSpriteGearMoving(eng::Node* node, void*) {
    auto* gear = dynamic_cast<SpriteGear*>(node);
    if (!gear || !m_layout) return;
    gear->setZOrder(kDraggedZ);
    const eng::Rect& correct = gear->getCorrectRect();
    if (gear->getDiseaseStatus() != DISEASE_STATUS_DIRTY || correct.size.width <= 0 || correct.size.height <= 0) return;
    // Brings the correct rectangle from layout space through world space into the gear's space,
    // where the collision box is given.
    const eng::Rect inGear = gear->worldToNodeTransform().apply(m_layout->nodeToWorldTransform().apply(correct));
    if (!gear->getCollisinRect().intersectsRect(inGear)) return;

    const std::string key = m_layout->getSubKeyByNode(gear);
    const std::string placeKey = replaced(key, "error", "disease");
    auto* place = dynamic_cast<SpriteDisease*>(m_layout->getSubNodeByKey(placeKey));
    // Checked before any status changes, so a gear without a place stays DIRTY, can still be
    // dragged and falls when let go.
    if (!place) {
        eng::log(kLog, "no place %s for %s", placeKey.c_str(), key.c_str());
        return;
    }
    // The two marks serve different readers: the gear's stops a second fit and the fall on
    // release, the place's is what checkAllDiseaseClean counts. Both are set as the glide starts,
    // not when it ends.
    gear->setDiseaseStatus(DISEASE_STATUS_DONE);
    gear->moveAble = false;
    place->setDiseaseStatus(DISEASE_STATUS_DONE);
    gear->stopAllActions();
    gear->runAction(eng::Sequence::create(eng::MoveTo::create(kFitSeconds, place->getPosition()),
                                          eng::CallFuncN::create(this, &P028::onGearFitted)));
}

void P028::onGearFitted(eng::Node*) { checkAllDiseaseClean(); }

void P028::onSpriteGearTouchEnded(eng::Node* node, void*) {
    auto* gear = dynamic_cast<SpriteGear*>(node);
    if (gear && gear->getDiseaseStatus() == DISEASE_STATUS_DIRTY) gearToLand(gear);
}

// Drops the gear straight down until its centre is half its height above zero, so a gear 150 high
// comes to rest at y = 75. The bounces of +20, -20, +10 and -10 add up to nothing and take 0.45 s,
// so it ends at that same height. A negative time from landSeconds means no fall, and the gear
// stays where it is.
void P028::gearToLand(SpriteGear* gear) {
    if (!gear) return;
    gear->stopAllActions();
    const eng::Point p = gear->getPosition();
    const float h = gear->getContentSize().height;
    const float t = landSeconds(p.y, h);
    if (t < 0) return;
    gear->runAction(eng::Sequence::create(
        eng::MoveTo::create(t, eng::Point(p.x, h / 2)), eng::MoveBy::create(0.15f, eng::Point(0, 20)),
        eng::MoveBy::create(0.1f, eng::Point(0, -20)), eng::MoveBy::create(0.1f, eng::Point(0, 10)),
        eng::MoveBy::create(0.1f, eng::Point(0, -10))));
}

// Looks at the places, not the gears: the first key with "disease" whose node is not a finished
// SpriteDisease ends the check. Unlike the check with an argument used by other games, passing it
// starts the turning, and the finish comes later.
void P028::checkAllDiseaseClean() {
    if (!m_layout) return;
    for (int i = 0; i < m_layout->getSubNodeCount(); ++i) {
        if (!contains(m_layout->getSubKeyByIndex(i), "disease")) continue;
        auto* spot = dynamic_cast<SpriteDisease*>(m_layout->getSubNodeByIndex(i));
        if (!spot || spot->getDiseaseStatus() != DISEASE_STATUS_DONE) return;
    }
    AllGearRotation();
}

void P028::AllGearRotation() {
    // Once: a second gear's glide ending after the first must not start a second turning and finish.
    if (m_rotationStarted) return;
    m_rotationStarted = true;
    ZQUtils::playEffect("Gear-2", true);
    for (int n = 1; n <= kGears; ++n) {
        SpriteGear* gear = getGear(n);
        SpriteDisease* place = getPlace(n);
        if (!gear || !place) {
            eng::log(kLog, "gear %d or its place is missing: it does not turn", n);
            continue;
        }
        // Places are marked when a glide starts, so an earlier gear's arrival can get here while
        // the last gear is still on its way. Its glide is cut short and it is set on its place, or
        // MoveTo would go on pulling it during the turn.
        gear->stopAllActions();
        gear->setPosition(place->getPosition());
        ZQUtils::setNodeAnchorPoint(gear, kAxle[n - 1]);
        gear->runAction(eng::Sequence::create(eng::RotateBy::create(kSpinSeconds, kSpinDegrees),
                                              eng::RotateBy::create(kSettleSeconds, kSettleDegrees)));
    }
    // Set even when a gear was skipped above, so the finish does not depend on all five turning.
    scheduleOnce(&P028::onCleanDiseaseTimer, kCleanDelay);
}

void P028::onCleanDiseaseTimer(float) {
    // Ends the "Gear-2" sound started with the turning before the base's finish begins.
    ZQUtils::stopAllEffect();
    cleanAllDiseaseCallBack();
}
