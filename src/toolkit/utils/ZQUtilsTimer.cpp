/*
 * Puts off the hand-over of a pending answer: start() registers onTimer with the director's
 * scheduler, and onTimer removes that registration before it calls ZQUtils.
 */
#include "src/toolkit/utils/ZQUtilsTimer.h"

#include "engine/action/Scheduler.h"
#include "engine/scene/Director.h"
#include "src/toolkit/utils/ZQUtils.h"

ZQUtilsTimer* ZQUtilsTimer::create() { return eng::createAutoreleased<ZQUtilsTimer>(); }

void ZQUtilsTimer::start() {
    eng::Director::getInstance()->getScheduler()->scheduleSelector(this, &ZQUtilsTimer::onTimer, 0.0f,
                                                                    eng::Scheduler::kRepeatForever, 0.0f, false);
}

void ZQUtilsTimer::onTimer(float /*dt*/) {
    // The registration repeats forever, so it must be removed. Doing so before the delivery keeps
    // a start() made by the receiver alive.
    eng::Director::getInstance()->getScheduler()->unscheduleSelector(this, &ZQUtilsTimer::onTimer);
    ZQUtils::deliverPendingAnswer();
}
