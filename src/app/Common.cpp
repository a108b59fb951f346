/*
 * Holds the sound and advertisement state that the scenes share and passes the actual playing and
 * showing on to ZQUtils. Two static counters drive the decisions: the track index suppresses a
 * repeated request for the same music, and the interstitial count spaces out the shows. Both are
 * plain statics without locking, and reset() returns them to their starting values.
 */
#include "src/app/Common.h"

#include <string>

#include "engine/base/Log.h"
#include "src/toolkit/utils/ZQSettings.h"
#include "src/toolkit/utils/ZQUtils.h"

int Common::s_bgMusicIndex = -1;
int Common::s_chartBoostCount = 0;

const std::array<const char*, Common::kCommonEffectCount>& Common::commonEffects() {
    static const std::array<const char*, kCommonEffectCount> effects = {
        "sound/button.mp3",
        "sound/camera.wav",
        "sound/close.mp3",
        "sound/transition.mp3",
        "sound/welcome_bird.mp3",
        "sound/patient/boy/boy_pain.mp3",
        "sound/patient/girl/girl_pain.mp3",
        "sound/patient/vampire/vampire_pain.mp3",
        "sound/patient/saucerman/saucerman_pain.mp3",
        "sound/patient/dragon/dragon_pain.mp3",
        "sound/disease/Airplane.mp3",
        "sound/disease/Ambulance.mp3",
        "sound/disease/PickupTool.mp3",
        "sound/disease/swab.mp3",
        "sound/disease/PlaceTool.mp3",
        "sound/disease/blanket_off.mp3",
        "sound/disease/cough1.mp3",
        "sound/disease/cough2.mp3",
        "sound/disease/PlaceThermometer.mp3",
        "sound/disease/respirator.mp3",
        "sound/disease/treat_over.mp3",
        "sound/disease/victory.mp3",
        "sound/patient/x_ray.mp3",
        "sound/disease/x_ray_on.mp3",
        "sound/disease/trumpet_shell.mp3",
        "sound/dub/32_n.mp3",
        "sound/dub/33_p_b_1_r.mp3",
        "sound/dub/33_p_g_1_r.mp3",
        "sound/dub/33_p_b_2_r.mp3",
        "sound/dub/33_p_g_2_r.mp3",
        "sound/dub/34.mp3",
    };
    return effects;
}

void Common::loadEffect() {
    // Emptying comes first, so effects that a treatment had registered go as well; a caller that
    // still needs those must add them again afterwards.
    ZQUtils::clearEffect();
    for (const char* path : commonEffects()) ZQUtils::addEffect(path);
}

void Common::playBgMusic(int index) {
    // The same track keeps playing across scene changes.
    if (index == s_bgMusicIndex) return;
    // After reset() the stored index is −1, so a request for track 0 or above gets through even if
    // that track was the last one requested before.
    s_bgMusicIndex = index;
    const std::string path = "sound/background" + std::to_string(index) + ".mp3";
    ZQUtils::playBackgroundMusic(path.c_str());
}

void Common::showAds() {
    const std::string adUnit = ZQSettings::instance().get("adUnitId");
    ZQUtils::showAds(adUnit.c_str(), '5', -2, -1, 0, 0, ZQAlignmentCenter, eng::Point(0, 0));
}

void Common::showChartBoost(bool force, bool always) {
    ++s_chartBoostCount;
    // A fresh draw on every call: the threshold is 3, 4 or 5.
    const int threshold = 3 + ZQUtils::randomInt(3);
    // The current call is already counted. The third call since the last show passes only on a
    // draw of 3, the fourth on 3 or 4, and the fifth on every draw.
    if (s_chartBoostCount >= threshold || force || always) {
        eng::log("ZQUtils", "%s: %s", "showChartBoost", "show chart boost integration.");
        ZQUtils::showChartboost();
        // A forced show restarts the count too, so the next unforced one is at least three calls
        // away.
        s_chartBoostCount = 0;
    }
}

void Common::reset() {
    s_bgMusicIndex = -1;
    s_chartBoostCount = 0;
}
