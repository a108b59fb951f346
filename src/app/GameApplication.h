#pragma once
// GameApplication: the game's application object. The shell (desktop, headless runner, the phone's
// native entry) attaches its GL view to the director and calls the launch handler once; platform
// lifecycle reports call the background and foreground handlers. Game thread only.
#include <cstdint>
#include <functional>

#include "src/app/SessionTimer.h"

class GameApplication {
public:
    // Design space of every scene; the full height is always visible.
    static constexpr float kDesignWidth = 1024;
    static constexpr float kDesignHeight = 768;
    // An absence at least this long brings an interstitial and a session refresh on return.
    static constexpr int64_t kSessionResumeMs = 30000;

    // Before the view exists: starts decoding the pictures the first lobby opens with, so that work
    // overlaps the GL driver's start. Needs the asset root set; harmless when nothing follows.
    static void prepareLaunch();

    GameApplication() = default;
    // Shuts the audio engine down.
    ~GameApplication();
    GameApplication(const GameApplication&) = delete;
    GameApplication& operator=(const GameApplication&) = delete;

    // The view must be attached to the director. Always true.
    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    // Milliseconds on the clock the absence is measured on: it must run while the device sleeps (the
    // desktop passes the wall clock, the phone glue a boot-time clock). Default ZQUtils::millisecond().
    void setAbsenceClock(std::function<int64_t()> clock) { m_absenceClock = std::move(clock); }

    int64_t getBackgroundTime() const { return m_backgroundTime; }
    SessionTimer& sessionTimer() { return m_sessionTimer; }

private:
    int64_t now() const;

    int64_t m_backgroundTime = 0;
    SessionTimer m_sessionTimer;
    std::function<int64_t()> m_absenceClock;
};
