/*
 * Plugs two nostrils in turn while a looping animation shows the bleeding. giveCotton supplies
 * each cotton with its own target rectangle, and a touch on a dirty spot sends the cotton gliding
 * there. onFinishedClean then swaps it for the spot's own picture and counts it in
 * m_cottonsPlaced. That count decides the rest: at one, the second cotton is handed out and the
 * next touch stops the blood.
 */
#include "src/game/minigames/P017.h"

#include <string>

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";
const eng::Point kInHand(100, 90);
}  // namespace

P017* P017::create() { return eng::createAutoreleased<P017>(); }

bool P017::initP017() {
    if (!initWithClickModel(kFolder, true, true)) eng::log(kLogTag, "%s: %s", "initP017", kFolder);
    setPointCollisionFlag(false);
    giveCotton("Rect1", true);
    onFirstNoseBleedAni();
    return true;
}

// The "larger" flag adds kFirstCottonExtra to the touch rectangle both ways; initP017 asks for it
// with the first cotton and onFinishedClean does without it for the second.
void P017::giveCotton(const char* rectKey, bool larger) {
    const eng::Rect* rect = getLayerPList() ? getLayerPList()->getRectByKey(rectKey) : nullptr;
    if (!rect) {
        // Without its rectangle the cotton fits either nostril.
        eng::log(kLogTag, "%s: %s", "giveCotton no rectangle", rectKey);
        if (larger)
            initHandWithFileNameAddTouchRect(kCotton, kFirstCottonExtra, kFirstCottonExtra, kInHand, kCottonTag);
        else
            initHandWithFileName(kCotton, kInHand, kCottonTag);
        return;
    }
    if (larger)
        initHandWithFileNameAddTouchRect(kCotton, *rect, kFirstCottonExtra, kFirstCottonExtra, kInHand, kCottonTag);
    else
        initHandWithFileName(kCotton, *rect, kInHand, kCottonTag);
}

eng::Node* P017::getBlood() const { return getLayerPList() ? getLayerPList()->getSubNodeByKey("nosebleed") : nullptr; }

// Judged by running actions and not by visibility, so it is also true during the pauses, when the
// blood is hidden between two drops.
bool P017::isBleeding() const {
    eng::Node* blood = getBlood();
    return blood && blood->numberOfRunningActions() > 0;
}

void P017::onFirstNoseBleedAni() {
    eng::Node* blood = getBlood();
    if (!blood) {
        eng::log(kLogTag, "%s: %s", "onFirstNoseBleedAni no child", "nosebleed");
        return;
    }
    // The first run has its own delay and no Show, so it uses the blood as the layout left it. The
    // way back up is made hidden and by the same distance, which returns the node to its start
    // before the loop takes over.
    blood->runAction(eng::Sequence::create(
        eng::DelayTime::create(kFirstBleedDelay), eng::CallFunc::create(this, &P017::onPlayNoseBleedSound),
        eng::MoveBy::create(kBleedSeconds, eng::Point(0, -kBleedDrop)), eng::Hide::create(),
        eng::MoveBy::create(kBleedBackSeconds, eng::Point(0, kBleedDrop)),
        eng::CallFunc::create(this, &P017::onNoseBleedAni)));
}

void P017::onNoseBleedAni() {
    eng::Node* blood = getBlood();
    if (!blood) return;
    // A RepeatForever has no end and cannot be a link in a sequence, so the first run starts it
    // through a callback. Each round moves down and up by the same kBleedDrop, so the blood does
    // not drift however long it repeats.
    blood->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::DelayTime::create(kBleedPause), eng::Show::create(),
        eng::CallFunc::create(this, &P017::onPlayNoseBleedSound),
        eng::MoveBy::create(kBleedSeconds, eng::Point(0, -kBleedDrop)), eng::Hide::create(),
        eng::MoveBy::create(kBleedBackSeconds, eng::Point(0, kBleedDrop)))));
}

void P017::onPlayNoseBleedSound() { ZQUtils::playEffect("Nosebleed"); }

void P017::onBeginIntoScene() {
    ZQUtils::playEffect("sniff");
    onPlayModelPainSound();
    DiseaseBase::onBeginIntoScene();
}

void P017::onHandToolTouching(eng::Node* node, void*) {
    auto* spot = dynamic_cast<SpriteDisease*>(node);
    ZQLayer* cotton = getToolLayer();
    // The status test also drops repeated reports for a nostril whose cotton is still gliding,
    // since it is marked done at the touch.
    if (!spot || !cotton || spot->getDiseaseStatus() != DISEASE_STATUS_DIRTY) return;
    // One cotton already in place means this is the second, and the bleeding ends at the touch,
    // before the glide.
    if (m_cottonsPlaced == 1) {
        ZQUtils::stopAllEffect();
        if (eng::Node* blood = getBlood()) {
            // Needed before hiding: the loop's own Show would bring the blood back in its next
            // round.
            blood->stopAllActions();
            blood->setVisible(false);
        }
    }
    spot->setDiseaseStatus(DISEASE_STATUS_DONE);
    m_plugging = spot;
    cotton->moveAble = false;
    // Takes the spot's own origin through world space into this node's space, where the cotton
    // moves.
    const eng::Point corner = convertToNodeSpace(spot->convertToWorldSpace(eng::Point(0, 0)));
    // Clears any movement still running on the cotton, which would otherwise pull against the
    // glide.
    cotton->stopAllActions();
    cotton->runAction(eng::Sequence::create(eng::MoveTo::create(kGlideSeconds, corner),
                                            eng::DelayTime::create(kSettleSeconds),
                                            eng::CallFunc::create(this, &P017::onFinishedClean)));
}

void P017::onFinishedClean() {
    ZQUtils::playEffect("sniff1");
    if (ZQLayer* cotton = getToolLayer()) cotton->setVisible(false);
    // The dragged cotton vanishes and the spot itself appears in the same step, so the plug seems
    // to stay where it landed.
    if (m_plugging) m_plugging->setVisible(true);
    m_plugging = nullptr;
    ++m_cottonsPlaced;
    // Tested after the increment: the first cotton gives 1 and brings the second, while the second
    // gives 2 and brings no more.
    if (m_cottonsPlaced == 1) giveCotton("Rect2", false);
    checkAllDiseaseClean(false);
}

// Slides down each layout child whose key contains "disease", by the same distance and in the same
// time, so they move as one. The "nosebleed" node does not match and stays.
void P017::gotoNextSceneBefore() {
    ZQLayerPList* layout = getLayerPList();
    if (!layout) return;
    for (int i = 0; i < layout->getSubNodeCount(); ++i) {
        if (layout->getSubKeyByIndex(i).find("disease") == std::string::npos) continue;
        if (eng::Node* child = layout->getSubNodeByIndex(i))
            child->runAction(eng::MoveBy::create(kSlideSeconds, eng::Point(0, -kSlideDrop)));
    }
}
