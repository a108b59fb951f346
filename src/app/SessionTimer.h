#pragma once
// SessionTimer: the target of the two one-shot session timers, 2 s after launch and 2 s after a return
// from a long absence. It refreshes the more-games data, lets the platform decide whether to ask for a
// rating, and (after launch) prepares and shows the interstitial. Game thread only.
#include "engine/base/Ref.h"

class SessionTimer : public eng::Ref {
public:
    static constexpr float kDelaySeconds = 2.0f;
    static constexpr const char* kRatingMessage =
        "If you like this game please rate it to keep free updates coming. Thanks!";

    SessionTimer() = default;
    // Unschedules whatever is still pending on it.
    ~SessionTimer() override;

    // Each schedules its timer to run once, kDelaySeconds from now.
    void sessionStart();
    void sessionResume();

    void onSessionStartTimer(float dt);
    void onSessionResumeTimer(float dt);

private:
    // More-games refresh and the rating check: the part both timers share.
    void refreshSession();
};
