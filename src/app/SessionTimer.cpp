/*
 * Puts one-shot callbacks on the engine's scheduler with this object as the target, which is why
 * the destructor has to unschedule it. Both callbacks run the same refresh; the launch one goes on
 * to the advertisements.
 */
#include "src/app/SessionTimer.h"

#include <string>

#include "engine/action/Scheduler.h"
#include "engine/base/UserDefaults.h"
#include "engine/scene/Director.h"
#include "src/app/Common.h"
#include "src/toolkit/utils/ZQSettings.h"
#include "src/toolkit/utils/ZQUtils.h"

SessionTimer::~SessionTimer() { eng::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this); }

void SessionTimer::sessionStart() {
    // Interval 0 and repeat 0 leave the delay as the one wait before the single call.
    eng::Director::getInstance()->getScheduler()->scheduleSelector(this, &SessionTimer::onSessionStartTimer, 0, 0,
                                                                   kDelaySeconds, false);
}

void SessionTimer::sessionResume() {
    eng::Director::getInstance()->getScheduler()->scheduleSelector(this, &SessionTimer::onSessionResumeTimer, 0, 0,
                                                                   kDelaySeconds, false);
}

void SessionTimer::refreshSession() {
    const ZQSettings& settings = ZQSettings::instance();
    ZQUtils::updateMoreGameData("", true, settings.get("moreGamesKey").c_str());
    ZQUtils::checkRatingOnStartup(nullptr, kRatingMessage, settings.get("storeLink").c_str(), false);
}

void SessionTimer::onSessionStartTimer(float) {
    refreshSession();
    ZQUtils::prepareAdsFullScreen(ZQSettings::instance().get("adUnitId").c_str());
    eng::UserDefaults& defaults = eng::UserDefaults::instance();
    // A missing key reads as true, so a fresh install takes this branch once and later launches
    // find false.
    if (defaults.getBool("isFirstRunAfterInstall", true)) {
        // No interstitial on the very first launch.
        defaults.setBool("isFirstRunAfterInstall", false);
        // Flushed at once so that the cleared flag does not depend on a later save.
        defaults.flush();
    } else {
        Common::showChartBoost(true, false);
    }
}

void SessionTimer::onSessionResumeTimer(float) { refreshSession(); }
