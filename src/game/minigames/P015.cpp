/*
 * Shrinks breath puffs while a spray tool is held over them. Pressing the tool shows its particles
 * and starts a looping sound, and releasing it undoes both. A puff reported under the tool becomes
 * m_currentSpot and starts a timer that narrows it step by step. The particles' visibility doubles
 * as the "spraying" state that the timer reads, so the touch handlers steer the shrinking through
 * it.
 */
#include "src/game/minigames/P015.h"

#include "engine/base/Log.h"
#include "engine/scene/ParticleSystem.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";
// Marks "no loop playing". It must equal the starting value of m_sprayEffect in the class, or the
// first press would try to stop a sound that was never started.
constexpr uint32_t kNoSound = 0xFFFFFFFFu;

// Where each puff touches the mouth, by the number its key holds (tested in this order).
struct PuffAnchor {
    const char* number;
    eng::Point anchor;
};
// The numbers are searched for anywhere in a key and the first match wins, so a key such as
// "disease_002" takes the second anchor.
const PuffAnchor kPuffAnchors[] = {
    {"001", eng::Point(0.163934f, 0.530303f)},
    {"002", eng::Point(0.836065f, 0.481013f)},
    {"003", eng::Point(0.852459f, 0.49f)},
};
}  // namespace

P015* P015::create() { return eng::createAutoreleased<P015>(); }

bool P015::initP015() {
    if (!initWithFileName(kLayout, true, false)) {
        // The room keeps its back button; the game has nothing to play.
        eng::log(kLogTag, "%s: %s", "initP015", kLayout);
    }
    // Done before any shrinking, because a node scales about its anchor: the anchored point stays
    // put while the rest closes in on it.
    setDiseaseAnchorPoint();
    setPointCollisionFlag(false);
    setParticleFlag(true);
    // Before the tool is loaded: the hand gives a tool the rectangle it has then.
    setCollisionRect(eng::Rect(70, 120, 30, 45));
    LayerExpand* tool = createParticleLayer(kToolPicture, kSprayParticles);
    if (tool) initHandWithLayer(tool, eng::Point(0, 80), 10);
    return true;
}

void P015::setDiseaseAnchorPoint() {
    ZQLayerPList* layout = getLayerPList();
    if (!layout) return;
    // Goes through all the layout's nodes; those whose key holds none of the numbers keep their
    // anchor.
    for (int i = 0; i < layout->getSubNodeCount(); ++i) {
        const std::string key = layout->getSubKeyByIndex(i);
        eng::Node* node = layout->getSubNodeByIndex(i);
        if (!node) continue;
        for (const PuffAnchor& puff : kPuffAnchors) {
            if (key.find(puff.number) == std::string::npos) continue;
            ZQUtils::setNodeAnchorPoint(node, puff.anchor);
            break;
        }
    }
}

LayerExpand* P015::createParticleLayer(const std::string& picture, const std::string& particles) {
    LayerExpand* tool = LayerExpand::create();
    if (!tool) return nullptr;
    tool->setContentSize(eng::Size(250, 250));
    ZQSprite* bottle = ZQSprite::create(picture);
    bottle->setAnchorPoint(eng::Point(0, 0));
    // Bottle and spray share the tool's own space, so the spray's position of (120, 184) belongs
    // to a bottle whose lower-left corner is at (100, 0). Move one and the other must follow.
    bottle->setPosition(eng::Point(100, 0));
    tool->addChild(bottle, 1);
    if (eng::ParticleSystem* spray = eng::ParticleSystem::create(particles)) {
        spray->setContentSize(eng::Size(100, 100));
        spray->setPosition(eng::Point(120, 184));
        // Hidden until the tool is pressed, which also keeps onCleanDiseaseTimer idle.
        spray->setVisible(false);
        tool->addChild(spray, 1, kParticleTag);
    } else {
        eng::log(kLogTag, "%s: %s", "createParticleLayer", particles.c_str());
    }
    return tool;
}

// Looks the particles up afresh at each call, so no pointer to them outlives a tool that has been
// removed.
eng::Node* P015::sprayParticles() const {
    ZQLayer* tool = getToolLayer();
    return tool ? tool->getChildByTag(kParticleTag) : nullptr;
}

void P015::onBeginIntoScene() {
    ZQUtils::playEffect("cough");
    DiseaseBase::onBeginIntoScene();
}

void P015::onHandToolTouchAble(eng::Node* node, void*) {
    eng::Node* tool = node ? node : getToolLayer();
    if (eng::Node* spray = tool ? tool->getChildByTag(kParticleTag) : nullptr) spray->setVisible(true);
    // Stops a loop still running before its handle is overwritten; otherwise nothing here could
    // stop that one sound by its handle.
    if (m_sprayEffect != kNoSound) ZQUtils::stopEffect(m_sprayEffect);
    m_sprayEffect = ZQUtils::playEffect("Breath_freshener", true);
}

void P015::onHandToolTouchAfterCallBack() {
    if (eng::Node* spray = sprayParticles()) spray->setVisible(true);
}

void P015::onHandToolTouchEnd(eng::Node* node, void*) {
    eng::Node* tool = node ? node : getToolLayer();
    if (eng::Node* spray = tool ? tool->getChildByTag(kParticleTag) : nullptr) spray->setVisible(false);
    if (m_sprayEffect != kNoSound) ZQUtils::stopEffect(m_sprayEffect);
    // Forgets the handle so that a second release does not stop the same sound again.
    m_sprayEffect = kNoSound;
}

void P015::onHandToolTouching(eng::Node* node, void*) {
    auto* spot = dynamic_cast<SpriteDisease*>(node);
    if (!spot) return;
    m_currentSpot = spot;
    if (spot->getDiseaseStatus() == DISEASE_STATUS_DIRTY) {
        spot->setDiseaseStatus(DISEASE_STATUS_TREATING);
        schedule(&P015::onCleanDiseaseTimer, kShrinkInterval);
    }
}

void P015::onHandToolLeaveTarget(eng::Node*, void*) { unschedule(&P015::onCleanDiseaseTimer); }

void P015::onCleanDiseaseTimer(float) {
    SpriteDisease* spot = m_currentSpot.get();
    eng::Node* spray = sprayParticles();
    // A tick with the spray hidden changes nothing, so letting go pauses the shrinking at the
    // width reached.
    if (!spot || !spray || !spray->isVisible()) return;
    const float scale = onCompress(spot);
    if (spot->getDiseaseStatus() == DISEASE_STATUS_DONE) return;
    // The exact comparison with zero works because onCompress assigns a literal 0.0f at the end
    // and does not rely on the subtraction reaching it.
    if (scale == 0.0f) {
        spot->setDiseaseStatus(DISEASE_STATUS_DONE);
        checkAllDiseaseClean(true);
    }
}

float P015::onCompress(SpriteDisease* spot) {
    // Only the width changes. From 1.0 it takes about 90 steps of 0.01 to come down to kGoneScale,
    // where the width snaps to 0; a puff at 0.105 would go to 0.095 and so to 0.
    float scale = spot->getScaleX() - kShrinkStep;
    if (scale <= kGoneScale) scale = 0.0f;
    spot->setScaleX(scale);
    return scale;
}
