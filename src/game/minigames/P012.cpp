/*
 * Drives a three-tool treatment in which the tag of the tool in hand picks the step. Each touch
 * report lands in onHandToolTouching, where the swab fades the spot, the gauze covers it and the
 * needle plays the injection. Every step hands over the next tool itself, and a done flag per step
 * keeps repeated reports from running it twice. The finish check comes only from
 * onShotFinishCallBack, after the plunger's move.
 */
#include "src/game/minigames/P012.h"

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/game/minigames/P001.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";
}  // namespace

P012* P012::create() { return eng::createAutoreleased<P012>(); }

bool P012::initP012() {
    // A failed load is logged and the setup goes on, which is why later uses of the layout test it
    // for null.
    if (!initWithClickModel(kFolder, true, false)) eng::log(kLogTag, "%s: %s", "initP012", kFolder);
    setPointCollisionFlag(true);
    setPointCorrectRectFlag(true);
    setTouchOffset(eng::Point(0, 30));
    if (ZQLayerPList* layout = getLayerPList()) {
        m_mark = layout->getSubSpriteByKey("disease_002");
        if (!m_mark) eng::log(kLogTag, "%s: %s", "initP012 no child", "disease_002");
    }
    if (const eng::Rect* rect = rectOf("Rect_001"))
        initHandWithFileNameAddTouchRect(kSwab, *rect, 20, 80, eng::Point(50, 100), kSwabTag);
    else
        initHandWithFileNameAddTouchRect(kSwab, 20, 80, eng::Point(50, 100), kSwabTag);
    return true;
}

const eng::Rect* P012::rectOf(const char* key) const {
    const eng::Rect* rect = getLayerPList() ? getLayerPList()->getRectByKey(key) : nullptr;
    if (!rect) eng::log(kLogTag, "%s: %s", "P012 no rectangle", key);
    return rect;
}

LayerExpand* P012::createNeedleToolLayer() {
    LayerExpand* needle = P001::createToolLayer();
    if (!needle) return nullptr;
    // Without "Rect_002" the needle is still returned, with whatever correct rectangle P001 gave
    // it.
    if (const eng::Rect* rect = rectOf("Rect_002")) needle->setCorrectRect(*rect);
    return needle;
}

// Goes from layout space through world space to this node's space. The layout is used unchecked,
// so callers must have tested it, as onHandToolTouching does.
eng::Point P012::fromLayout(const eng::Point& point) const {
    return convertToNodeSpace(getLayerPList()->convertToWorldSpace(point));
}

void P012::onHandToolTouching(eng::Node* node, void*) {
    auto* spot = dynamic_cast<SpriteDisease*>(node);
    ZQLayer* tool = getToolLayer();
    ZQLayerPList* layout = getLayerPList();
    if (!spot || !tool || !layout) return;
    // Held by reference because onShotFinishCallBack needs the spot about two seconds later,
    // outside any touch.
    m_currentSpot = spot;
    const int tag = tool->getTag();
    if (tag == kSwabTag && !m_swabDone) {
        spot->setDiseaseStatus(DISEASE_STATUS_TREATING);
        onPlayIntervalSound(kSwabSoundMs, "swab");
        // One report takes one unit of opacity. From 255 the first 134 reports store 254 down to
        // 121; the 135th gives 120, which is not above kCleanOpacity, and falls through to the
        // gauze. The sum is done in int so it cannot wrap as a uint8_t would.
        const int next = static_cast<int>(spot->getOpacity()) - 1;
        if (next > kCleanOpacity) {
            spot->setOpacity2(static_cast<uint8_t>(next));
            return;
        }
        m_swabDone = true;
        setToolLayerHideAndRemove(true);
        // Stays off while the gauze is in play; onHandToolTouchAfterCallBack turns it on again
        // once the needle is taken.
        setPointCollisionFlag(false);
        if (const eng::Rect* rect = rectOf("Rect_001"))
            initHandWithFileName(kGauze, *rect, eng::Point(75, 80), kGauzeTag);
        else
            initHandWithFileName(kGauze, eng::Point(75, 80), kGauzeTag);
        spot->setOpacity2(kCleanOpacity);
    } else if (tag == kGauzeTag && !m_gauzeDone) {
        ZQUtils::playEffect("Band-aid");
        m_gauzeDone = true;
        tool->moveAble = false;
        if (ZQSprite* pad = layout->getSubSpriteByKey("gauze")) {
            pad->setVisible(true);
            pad->runActionFadeIn(kFadeSeconds, 0, true, 0, true);
        } else {
            eng::log(kLogTag, "%s: %s", "onHandToolTouching no child", "gauze");
        }
        setToolLayerHideAndRemove(true);
        // The spot is done here, yet checkAllDiseaseClean is not called, because the injection
        // still has to follow.
        spot->setDiseaseStatus(DISEASE_STATUS_DONE);
        if (LayerExpand* needle = createNeedleToolLayer()) initHandWithLayer(needle, eng::Point(100, 60), kNeedleTag);
        if (m_mark) {
            m_mark->setVisible(true);
            m_mark->runActionFadeIn(kFadeSeconds, 0, true, 0, true);
        }
    } else if (tag == kNeedleTag && !m_injectionDone) {
        ZQUtils::playEffect("inject");
        if (m_mark) m_mark->runActionFadeOut(kFadeSeconds, 0, true, 0, true);
        m_injectionDone = true;
        tool->moveAble = false;
        // The spot's position is in layout space while the tool is placed in this node's space,
        // hence the conversion. The offset then shifts the tool 20 left and 160 down.
        tool->setPosition(fromLayout(spot->getPosition()) + eng::Point(-20, -160));
        // The liquid shrinks to zero height over the same two seconds in which the plunger rises
        // by 29, so the two must share kInjectSeconds. The closing callback sits in the plunger's
        // sequence and so runs after its move.
        if (eng::Node* liquid = tool->getChildByTag(1)) liquid->runAction(eng::ScaleTo::create(kInjectSeconds, 1, 0));
        if (eng::Node* plunger = tool->getChildByTag(2))
            plunger->runAction(eng::Sequence::create(eng::MoveBy::create(kInjectSeconds, eng::Point(0, kPlungerRise)),
                                                     eng::CallFunc::create(this, &P012::onShotFinishCallBack)));
    }
}

void P012::onHandToolLeaveTarget(eng::Node*, void*) {}

void P012::onHandToolTouchAfterCallBack() {
    ZQLayer* tool = getToolLayer();
    if (!tool || tool->getTag() != kNeedleTag) return;
    setTouchOffset(eng::Point(20, 150));
    setPointCollisionFlag(true);
}

void P012::onShotFinishCallBack() {
    setToolLayerHideAndRemove(true);
    if (SpriteDisease* spot = m_currentSpot.get()) spot->setDiseaseStatus(DISEASE_STATUS_DONE);
    checkAllDiseaseClean(false);
}
