/*
 * Creates the curtain sprite and moves it across the window with actions that run on the curtain
 * node itself. Each ride first stops whatever the curtain is doing, then runs a spawn of movement
 * and rotation, and calls the caller's handler as the last step of the same sequence. Positions
 * are computed from the window size at the time of the call.
 */
#include "src/app/Curtain.h"

#include <utility>

#include "engine/action/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace Curtain {

namespace {
eng::Size windowSize() { return eng::Director::getInstance()->getWinSize(); }
}  // namespace

eng::Point closedPosition() {
    const eng::Size win = windowSize();
    return eng::Point(win.width / 2, win.height / 2);
}

eng::Point closeStartPosition() { return eng::Point(kCloseFromX, windowSize().height / 2); }

eng::Point openPosition() {
    const eng::Size win = windowSize();
    return eng::Point(win.width + kOpenToRightOfWindow, win.height / 2);
}

ZQSprite* addClosed(eng::Node* parent) {
    ZQSprite* curtain = ZQSprite::create(kPicture);
    if (!curtain) return nullptr;
    curtain->setPosition(closedPosition());
    if (parent) parent->addChild(curtain, kZOrder);
    return curtain;
}

void close(eng::Node* curtain, std::function<void()> done) {
    if (!curtain) {
        // With no curtain there is no ride to wait for, so the handler runs at once, before
        // close() returns, and the scene change that hangs on it still happens.
        if (done) done();
        return;
    }
    // This also drops the final callback of a ride still under way, so the handler passed to that
    // earlier ride is not called.
    curtain->stopAllActions();
    curtain->setPosition(closeStartPosition());
    // The spawn ends with its longest member: the sound call takes no time, and the two turns of
    // 0.25 s add up to the 0.5 s of the move.
    eng::FiniteTimeAction* spawn = eng::Spawn::create(
        eng::CallFunc::create([] { ZQUtils::playEffect("transition"); }),
        eng::MoveTo::create(kMoveSeconds, closedPosition()),
        eng::Sequence::create(eng::RotateTo::create(kMoveSeconds / 2, kSwingAngle, 0.0f),
                              eng::RotateTo::create(kMoveSeconds / 2, 0.0f, 0.0f)));
    curtain->runAction(eng::Sequence::create(spawn, eng::CallFunc::create([done = std::move(done)] {
        if (done) done();
    })));
}

void open(eng::Node* curtain, std::function<void()> done) {
    if (!curtain) {
        if (done) done();
        return;
    }
    // No start position is set here, unlike in close(): the curtain leaves from wherever it is.
    curtain->stopAllActions();
    eng::FiniteTimeAction* spawn = eng::Spawn::create(eng::MoveTo::create(kMoveSeconds, openPosition()),
                                                      eng::RotateTo::create(kMoveSeconds, kOpenAngle, 0.0f));
    curtain->runAction(eng::Sequence::create(spawn, eng::CallFunc::create([done = std::move(done)] {
        if (done) done();
    })));
}

}  // namespace Curtain
