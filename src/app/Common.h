#pragma once
// Common: what every scene shares — the sound effects that must always be available, the looping
// background track, and the banner and interstitial advertisements. Game thread only.
#include <array>

class Common {
public:
    // The effects registered at launch and on every return to the foreground, in this order.
    static constexpr int kCommonEffectCount = 31;
    static const std::array<const char*, kCommonEffectCount>& commonEffects();

    // Empties the effect registry and registers (and preloads) the common effects.
    static void loadEffect();
    // Plays "sound/background<index>.mp3", looping; the index already playing does nothing.
    static void playBgMusic(int index);
    // Asks for the banner advertisement (bridge action 12 with the ad-unit setting).
    static void showAds();
    // Asks for an interstitial advertisement (bridge action 31): at once when forced or always, else
    // when the calls since the last one reach a fresh threshold of 3 to 5.
    static void showChartBoost(bool force, bool always);

    // As at the start of a run (the application's launch; tests).
    static void reset();

    static int s_bgMusicIndex;     // the track last requested, −1 for none
    static int s_chartBoostCount;  // interstitial requests since the last one shown
};
