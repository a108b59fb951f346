// The SDL_mixer back end on SDL's dummy driver (set by the test harness): real decoding, real
// channels, real time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "sound_fixtures.h"

namespace {

using eng::AudioEngine;
using eng::kInvalidSoundId;

// getenv gives null for an unset variable, which std::string cannot take, so that case becomes an
// empty string.
std::string audioDriver() {
    const char* driver = getenv("SDL_AUDIODRIVER");
    return driver ? driver : "";
}

// Polls until the condition holds or a generous deadline passes (the dummy device runs in real time).
bool eventually(const std::function<bool()>& condition) {
    // The steady clock is unaffected by changes of the system time. The condition gets one last
    // try after the deadline, in case it came true during the final sleep.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

class SdlAudioTest : public ::testing::Test {
protected:
    // The folder member is constructed before SetUp, so the asset root is already set here. The
    // 0.05 s effect ends quickly, the 0.3 s one outlasts it, and broken.mp3 is present but holds
    // 64 equal bytes that must fail to decode.
    void SetUp() override {
        m_assets.write("sound/short.wav", fixtures::makeWav(0.05));
        m_assets.write("sound/tone.mp3", fixtures::makeMp3(0.3));
        m_assets.write("sound/track.wav", fixtures::makeWav(0.1));
        m_assets.write("sound/track.mp3", fixtures::makeMp3(0.1));
        m_assets.write("sound/broken.mp3", std::vector<uint8_t>(64, 0x42));
        AudioEngine::end();  // the default back end, opened afresh
        ASSERT_TRUE(audio()->isAvailable()) << "SDL_AUDIODRIVER=" << audioDriver();
    }
    void TearDown() override {
        AudioEngine::end();
        eng::setLogSink({});
    }
    static AudioEngine* audio() { return AudioEngine::getInstance(); }

    fixtures::AssetFolder m_assets;
};

TEST_F(SdlAudioTest, PlaysWavAndMp3EffectsWithFreshIds) {
    const uint32_t wav = audio()->playEffect("sound/short.wav");
    const uint32_t mp3 = audio()->playEffect("sound/tone.mp3");
    ASSERT_NE(wav, kInvalidSoundId);
    ASSERT_NE(mp3, kInvalidSoundId);
    EXPECT_NE(wav, mp3);
    EXPECT_TRUE(audio()->isEffectPlaying(mp3));
    // A one-shot ends by itself; its id then names nothing.
    EXPECT_TRUE(eventually([&] { return !audio()->isEffectPlaying(wav); }));

    // Unloading stops the effect; playing the path again loads it afresh.
    audio()->unloadEffect("sound/tone.mp3");
    EXPECT_FALSE(audio()->isEffectPlaying(mp3));
    const uint32_t again = audio()->playEffect("sound/tone.mp3");
    EXPECT_NE(again, kInvalidSoundId);
    // An id is not reused after its effect ends, even for the same path.
    EXPECT_NE(again, mp3);
}

// An id must stand for one start of an effect, not for a mixer channel, since channels are handed
// on to later effects. The test frees a channel in both ways, by letting a sound end and by
// stopping one, and then uses the old ids while loops are running.
TEST_F(SdlAudioTest, StaleIdsNeverStopTheEffectThatReusedTheirChannel) {
    const uint32_t first = audio()->playEffect("sound/short.wav");
    ASSERT_NE(first, kInvalidSoundId);
    ASSERT_TRUE(eventually([&] { return !audio()->isEffectPlaying(first); }));
    // The freed channel is taken by the next effect.
    const uint32_t loop = audio()->playEffect("sound/short.wav", true);
    ASSERT_NE(loop, kInvalidSoundId);
    const uint32_t stopped = audio()->playEffect("sound/short.wav", true);
    audio()->stopEffect(stopped);
    const uint32_t reuser = audio()->playEffect("sound/short.wav", true);

    // Ids that must do nothing: one that ended, one that was stopped, the invalid id, zero and a
    // number not handed out here.
    for (uint32_t stale : {first, stopped, kInvalidSoundId, 0u, 123456u}) {
        audio()->stopEffect(stale);
        audio()->pauseEffect(stale);
    }
    EXPECT_TRUE(audio()->isEffectPlaying(loop));
    EXPECT_TRUE(audio()->isEffectPlaying(reuser));
    std::this_thread::sleep_for(std::chrono::milliseconds(120));  // well past the 50 ms sound
    EXPECT_TRUE(audio()->isEffectPlaying(loop));

    audio()->stopAllEffects();
    EXPECT_FALSE(audio()->isEffectPlaying(loop));
    EXPECT_FALSE(audio()->isEffectPlaying(reuser));
}

TEST_F(SdlAudioTest, ManyEffectsAtOnceAllStart) {
    std::vector<uint32_t> ids;
    // SDL_mixer starts with 8 channels by default, so 40 loops at once need the back end to
    // allocate more. Looping keeps them from ending before the checks.
    for (int i = 0; i < 40; ++i) ids.push_back(audio()->playEffect("sound/tone.mp3", true));
    for (uint32_t id : ids) EXPECT_TRUE(audio()->isEffectPlaying(id)) << id;
    audio()->pauseAllEffects();
    for (uint32_t id : ids) EXPECT_TRUE(audio()->isEffectPlaying(id)) << id;  // paused still counts
    audio()->resumeAllEffects();
    audio()->stopAllEffects();
    for (uint32_t id : ids) EXPECT_FALSE(audio()->isEffectPlaying(id)) << id;
}

TEST_F(SdlAudioTest, MusicLoopsPausesAndStops) {
    // WAV and MP3 take different decoders, so the whole sequence runs for both.
    for (const char* track : {"sound/track.wav", "sound/track.mp3"}) {
        SCOPED_TRACE(track);
        audio()->playBackgroundMusic(track);
        EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
        std::this_thread::sleep_for(std::chrono::milliseconds(350));  // over three lengths of the track
        EXPECT_TRUE(audio()->isBackgroundMusicPlaying());

        audio()->setBackgroundMusicVolume(0.0f);  // silent, still running
        EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
        audio()->setBackgroundMusicVolume(1.0f);

        audio()->pauseBackgroundMusic();
        // Paused music counts as not playing, unlike paused effects, which still count.
        EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
        audio()->resumeBackgroundMusic();
        EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
        audio()->stopBackgroundMusic();
        EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
        audio()->resumeBackgroundMusic();  // nothing paused: harmless
        EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    }

    // Without looping the track ends by itself.
    audio()->playBackgroundMusic("sound/track.wav", false);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    EXPECT_TRUE(eventually([] { return !audio()->isBackgroundMusicPlaying(); }));

    // A track started while another is paused is heard.
    audio()->playBackgroundMusic("sound/track.mp3");
    audio()->pauseBackgroundMusic();
    audio()->playBackgroundMusic("sound/track.wav");
    // The pause belonged to the earlier track and must not carry over to the new one.
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
}

TEST_F(SdlAudioTest, MissingOrBrokenFilesStartNothingAndSaySo) {
    std::vector<std::string> logged;
    eng::setLogSink([&logged](const std::string& tag, const std::string& line) {
        if (tag == "AudioEngine") logged.push_back(line);
    });
    // Three ways to fail: no such file, a file that does not decode, and a name that climbs out of
    // the asset root.
    EXPECT_EQ(audio()->playEffect("sound/missing.mp3"), kInvalidSoundId);
    EXPECT_EQ(audio()->playEffect("sound/broken.mp3"), kInvalidSoundId);
    EXPECT_EQ(audio()->playEffect("../escape.wav"), kInvalidSoundId);
    audio()->playBackgroundMusic("sound/track.wav");
    audio()->playBackgroundMusic("sound/missing.mp3");  // replaces the playing track with silence
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    audio()->playBackgroundMusic("sound/broken.mp3");
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    // Five failed starts, three effects and two tracks, give at least one line each; track.wav in
    // between succeeds.
    EXPECT_GE(logged.size(), 5u);
    EXPECT_NE(logged.front().find("sound/missing.mp3"), std::string::npos);
}

TEST_F(SdlAudioTest, AnUnknownDriverLeavesAudioOffWithoutFailing) {
    // Ended before the variable changes, since an engine that is already open would keep its
    // driver; the next isAvailable() then tries the unknown one.
    AudioEngine::end();
    // A copy, because setenv may invalidate the text getenv returned.
    const std::string driver = audioDriver();
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(audio()->isAvailable());
    EXPECT_EQ(audio()->playEffect("sound/short.wav"), kInvalidSoundId);
    audio()->playBackgroundMusic("sound/track.wav");
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    // The engine that failed to open has to be ended too, or it would stay off with the working
    // driver back in place.
    AudioEngine::end();
    EXPECT_TRUE(audio()->isAvailable());
}

}  // namespace
