// The audio manager over the recording back end: what reaches the audio engine for each switch and call.
#include <string>
#include <vector>

#include "UtilsFixture.h"

namespace hospital::test {
namespace {

using Lines = std::vector<std::string>;

class AudioManagerTest : public UtilsTest {};

TEST_F(AudioManagerTest, WithNoStoredSwitchesMusicAndEffectsPlayAndTheFirstSetStillWrites) {
    EXPECT_FALSE(ZQUtils::getIsBGMusicMute());
    EXPECT_FALSE(ZQUtils::getIsEffectMute());
    // The getters above have already read the switch. After the reset, setting false must still
    // reach the defaults, although it equals the value they reported.
    ZQUtils::resetAudioState();  // the member back to "not read"
    ZQUtils::setIsBGMusicMute(false);
    EXPECT_TRUE(eng::UserDefaults::instance().hasKey("isBGMusicMute"));
    // The fallback 7 differs from both switch values, so a 0 can only come from the stored entry.
    EXPECT_EQ(eng::UserDefaults::instance().getInt("isBGMusicMute", 7), 0);
    // The stored form is what the next run reads.
    eng::UserDefaults::instance().setInt("isEffectMute", 1);
    ZQUtils::resetAudioState();
    EXPECT_TRUE(ZQUtils::getIsEffectMute());
}

TEST_F(AudioManagerTest, MutingMusicKeepsTheTrackRunningSilentlyAndRestoresTheLastVolume) {
    ZQUtils::playBackgroundMusic("sound/bg.mp3");
    // The volume goes out before the track, so the music does not begin at whatever level the
    // engine had before.
    EXPECT_EQ(audio(), (Lines{"setBackgroundMusicVolume 1", "playBackgroundMusic sound/bg.mp3 loop=1"}));
    ZQUtils::setIsBGMusicMute(true);
    EXPECT_EQ(audio(), Lines{"setBackgroundMusicVolume 0"});
    ZQUtils::setBackgroundMusicVolume(0.5f);  // nothing audible while muted
    EXPECT_TRUE(audio().empty());
    // The new volume is remembered although nothing was sent, and it is what unmuting restores
    // below.
    EXPECT_FLOAT_EQ(ZQUtils::getBackgroundMusicVolume(), 0.5f);
    ZQUtils::setIsBGMusicMute(true);  // unchanged: nothing
    ZQUtils::setIsBGMusicMute(false);
    // One exact comparison covers both calls: a repeated mute would have added a line before the
    // 0.5, and a restart would have added a play line after it.
    EXPECT_EQ(audio(), Lines{"setBackgroundMusicVolume 0.5"});  // no restart
}

TEST_F(AudioManagerTest, PlayingWhileMutedStartsTheTrackAtVolumeZero) {
    ZQUtils::setIsBGMusicMute(true);  // nothing plays yet: only stored
    EXPECT_TRUE(audio().empty());
    ZQUtils::playBackgroundMusic("sound/bg.mp3");
    // Muting does not hold the track back in this mode. It starts silently, so a later unmute
    // needs nothing but a volume change.
    EXPECT_EQ(audio(), (Lines{"setBackgroundMusicVolume 0", "playBackgroundMusic sound/bg.mp3 loop=1"}));
}

TEST_F(AudioManagerTest, ATrackStartedAfterASwitchOnWhileStoppedIsHeard) {
    ZQUtils::playBackgroundMusic("sound/a.mp3");
    ZQUtils::setIsBGMusicMute(true);
    ZQUtils::stopBackgroundMusic();
    // Traced: the mute set the engine to 0, the stop ended the track, and this switch sends no
    // volume. The next play therefore has to send 1 itself, or b.mp3 would run unheard.
    ZQUtils::setIsBGMusicMute(false);  // nothing playing: the engine is still at 0
    audio();
    ZQUtils::playBackgroundMusic("sound/b.mp3");
    EXPECT_EQ(audio(), (Lines{"setBackgroundMusicVolume 1", "playBackgroundMusic sound/b.mp3 loop=1"}));
}

TEST_F(AudioManagerTest, BackgroundAndForeground) {
    // Registers the file under the key "respirator", which playEffect looks up below.
    ZQUtils::addEffect("sound/respirator.mp3");
    ZQUtils::playBackgroundMusic("sound/bg.mp3");
    ZQUtils::playEffect("respirator", true);
    audio();
    ZQUtils::pauseMusic();
    // The track is stopped here, not paused, which is why resuming has to send a new play line.
    EXPECT_EQ(audio(), (Lines{"stopBackgroundMusic", "stopAllEffects"}));
    ZQUtils::resumeMusic();  // from the beginning; effects are not restarted
    EXPECT_EQ(audio(), Lines{"playBackgroundMusic sound/bg.mp3 loop=1"});

    ZQUtils::setIsBGMusicMute(true);
    audio();
    ZQUtils::pauseMusic();  // muted: nothing is stopped, looping effects keep running
    ZQUtils::resumeMusic();
    EXPECT_TRUE(audio().empty());

    ZQUtils::setIsBGMusicMute(false);
    // An explicit stop also forgets the requested track. The following pause still stops the
    // effects, but the resume finds nothing to start.
    ZQUtils::stopBackgroundMusic();
    audio();
    ZQUtils::pauseMusic();
    ZQUtils::resumeMusic();  // no track requested: none restarted
    EXPECT_EQ(audio(), Lines{"stopAllEffects"});
}

TEST_F(AudioManagerTest, EffectKeysComeFromTheFileName) {
    struct Case {
        const char* path;
        const char* key;
    };
    // The key is what follows the last slash, without the extension. The folder is cut off first,
    // so the dot in "a.b/c" does not count and the key is "c"; a name without a dot is kept whole,
    // and an empty path gives an empty key.
    for (const Case& c : {Case{"sound/button.mp3", "button"}, Case{"sound/patient/boy/boy_pain.mp3", "boy_pain"},
                          Case{"sound/dub/33_p_b_1_r.mp3", "33_p_b_1_r"}, Case{"sound/noext", "noext"},
                          Case{"camera.wav", "camera"}, Case{"a.b/c", "c"}, Case{"", ""}}) {
        EXPECT_EQ(ZQUtils::effectKeyForPath(c.path), c.key) << c.path;
    }
}

TEST_F(AudioManagerTest, RegistryLookupsPlayTheEarliestRegistrationAndUnknownKeysNothing) {
    ZQUtils::addEffect("sound/button.mp3");
    ZQUtils::addEffect("sound/button.mp3");
    ZQUtils::addEffect("button", "sound/other.mp3");
    // Adds nothing, because this path is registered already. The three plain calls above did not
    // check: the list is button, button, button (other.mp3), then close, which gives a count of 4
    // and index 3 for "close".
    ZQUtils::addEffectOnce("sound/button.mp3");
    ZQUtils::addEffectOnce("sound/close.mp3");
    EXPECT_EQ(ZQUtils::getEffectCount(), 4);
    EXPECT_EQ(ZQUtils::getEffectIndexByKey("button"), 0);
    EXPECT_EQ(ZQUtils::getEffectIndexByKey("close"), 3);
    // Keys are compared with upper and lower case kept apart.
    EXPECT_EQ(ZQUtils::getEffectIndexByKey("Button"), -1);
    audio();
    EXPECT_NE(ZQUtils::playEffect("button"), ZQUtils::kNoSound);
    EXPECT_EQ(ZQUtils::playEffect("never"), ZQUtils::kNoSound);
    // With four entries the last valid index is 3, so 4 is the first one out of range; -1 is also
    // what a failed key lookup returns.
    EXPECT_EQ(ZQUtils::playEffectByIndex(4), ZQUtils::kNoSound);
    EXPECT_EQ(ZQUtils::playEffectForceByIndex(-1), ZQUtils::kNoSound);
    const Lines lines = audio();
    // Four play calls leave one line, so the three refused ones never reached the engine.
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 is a prefix test; the rest of the line is left out of the comparison.
    EXPECT_EQ(lines[0].rfind("playEffect sound/button.mp3 loop=0", 0), 0u) << lines[0];
}

TEST_F(AudioManagerTest, MutedEffectsPlaySilentlySoLoopsCanBeStoppedAndHeardLater) {
    ZQUtils::addEffect("sound/heartbeat.mp3");
    ZQUtils::setIsEffectMute(true);
    EXPECT_EQ(audio().back(), "setEffectsVolume 0");
    // A real sound id comes back even while muted, which is what lets the caller stop the loop
    // later.
    const uint32_t id = ZQUtils::playEffect("heartbeat", true);
    EXPECT_NE(id, ZQUtils::kNoSound);
    // The first line is the volume, so the effect is silent from its start.
    EXPECT_EQ(audio().front(), "setEffectsVolume 0");
    ZQUtils::setIsEffectMute(false);
    // Only the volume changes: the loop started while muted is still running and now becomes
    // audible.
    EXPECT_EQ(audio(), Lines{"setEffectsVolume 1"});
    ZQUtils::stopEffect(id);
    EXPECT_EQ(audio(), Lines{"stopEffect " + std::to_string(id)});
    ZQUtils::setIsEffectMute(true);
    audio();
    EXPECT_NE(ZQUtils::playEffectForce("heartbeat"), ZQUtils::kNoSound);  // force ignores the switch
}

TEST_F(AudioManagerTest, PauseModeMutesByPausing) {
    ZQUtils::setVolume0ToMute(false);
    ZQUtils::addEffect("sound/button.mp3");
    ZQUtils::playBackgroundMusic("sound/bg.mp3");
    audio();
    ZQUtils::setIsBGMusicMute(true);
    ZQUtils::setIsEffectMute(true);
    EXPECT_EQ(audio(), (Lines{"pauseBackgroundMusic", "pauseAllEffects"}));
    // In this mode a muted effect is not started at all, unlike the silent start in volume mode,
    // so there is no id to stop later.
    EXPECT_EQ(ZQUtils::playEffect("button"), ZQUtils::kNoSound);
    ZQUtils::setIsBGMusicMute(false);  // not changed since muting: resumed
    ZQUtils::setIsEffectMute(false);
    EXPECT_EQ(audio(), (Lines{"resumeBackgroundMusic", "resumeAllEffects"}));
    ZQUtils::setIsBGMusicMute(true);
    // The paused track is no longer the requested one. The request is kept without a line to the
    // engine, and unmuting then plays next.mp3 instead of resuming bg.mp3.
    ZQUtils::playBackgroundMusic("sound/next.mp3");  // muted: waits for the switch
    EXPECT_EQ(audio(), Lines{"pauseBackgroundMusic"});
    ZQUtils::setIsBGMusicMute(false);
    EXPECT_EQ(audio(), Lines{"playBackgroundMusic sound/next.mp3 loop=1"});
}

TEST_F(AudioManagerTest, ReleasedEffectsStayRegisteredAndClearingEmptiesTheRegistry) {
    ZQUtils::addEffect("sound/button.mp3");
    ZQUtils::addEffect("sound/close.mp3");
    audio();
    // Release takes the path, not the key. It unloads the sound but leaves the entry and its index
    // alone, so the play below still finds it.
    ZQUtils::releaseEffect("sound/button.mp3");
    EXPECT_EQ(ZQUtils::getEffectIndexByKey("button"), 0);
    ZQUtils::playEffect("button");
    Lines lines = audio();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "unloadEffect sound/button.mp3");
    EXPECT_EQ(lines[1].rfind("playEffect sound/button.mp3", 0), 0u);
    ZQUtils::clearEffect();
    // Both files are unloaded, in the order they were registered, including button.mp3, which was
    // released and then played again.
    EXPECT_EQ(audio(), (Lines{"unloadEffect sound/button.mp3", "unloadEffect sound/close.mp3"}));
    EXPECT_EQ(ZQUtils::getEffectCount(), 0);
}

TEST_F(AudioManagerTest, ShellAudioRequests) {
    // A volume other than the default shows that request 76 sends the remembered value and not a
    // plain 1.
    ZQUtils::setBackgroundMusicVolume(0.25f);
    audio();
    struct Case {
        int action;
        bool musicMuted, effectsMuted;
        Lines lines;
    };
    // Request 76 sends the volumes again for whichever side is not muted; with both muted it is
    // still accepted but sends nothing.
    const std::vector<Case> cases = {
        {54, false, false, {"pauseBackgroundMusic", "pauseAllEffects"}},
        {55, false, false, {"resumeBackgroundMusic", "resumeAllEffects"}},
        {76, false, false, {"setBackgroundMusicVolume 0.25", "setEffectsVolume 1"}},
        {76, true, false, {"setEffectsVolume 1"}},
        {76, true, true, {}},
    };
    for (const Case& c : cases) {
        ZQUtils::setIsBGMusicMute(c.musicMuted);
        ZQUtils::setIsEffectMute(c.effectsMuted);
        // Discards the lines the two switches have just caused, leaving those of the request
        // alone.
        audio();
        EXPECT_TRUE(ZQUtils::handleActionCallback(c.action));
        EXPECT_EQ(audio(), c.lines) << c.action;
    }
    // An action that is no audio request is reported as not handled.
    EXPECT_FALSE(ZQUtils::handleActionCallback(3));
}

}  // namespace
}  // namespace hospital::test
