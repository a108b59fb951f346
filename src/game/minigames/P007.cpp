/*
 * Rubs spots away by lowering their opacity on each drag step, with the base's reduceOpacity doing
 * the fading down to the floor.
 */
#include "src/game/minigames/P007.h"

#include "engine/base/Log.h"
#include "src/game/disease/SpriteDisease.h"

namespace {
constexpr const char* kLogTag = "ZQUtils";
}  // namespace

P007* P007::create() { return eng::createAutoreleased<P007>(); }

bool P007::initP007() {
    if (!initWithClickModel(kFolder, true, false)) eng::log(kLogTag, "%s: %s", "initP007", kFolder);
    setTouchOffset(eng::Point(0, 32));
    initHandWithFileNameAddTouchRect(kSwab, 10, 80, eng::Point(50, 100), kSwabTag);
    return true;
}

void P007::onHandToolTouching(eng::Node* node, void*) {
    auto* spot = dynamic_cast<SpriteDisease*>(node);
    if (!spot) return;
    // The sound is limited by time but the fading is not, so a fast drag still counts every step.
    onPlayIntervalSound(kSwabSoundMs, "swab");
    reduceOpacity(spot, kRubStep, kRubFloor);
}

void P007::onHandToolLeaveTarget(eng::Node*, void*) {}
