/*
 * Turns the marked children of a layout into running fleas and removes them one by one as the tool
 * meets them. Setup swaps the sprites in place; after that the touch callbacks start and stop one
 * looping sound, while the drag callback sends each flea away once and asks the base whether all
 * are done. A flea's status decides whether it still counts, and the stored sound id tells whether
 * the hum is on.
 */
#include "src/game/minigames/P006.h"

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";
// Marks that no hum is playing; it must equal the initial value of m_cleanerEffect in the class.
constexpr uint32_t kNoSound = 0xFFFFFFFFu;
}  // namespace

P006* P006::create() { return eng::createAutoreleased<P006>(); }

bool P006::initP006() {
    if (!initWithFileName(kLayout, false, false)) eng::log(kLogTag, "%s: %s", "initP006", kLayout);
    setPointCollisionFlag(false);
    // Before the cleaner is loaded: the hand gives a tool the rectangle it has then (the nozzle).
    setCollisionRect(eng::Rect(9, -2, 19, 37));
    initHandWithFileName(kCleaner, eng::Point(0, 80), 10);
    changeDiseaseToSpriteFlea("disease");
    return true;
}

// Replaces nodes at their own index, so the loop can go on over the same list. Children that are
// already fleas are skipped, which makes a second call harmless to them.
void P006::changeDiseaseToSpriteFlea(const std::string& keyword) {
    ZQLayerPList* layout = getLayerPList();
    if (!layout) return;
    for (int i = 0; i < layout->getSubNodeCount(); ++i) {
        if (layout->getSubKeyByIndex(i).find(keyword) == std::string::npos) continue;
        ZQSprite* child = layout->getSubSpriteByIndex(i);
        if (!child || dynamic_cast<SpriteFlea*>(child)) continue;
        SpriteFlea* flea = SpriteFlea::create();
        if (!flea) continue;
        flea->loadSpriteTexture(child->getSpriteFileName(), false);
        flea->setDiseaseStatus(DISEASE_STATUS_DIRTY);
        // The flea takes over the old sprite's properties before it takes the slot, and starts
        // running only once it is in the layout.
        ZQBase::copyProperties(child, flea, false);
        layout->setSubNode(i, flea);
        flea->setFleaRun();
    }
}

void P006::onHandToolTouchAble(eng::Node*, void*) {
    // One hum at a time, even if a touch end was missed.
    stopCleaner();
    m_cleanerEffect = ZQUtils::playEffect("cleaner", true);
}

void P006::onHandToolTouchEnd(eng::Node*, void*) { stopCleaner(); }

void P006::stopCleaner() {
    if (m_cleanerEffect != kNoSound) ZQUtils::stopEffect(m_cleanerEffect);
    // Forgetting the id makes a second call do nothing, so touch start and touch end can both call
    // this.
    m_cleanerEffect = kNoSound;
}

void P006::onHandToolTouching(eng::Node* node, void*) {
    auto* flea = dynamic_cast<SpriteDisease*>(node);
    if (!flea || flea->getDiseaseStatus() != DISEASE_STATUS_DIRTY) return;
    ZQUtils::playEffect("Flea");
    // Marked done before the flight starts: further drag steps over the same flea then stop at the
    // status test above and neither replay the sound nor restart the move.
    flea->setDiseaseStatus(DISEASE_STATUS_DONE);
    // Ends the jitter, which would otherwise go on moving the flea during its short flight.
    flea->stopAllActions();
    flea->runAction(eng::Sequence::create(eng::MoveBy::create(kFleaAwaySeconds, eng::Point(130, 90)),
                                          eng::Hide::create()));
    checkAllDiseaseClean(true);
}
