/*
 * Sorts tablets by swapping plain layout sprites for draggable ones and letting their touch events
 * drive the game. At the start changeSpriteTablet picks the children by colour word and
 * spriteColor builds a tablet for each, with its bowl's rectangle. A touch then saves the
 * position, a move tests for the bowl, and a release sends a missed tablet back. The disease
 * status links these handlers: DIRTY means still to be sorted, and once a move sets DONE the
 * release does nothing and the slide's end asks for the finish.
 */
#include "src/game/minigames/P025.h"

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLog = "P025";

// Ties a word in a layout key to a pill colour and to the key of its bowl's rectangle. A key
// holding "red" gives PILL_COLOR_RED and "Rect_red", so tablets of one colour share one rectangle.
struct Colour {
    const char* word;
    PillColor color;
    const char* rect;
};
// In this order: a key is tested for blue first, green last.
constexpr Colour kColours[] = {
    {"blue", PILL_COLOR_BLUE, "Rect_blue"},
    {"red", PILL_COLOR_RED, "Rect_red"},
    {"yellow", PILL_COLOR_YELLOW, "Rect_yellow"},
    {"green", PILL_COLOR_GREEN, "Rect_green"},
};

// A tablet without its rectangle has an empty one and never fits.
bool hasCorrectRect(const SpriteTablet* tablet) {
    return tablet->getCorrectRect().size.width > 0 && tablet->getCorrectRect().size.height > 0;
}
}  // namespace

P025* P025::create() { return eng::createAutoreleased<P025>(); }

bool P025::initP025() {
    // A room without its layout still opens (and can be left by its back button).
    if (!initWithFileName(kLayout, true, false)) return true;
    changeSpriteTablet();
    return true;
}

void P025::onBeginIntoScene() {}

void P025::changeSpriteTablet() {
    if (!m_layout) return;
    for (int i = 0; i < m_layout->getSubNodeCount(); ++i) {
        const std::string key = m_layout->getSubKeyByIndex(i);
        for (const Colour& colour : kColours) {
            if (key.find(colour.word) == std::string::npos) continue;
            spriteColor(key, colour.color, colour.rect);
            // The first word found decides, so a key is converted once even if it holds two of the
            // words.
            break;
        }
    }
}

SpriteTablet* P025::spriteColor(const std::string& key, PillColor color, const std::string& rectKey) {
    if (!m_layout) return nullptr;
    if (ZQSprite* dish = m_layout->getSubSpriteByKey("dish")) dish->moveAble = false;
    ZQSprite* child = m_layout->getSubSpriteByKey(key);
    if (!child) {
        eng::log(kLog, "no tablet %s", key.c_str());
        return nullptr;
    }
    SpriteTablet* tablet = SpriteTablet::create();
    if (!tablet) return nullptr;
    tablet->setDiseaseStatus(DISEASE_STATUS_DIRTY);
    if (const eng::Rect* rect = m_layout->getRectByKey(rectKey)) {
        tablet->setCorrectRect(*rect);
    } else {
        eng::log(kLog, "no rectangle %s for %s: it cannot be sorted", rectKey.c_str(), key.c_str());
    }
    tablet->loadSpriteTexture(child->getSpriteFileName(), false);
    tablet->moveAble = true;
    tablet->clickAble = false;
    tablet->noClickMoveEffect();
    tablet->setPillColor(color);
    tablet->setOnTouchAble<P025>(this, &P025::onSpriteTabletTouchAble);
    tablet->setOnMoving<P025>(this, &P025::onSpriteTabletMoving);
    tablet->setOnTouchEnded<P025>(this, &P025::onSpriteTabletTouchEnded);
    // The old child is read for the last time here; it must come before setSubNode, which puts the
    // tablet in its place under the same key.
    ZQBase::copyProperties(child, tablet, false);
    m_layout->setSubNode(key, tablet);
    return tablet;
}

SpriteTablet* P025::getTablet(const std::string& key) const {
    return m_layout ? dynamic_cast<SpriteTablet*>(m_layout->getSubNodeByKey(key)) : nullptr;
}

void P025::onSpriteTabletTouchAble(eng::Node* node, void*) {
    auto* tablet = dynamic_cast<SpriteTablet*>(node);
    if (!tablet) return;
    ZQUtils::playEffect("PickupPill");
    // A tablet caught on its way back stays where the finger took it.
    if (tablet->getDiseaseStatus() == DISEASE_STATUS_DIRTY) tablet->stopAllActions();
    // Saved after the actions have stopped, so the position is a resting one. A tablet caught
    // halfway back is saved there, and the next miss returns it to that midway point.
    tablet->saveCurrentPosition();
}

void P025::onSpriteTabletMoving(eng::Node* node, void*) {
    auto* tablet = dynamic_cast<SpriteTablet*>(node);
    if (!tablet || !m_layout) return;
    tablet->setZOrder(kDraggedZ);
    if (tablet->getDiseaseStatus() != DISEASE_STATUS_DIRTY || !hasCorrectRect(tablet)) return;
    const eng::Rect& correct = tablet->getCorrectRect();
    // The bowl's rectangle goes from layout space to world space and then into the tablet's own,
    // where the tablet is simply a box from (0, 0) to its size. Any overlap of the two counts; the
    // tablet need not lie inside the bowl.
    const eng::Rect inTablet = tablet->worldToNodeTransform().apply(m_layout->nodeToWorldTransform().apply(correct));
    const eng::Size size = tablet->getContentSize();
    if (!eng::Rect(0, 0, size.width, size.height).intersectsRect(inTablet)) return;

    tablet->setZOrder(kSortedZ);
    tablet->moveAble = false;
    // Sorted from now on: a finger lifted during the slide leaves it in its bowl.
    tablet->setDiseaseStatus(DISEASE_STATUS_DONE);
    tablet->stopAllActions();
    // The slide starts at the middle of the rectangle's top edge, wherever the overlap happened. A
    // rectangle at (200, 300) of 100 by 80 puts the tablet at (250, 380), and the drop of 100 ends
    // at (250, 280).
    tablet->setPosition(eng::Point(correct.getMidX(), correct.getMaxY()));
    tablet->runAction(eng::Sequence::create(eng::MoveBy::create(kSlideSeconds, eng::Point(0, -kSlideDrop)),
                                            eng::CallFuncN::create(this, &P025::onMovePillCurrent)));
}

void P025::onSpriteTabletTouchEnded(eng::Node* node, void*) {
    auto* tablet = dynamic_cast<SpriteTablet*>(node);
    if (!tablet || tablet->getDiseaseStatus() != DISEASE_STATUS_DIRTY) return;
    ZQUtils::playEffect("PlacePill");
    tablet->stopAllActions();
    tablet->runAction(eng::MoveTo::create(kBackSeconds, tablet->getSavedPosition()));
}

void P025::onMovePillCurrent(eng::Node*) {
    ZQUtils::playEffect("pill");
    // Asked after each slide, since tablets may be sorted in any order and none knows that it is
    // the last.
    checkAllDiseaseClean(false);
}
