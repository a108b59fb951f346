/*
 * Lets three pills be dragged along a mask and counts their arrivals. Each proposed move passes
 * through pathStep, which allows it, refuses it or pulls the pill back onto the path. After a
 * move, onSpriteMoving tests whether the pill lies on its own target. A delivery fades that
 * stage's target and brings in the next pill, and the third one starts the finish. A pill over
 * another target that is still dirty only asks for a hint.
 */
#include "src/game/minigames/P020.h"

#include "engine/base/Log.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/toolkit/base/ZQTouchEvent.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";
constexpr const char* kTargets[] = {"disease_left", "disease_middle", "disease_right"};
}  // namespace

P020* P020::create() { return eng::createAutoreleased<P020>(); }

bool P020::initP020() {
    if (!initWithFileName(kLayout, true, false)) eng::log(kLogTag, "%s: %s", "initP020", kLayout);
    changeDiseaseToSpriteDisease("pill");
    m_maskNode = getLayerPList() ? getLayerPList()->getSubNodeByKey(kMaskKey) : nullptr;
    if (!m_maskNode) eng::log(kLogTag, "%s: %s", "initP020 no mask node", kMaskKey);
    m_mask.load(kMask, m_maskNode, MaskPath::Test::Alpha);
    initPillEvent();
    return true;
}

void P020::initPillEvent() {
    ZQLayerPList* layout = getLayerPList();
    if (!layout) return;
    for (int i = 0; i < layout->getSubNodeCount(); ++i) {
        if (layout->getSubKeyByIndex(i).find("pill") == std::string::npos) continue;
        ZQSprite* pill = layout->getSubSpriteByIndex(i);
        if (!pill) continue;
        pill->moveAble = true;
        pill->clickAble = false;
        pill->setRelativeMove(true);
        pill->noClickMoveEffect();
        pill->setOnTouchAble(this, &P020::onSpriteTouchAble);
        pill->setOnWillMoveTo(this, &P020::onSpriteWillMoveTo);
        pill->setOnMoving(this, &P020::onSpriteMoving);
    }
}

std::string P020::targetKey(const std::string& pillKey) {
    // The prefix "pill_" is five characters long. A shorter key would make substr throw, so it
    // gives just "disease_" instead.
    return "disease_" + (pillKey.size() > 5 ? pillKey.substr(5) : std::string());
}

void P020::onBeginIntoScene() {
    // Until the finish stops every effect.
    ZQUtils::playEffect("heartbeat", true);
    DiseaseBase::onBeginIntoScene();
}

void P020::onSpriteTouchAble(eng::Node*, void*) {}

bool P020::pathStep(const MaskPath& mask, eng::Node* pill, const ZQTouchEvent& event) {
    eng::Node* parent = pill ? pill->getParent() : nullptr;
    if (!parent || !mask.getNode()) return false;
    const eng::Point proposedWorld = parent->convertToWorldSpace(eng::Point(event.x, event.y));
    // Both ends of the step are brought into the mask's space before they are compared: the
    // proposal by way of the world, the pill's position from its parent.
    const eng::Point proposed = mask.worldToMask(proposedWorld);
    const eng::Point current = mask.toMask(parent, pill->getPosition());
    // Exactly 20 samples off the path still pass and 21 refuse. This keeps a quick finger from
    // carrying the pill across a wide gap to another branch even when the proposed point itself is
    // on the path.
    if (mask.walkSegment(current, proposed, kMaxOffPath + 1).offPath > kMaxOffPath) return false;
    if (mask.isOnPath(proposed)) return true;
    eng::Point nearest;
    // The pill is placed here directly and the drag is then refused, so the finger's off-path
    // point does not overwrite the snapped one. With no path point in reach the pill stays where
    // it is.
    if (mask.nearestPathPoint(proposedWorld, kSnapRadius, nearest)) pill->setPosition(parent->convertToNodeSpace(nearest));
    return false;
}

bool P020::onSpriteWillMoveTo(eng::Node* node, void* data) {
    auto* event = static_cast<ZQTouchEvent*>(data);
    return event && pathStep(m_mask, node, *event);
}

bool P020::pillInside(eng::Node* pill, eng::Node* target) const {
    ZQLayerPList* layout = getLayerPList();
    if (!pill || !target || !layout) return false;
    // Only the pill's position counts, not its outline. It is read as a layout point, so the pill
    // has to be a direct child of the layout.
    const eng::Point p = target->convertToNodeSpace(layout->convertToWorldSpace(pill->getPosition()));
    const eng::Size size = target->getContentSize();
    return eng::Rect(0, 0, size.width, size.height).containsPoint(p);
}

// Needs a layout, which onSpriteMoving has checked before calling; the same goes for fadeInPill.
void P020::fadeOutTarget(const char* key) {
    auto* target = dynamic_cast<SpriteDisease*>(getLayerPList()->getSubNodeByKey(key));
    if (!target) {
        eng::log(kLogTag, "%s: %s", "onSpriteMoving no target", key);
        return;
    }
    target->setDiseaseStatus(DISEASE_STATUS_DONE);
    target->runActionFadeOut(kFadeSeconds, kFadeDelay, true, 0, true);
}

void P020::fadeInPill(const char* key) {
    ZQSprite* pill = getLayerPList()->getSubSpriteByKey(key);
    if (!pill) {
        eng::log(kLogTag, "%s: %s", "onSpriteMoving no pill", key);
        return;
    }
    pill->runActionFadeIn(kFadeSeconds, kFadeDelay, true, 0, true);
}

bool P020::playHint() {
    const int64_t now = ZQUtils::millisecond();
    // The flag, not a time of 0, tells that no hint has played yet. After a hint at 10000 ms, one
    // at 15000 is refused and one at 15001 plays.
    if (m_hintPlayed && now - m_lastHintTime <= kHintIntervalMs) return false;
    playVoiceLine("20_n_e");
    m_hintPlayed = true;
    m_lastHintTime = now;
    return true;
}

void P020::onSpriteMoving(eng::Node* node, void*) {
    auto* pill = dynamic_cast<SpriteDisease*>(node);
    ZQLayerPList* layout = getLayerPList();
    // A delivered pill may still be under the finger; without this status check its next move
    // would count as another delivery.
    if (!pill || !layout || pill->getDiseaseStatus() != DISEASE_STATUS_DIRTY) return;
    const std::string key = targetKey(layout->getSubKeyByNode(pill));
    if (pillInside(pill, layout->getSubNodeByKey(key))) {
        ZQUtils::playEffect("heal_up");
        pill->setDiseaseStatus(DISEASE_STATUS_DONE);
        pill->setVisible(false);
        // The count before this delivery picks the stage, not the pill's key. This matches the
        // keys as long as the pills appear one at a time, left, middle, right.
        const int before = m_pillsDelivered++;
        switch (before) {
            case 0:
                fadeOutTarget("disease_left");
                fadeInPill("pill_middle");
                break;
            case 1:
                fadeOutTarget("disease_middle");
                fadeInPill("pill_right");
                break;
            case 2:
                fadeOutTarget("disease_right");
                cleanAllDiseaseCallBack();
                break;
            default:
                break;
        }
        return;
    }
    // The pill's own target has been ruled out above, so a hit here is a wrong one. Healed targets
    // are skipped.
    for (const char* other : kTargets) {
        auto* target = dynamic_cast<SpriteDisease*>(layout->getSubNodeByKey(other));
        if (!target || target->getDiseaseStatus() != DISEASE_STATUS_DIRTY || !pillInside(pill, target)) continue;
        playHint();
    }
}
