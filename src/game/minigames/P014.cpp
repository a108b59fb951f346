/*
 * Lets a lump of wax be dragged along a masked canal until it overlaps the exit rectangle. The
 * sprite's callbacks carry the flow: a touch tells m_rule the time, each intended move is put to
 * m_rule, and each move made is tested against the exit. Reaching the exit sets m_out, which locks
 * the wax and starts the music, and a delayed callback then runs the finish check.
 */
#include "src/game/minigames/P014.h"

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "src/toolkit/base/ZQTouchEvent.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";
}  // namespace

// m_mask is declared before m_rule in the class, so it is already constructed when the rule
// receives it; keep that order. Its picture is loaded only in initP014.
P014::P014() : m_rule(m_mask) {}

P014* P014::create() { return eng::createAutoreleased<P014>(); }

bool P014::initP014() {
    ZQUtils::randomize();
    m_draw = ZQUtils::randomInt(3);
    eng::log(kLogTag, "%s: %s %d", "initP014", "draw", m_draw);
    // The range test keeps the index inside kLayouts whatever the draw returns, falling back to
    // the first layout.
    const char* file = kLayouts[m_draw >= 0 && m_draw < 3 ? m_draw : 0];
    if (!initWithFileName(file, true, false)) eng::log(kLogTag, "%s: %s", "initP014", file);
    ZQLayerPList* layout = getLayerPList();
    eng::Node* maze = layout ? layout->getSubNodeByKey("maze") : nullptr;
    if (layout && !maze) eng::log(kLogTag, "%s: %s", "initP014 no child", "maze");
    m_mask.load(kMask, maze, MaskPath::Test::PathColour);

    if (ZQSprite* wax = layout ? layout->getSubSpriteByKey("cerumen") : nullptr) {
        wax->moveAble = true;
        wax->clickAble = false;
        wax->setRelativeMove(true);
        wax->noClickMoveEffect();
        wax->setOnMoving(this, &P014::onSpriteMoving);
        wax->setOnWillMoveTo(this, &P014::onSpriteWillMoveTo2);
        wax->setOnTouchAble(this, &P014::onSpriteTouchAble2);
    } else if (layout) {
        eng::log(kLogTag, "%s: %s", "initP014 no child", "cerumen");
    }
    setPListRight();
    return true;
}

void P014::setPListRight() {
    ZQLayerPList* layout = getLayerPList();
    if (!layout) return;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    // With the anchor at the lower-right corner and no longer ignored, the position places that
    // corner. An unscaled layout 1100 wide in a window 960 wide then starts at x = -140, so any
    // surplus is cut off on the left.
    layout->setAnchorPoint(eng::Point(1, 0));
    layout->ignoreAnchorPointForPosition(false);
    layout->setPosition(eng::Point(win.width, 0));
}

void P014::onSpriteTouchAble2(eng::Node*, void*) { m_rule.touched(ZQUtils::millisecond()); }

bool P014::onSpriteWillMoveTo2(eng::Node* node, void* data) {
    auto* event = static_cast<ZQTouchEvent*>(data);
    // With no node or no event there is nothing to judge, so the answer is false and the rule is
    // not asked.
    if (!node || !event) return false;
    return m_rule.willMoveTo(node, *event, ZQUtils::millisecond());
}

void P014::onSpriteMoving(eng::Node* node, void*) {
    auto* wax = dynamic_cast<ZQSprite*>(node);
    ZQLayerPList* layout = getLayerPList();
    // m_out makes the exit a one-time event; further move reports would otherwise start the music
    // and the finish again.
    if (!wax || !layout || m_out) return;
    const eng::Rect* exit = layout->getRectByKey("Rect");
    if (!exit) return;
    const eng::Rect world = layout->nodeToWorldTransform().apply(*exit);
    // Takes the exit from layout space through world space into the wax's own space, where the wax
    // is simply a box from (0, 0) to its size. Any overlap counts; the wax need not be wholly
    // inside.
    const eng::Rect inWax = wax->worldToNodeTransform().apply(world);
    const eng::Size size = wax->getContentSize();
    if (!eng::Rect(0, 0, size.width, size.height).intersectsRect(inWax)) return;
    m_out = true;
    wax->moveAble = false;
    wax->runActionFadeOut(kWaxFadeSeconds, 0, true, 0, true);
    ZQUtils::playEffect("trumpet_shell");
    m_music = eng::ParticleSystem::create(kMusic);
    if (m_music) {
        m_music->setPosition(eng::Point(-15, 270));
        addChild(m_music.get(), kMusicZ);
    } else {
        eng::log(kLogTag, "%s: %s", "onSpriteMoving", kMusic);
    }
    // Runs on the game node and not on the wax, so the three-second wait does not depend on the
    // wax's fade.
    runAction(eng::Sequence::create(eng::DelayTime::create(kMusicSeconds),
                                    eng::CallFunc::create(this, &P014::onCheckDisease)));
}

void P014::onCheckDisease() {
    ZQUtils::stopAllEffect();
    if (m_music) m_music->stopSystem();
    checkAllDiseaseClean(false);
}
