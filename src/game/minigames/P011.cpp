/*
 * Fades one rash step by step under a dragged tube and dabs cream over it. Each touching callback
 * first tries to add a dab, which may be refused, and then lowers the opacity in any case. The
 * tube's opening and the dabs themselves come from P010, but here the nozzle is worked out from
 * the tool's position instead of a touch event.
 */
#include "src/game/minigames/P011.h"

#include "engine/base/Log.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/game/minigames/P010.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";
}  // namespace

P011* P011::create() { return eng::createAutoreleased<P011>(); }

bool P011::initP011() {
    if (!initWithClickModel(kFolder, true, false)) eng::log(kLogTag, "%s: %s", "initP011", kFolder);
    setTouchOffset(eng::Point(-20, 95));
    initHandWithFileName(P010::kTube, eng::Point(100, 80), kTubeTag);
    // Needs the loaded layout, because the salve layer copies size and position from the rash in
    // it.
    initSalveLayer();
    return true;
}

void P011::initSalveLayer() {
    ZQLayerPList* layout = getLayerPList();
    if (!layout || m_salveLayer) return;
    eng::Node* rash = layout->getSubNodeByKey("disease");
    if (!rash) {
        eng::log(kLogTag, "%s: %s", "initSalveLayer no child", "disease");
        // Without the rash no layer is made, and addSalve then returns before doing anything.
        return;
    }
    ZQLayer* salve = ZQLayer::create();
    if (!salve) return;
    salve->setContentSize(rash->getContentSize());
    salve->setPosition(rash->getPosition());
    layout->addChild(salve, kSalveZ);
    m_salveLayer = salve;
}

void P011::addSalve() {
    ZQLayer* tube = getToolLayer();
    if (!tube || !tube->getParent() || !m_salveLayer) return;
    const int64_t now = ZQUtils::millisecond();
    // The tube and layer are tested before this, so a call that can't place a dab leaves the time
    // of the last one unchanged.
    if (m_salveAdded && now - m_lastSalveTime < kBlobGapMs) return;
    onPlayIntervalSound(kSwabSoundMs, "swab");
    m_salveAdded = true;
    m_lastSalveTime = now;
    // The tube's position is in its parent's space, so the offset is added there, before the
    // conversion to world and then to the salve layer.
    const eng::Point world = tube->getParent()->convertToWorldSpace(tube->getPosition() + getTouchOffset());
    P010::addBlob(m_salveLayer, m_salveLayer->convertToNodeSpace(world));
}

void P011::onHandToolTouchAfterCallBack() { P010::openTube(getToolLayer()); }

void P011::onHandToolTouching(eng::Node* node, void*) {
    auto* spot = dynamic_cast<SpriteDisease*>(node);
    if (!spot) return;
    addSalve();
    // Runs on every step, also when the 20 ms gap held back the dab, so the rash fades by drag
    // steps and not by dabs.
    reduceOpacity(spot, kRubStep, kRubFloor);
}
