/*
 * Runs a drag game with two states, open and holding, kept in the pliers' user tag. onToolMoving
 * makes both forward steps: the probe point entering a dirty splinter closes the pliers, and the
 * same point entering the hand's palm hands the splinter over. onToolTouchEnd undoes a grab that
 * was let go elsewhere. m_current is set just while the pliers hold something, and the pliers'
 * picture, the splinter's status and the hand's position change along with the tag, so a new
 * transition must update them all.
 */
#include "src/game/minigames/P003.h"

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

P003* P003::create() { return eng::createAutoreleased<P003>(); }

bool P003::initP003() {
    if (!initWithClickModel(kFolder, true, false)) eng::log(kLogTag, "%s: %s", "initP003", kFolder);
    // Puts the probe 133 to the left of the pliers' position: pliers at (500, 300) touch at (367,
    // 300) in their parent's space.
    setTouchOffset(eng::Point(-133, 0));
    initToolEvent();
    // Must come before initHandAndTool, which passes this rectangle to the hand as its palm. It
    // covers x 55 to 170 and y 69 to 174 in the hand's space, around the received splinter at
    // (119, 130).
    setCollisionRect(eng::Rect(55, 69, 115, 105));
    initHandAndTool();
    return true;
}

void P003::initToolEvent() {
    m_pliers = getLayerPList() ? getLayerPList()->getSubSpriteByKey("tool") : nullptr;
    if (!m_pliers) {
        eng::log(kLogTag, "%s: %s", "initToolEvent no child", "tool");
        return;
    }
    // This is the place onToolTouchEnd sends the pliers back to.
    m_pliers->saveCurrentPosition();
    m_pliers->moveAble = true;
    m_pliers->clickAble = false;
    m_pliers->noClickMoveEffect();
    const eng::Size size = m_pliers->getContentSize();
    // Adds 60 above and below the picture and nothing at the sides.
    m_pliers->setCustomizeTouchRect(eng::Rect(0, -60, size.width, size.height + 120), true);
    m_pliers->setOnMoving(this, &P003::onToolMoving);
    m_pliers->setOnTouchEnded(this, &P003::onToolTouchEnd);
    m_pliers->setUserTag(kOpen);
}

void P003::initHandAndTool() {
    if (m_hand) return;
    Hand* hand = Hand::create(kNurseHand);
    if (!hand) return;
    // It only receives: it never shakes and tells the game nothing.
    hand->setHandToolPlateFlag(true);
    hand->setHandParentDiseaseFlag(false);
    ZQSprite* received = ZQSprite::create(kReceived);
    received->setPosition(eng::Point(119, 130));
    received->setScale(2);
    received->setVisible(false);
    hand->addChild(received, 2, kReceivedTag);
    hand->setCollisionRect(getCollisionRect());
    addChild(hand, -1);
    m_hand = hand;
}

// Dereferences the pliers, so callers check them first. Without a parent the local point is
// returned as it is.
eng::Point P003::probe() const {
    eng::Node* parent = m_pliers->getParent();
    const eng::Point local = m_pliers->getPosition() + getTouchOffset();
    return parent ? parent->convertToWorldSpace(local) : local;
}

void P003::moveHand(eng::FiniteTimeAction* move) {
    // A grab right after a drop must not race the hand's way back.
    m_hand->stopAllActions();
    m_hand->runAction(move);
}

void P003::sendHandBack(float delay) {
    eng::FiniteTimeAction* back = eng::MoveTo::create(kHandSeconds, m_hand->getSavedPosition());
    // After a handover the 0.2 second wait keeps the received splinter in view before the hand
    // leaves; after a drop the delay is 0 and it goes at once.
    moveHand(delay > 0 ? eng::Sequence::create(eng::DelayTime::create(delay), back) : back);
}

void P003::onToolMoving(eng::Node*, void*) {
    ZQLayerPList* layout = getLayerPList();
    if (!m_pliers || !m_hand || !layout) return;
    const eng::Point world = probe();
    if (m_pliers->getUserTag() == kOpen) {
        for (int i = 0; i < layout->getSubNodeCount(); ++i) {
            if (layout->getSubKeyByIndex(i).find("disease") == std::string::npos) continue;
            auto* splinter = dynamic_cast<SpriteDisease*>(layout->getSubNodeByIndex(i));
            if (!splinter || splinter->getDiseaseStatus() != DISEASE_STATUS_DIRTY) continue;
            const eng::Size size = splinter->getContentSize();
            // Testing in the splinter's own space lets the plain size rectangle work however the
            // splinter is scaled or turned.
            if (!eng::Rect(0, 0, size.width, size.height).containsPoint(splinter->convertToNodeSpace(world))) continue;
            ZQUtils::playEffect("plier");
            onPlaySoundInPlayGame(true, true, true, "_p");
            m_pliers->loadSpriteTextureAddSuffix("_", "close", false);
            m_pliers->setUserTag(kHolding);
            // No longer dirty, it is skipped by the search until a drop makes it dirty again.
            splinter->setDiseaseStatus(DISEASE_STATUS_TREATING);
            splinter->setVisible(false);
            m_current = splinter;
            if (eng::Node* received = m_hand->getChildByTag(kReceivedTag)) received->setVisible(false);
            const eng::Size win = eng::Director::getInstance()->getWinSize();
            // Stops 70 past the right edge and 125 below the middle: a 960 × 640 window gives
            // (1030, 195).
            moveHand(eng::MoveTo::create(kHandSeconds, eng::Point(win.width + 70, win.height / 2 - 125)));
            // One splinter per grab: the others under the jaws wait for the next.
            return;
        }
        return;
    }
    const eng::Rect& palm = m_hand->getCollisionRect();
    // The palm is tested in the hand's space, so it moves with the hand even while that is still
    // sliding in.
    if (!palm.containsPoint(m_hand->convertToNodeSpace(world))) return;
    ZQUtils::playEffect("glass");
    m_pliers->loadSpriteTextureRemoveSuffix("_", false);
    m_pliers->setUserTag(kOpen);
    if (eng::Node* received = m_hand->getChildByTag(kReceivedTag)) received->setVisible(true);
    // The status has to be done before checkAllDiseaseClean below, or the last splinter would not
    // count.
    if (m_current) m_current->setDiseaseStatus(DISEASE_STATUS_DONE);
    m_current = nullptr;
    sendHandBack(kHandWait);
    checkAllDiseaseClean(false);
}

void P003::onToolTouchEnd(eng::Node*, void*) {
    if (!m_pliers) return;
    if (m_pliers->getUserTag() == kHolding) {
        // Dropped outside the palm, the splinter reappears where it was and can be grabbed again.
        if (m_current) {
            m_current->setVisible(true);
            m_current->setDiseaseStatus(DISEASE_STATUS_DIRTY);
        }
        m_current = nullptr;
        m_pliers->loadSpriteTextureRemoveSuffix("_", false);
        m_pliers->setUserTag(kOpen);
        if (m_hand) sendHandBack(0);
    }
    // Runs after every drag, whether or not something was held.
    m_pliers->runActionMoveTo(kPliersBackSeconds, m_pliers->getSavedPosition(), 0);
}

void P003::gotoNextSceneBefore() {
    if (!m_pliers) return;
    // Dragging is switched off first, so the pliers can't be pulled about while they fade.
    m_pliers->moveAble = false;
    m_pliers->runActionFadeOut(kPliersFadeSeconds, 0, true, 0, true);
}
