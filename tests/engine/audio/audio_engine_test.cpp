// The audio engine's own rules, seen through the recording back end.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Log.h"
#include "sound_fixtures.h"

namespace {

using eng::AudioEngine;
using eng::kInvalidSoundId;
using eng::RecordingAudioBackend;

// The engine is one shared instance, so the back end or log sink a test installs would stay in
// place for the next one. TearDown removes both.
class AudioEngineTest : public ::testing::Test {
protected:
    // Installs a recorder in the engine and returns a plain pointer to it for the checks. The
    // engine becomes the owner, so the pointer is good only while the engine keeps this back end;
    // a second call or end() retires it.
    RecordingAudioBackend* useRecording(bool checkFiles) {
        auto backend = std::make_unique<RecordingAudioBackend>(checkFiles);
        RecordingAudioBackend* raw = backend.get();
        AudioEngine::getInstance()->setBackend(std::move(backend));
        return raw;
    }
    void TearDown() override {
        AudioEngine::end();
        eng::setLogSink({});
    }
};

// Plays with checkFiles off, so the named sounds need not exist. The expected list is built from
// the ids the engine returned and holds the commands in call order; the isPlaying queries made in
// between leave no line.
TEST_F(AudioEngineTest, RecordsEveryCallWithTheIdsItReturned) {
    RecordingAudioBackend* rec = useRecording(false);
    std::vector<std::string> seen;
    rec->setCallback([&seen](const std::string& line) { seen.push_back(line); });
    AudioEngine* audio = AudioEngine::getInstance();

    audio->playBackgroundMusic("sound/background1.mp3");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    audio->resumeBackgroundMusic();  // not paused: harmless
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->setBackgroundMusicVolume(0.5f);
    audio->preloadEffect("sound/button.mp3");
    const uint32_t button = audio->playEffect("sound/button.mp3");
    const uint32_t loop = audio->playEffect("sound/respirator.mp3", true);
    EXPECT_TRUE(audio->isEffectPlaying(loop));
    audio->stopEffect(loop);
    EXPECT_FALSE(audio->isEffectPlaying(loop));
    // An invalid id is still passed on and recorded, as 4294967295, the largest uint32_t.
    audio->stopEffect(kInvalidSoundId);
    audio->pauseEffect(button);
    audio->resumeEffect(button);
    audio->pauseAllEffects();
    audio->resumeAllEffects();
    audio->setEffectsVolume(0.0f);
    audio->unloadEffect("sound/button.mp3");
    // Unloading a sound ends the effect started from it, so this id stops counting as playing even
    // before stopAllEffects is called.
    EXPECT_FALSE(audio->isEffectPlaying(button));
    audio->stopAllEffects();
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    // The expected lines copy these ids, so they would match even if both were invalid or equal.
    // These checks rule that out.
    EXPECT_NE(button, kInvalidSoundId);
    EXPECT_NE(loop, kInvalidSoundId);
    EXPECT_NE(button, loop);
    const std::vector<std::string> expected = {
        "playBackgroundMusic sound/background1.mp3 loop=1",
        "pauseBackgroundMusic",
        "resumeBackgroundMusic",
        "resumeBackgroundMusic",
        "setBackgroundMusicVolume 0.5",
        "preloadEffect sound/button.mp3",
        "playEffect sound/button.mp3 loop=0 -> " + std::to_string(button),
        "playEffect sound/respirator.mp3 loop=1 -> " + std::to_string(loop),
        "stopEffect " + std::to_string(loop),
        "stopEffect 4294967295",
        "pauseEffect " + std::to_string(button),
        "resumeEffect " + std::to_string(button),
        "pauseAllEffects",
        "resumeAllEffects",
        "setEffectsVolume 0",
        "unloadEffect sound/button.mp3",
        "stopAllEffects",
        "stopBackgroundMusic",
    };
    EXPECT_EQ(rec->lines(), expected);
    EXPECT_EQ(seen, expected);
}

// A runner whose callback is its record keeps nothing itself, however long it plays.
TEST_F(AudioEngineTest, WithoutKeptLinesOnlyTheCallbackSeesThem) {
    RecordingAudioBackend* rec = useRecording(false);
    size_t seen = 0;
    rec->setCallback([&seen](const std::string&) { ++seen; });
    AudioEngine* audio = AudioEngine::getInstance();
    audio->playEffect("sound/button.mp3");
    // Turning this off also drops the line already kept for the first effect, as lines() must be
    // empty below.
    rec->setKeepLines(false);
    for (int i = 0; i < 1000; ++i) audio->playEffect("sound/button.mp3");
    EXPECT_TRUE(rec->lines().empty());
    EXPECT_EQ(seen, 1001u);
}

TEST_F(AudioEngineTest, MissingFilesStartNothing) {
    // AssetFolder makes itself the asset root when constructed, so it has to exist before the
    // recorder looks for files.
    fixtures::AssetFolder assets;
    assets.write("sound/button.wav", fixtures::makeWav(0.05));
    RecordingAudioBackend* rec = useRecording(true);
    AudioEngine* audio = AudioEngine::getInstance();

    EXPECT_NE(audio->playEffect("sound/button.wav"), kInvalidSoundId);
    EXPECT_EQ(audio->playEffect("sound/nothing.mp3"), kInvalidSoundId);
    audio->playBackgroundMusic("sound/background9.mp3");
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // Three lines for three play calls: failed starts are recorded as well, the effect with the
    // invalid id and the music with the word missing. The size is asserted first because the
    // indexing relies on it.
    const std::vector<std::string> lines = rec->lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "playEffect sound/nothing.mp3 loop=0 -> 4294967295");
    EXPECT_EQ(lines[2], "playBackgroundMusic sound/background9.mp3 loop=1 -> missing");
}

TEST_F(AudioEngineTest, VolumesAreClampedAndCarriedToANewBackend) {
    struct Case {
        float given;
        float stored;
    };
    // Values outside 0 to 1 go to the nearer end: -1 is stored as 0 and 2 as 1. NaN needs its own
    // rule, since it compares false with both bounds and an ordinary clamp would pass it through;
    // it is stored as 0.
    const Case cases[] = {{0.25f, 0.25f}, {-1.0f, 0.0f}, {2.0f, 1.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    AudioEngine* audio = AudioEngine::getInstance();
    useRecording(false);
    for (const Case& c : cases) {
        audio->setBackgroundMusicVolume(c.given);
        audio->setEffectsVolume(c.given);
        EXPECT_EQ(audio->getBackgroundMusicVolume(), c.stored) << c.given;
        EXPECT_EQ(audio->getEffectsVolume(), c.stored) << c.given;
    }
    // Two different values, neither of them the default 1, so a swapped or skipped volume shows in
    // the lines below.
    audio->setBackgroundMusicVolume(0.75f);
    audio->setEffectsVolume(0.5f);

    // A new back end starts at full volume; the engine hands it the volumes the game chose.
    RecordingAudioBackend* next = useRecording(false);
    audio->playEffect("sound/a.mp3");
    // The volumes must reach the new back end before the first sound. The id is 1 because the
    // fresh recorder starts its own numbering.
    const std::vector<std::string> expected = {"setBackgroundMusicVolume 0.75", "setEffectsVolume 0.5",
                                               "playEffect sound/a.mp3 loop=0 -> 1"};
    EXPECT_EQ(next->lines(), expected);

    AudioEngine::end();
    EXPECT_EQ(audio->getEffectsVolume(), 1.0f);
}

// A device that never opens: every call is a no-op, and the reason is logged once.
class NoDevice final : public eng::AudioBackend {
public:
    explicit NoDevice(int* calls) : m_calls(calls) {}
    bool open() override { ++*m_calls; return false; }
    void close() override { ++*m_calls; }
    void playMusic(const std::string&, bool) override { ++*m_calls; }
    void stopMusic() override { ++*m_calls; }
    void pauseMusic() override { ++*m_calls; }
    void resumeMusic() override { ++*m_calls; }
    void setMusicVolume(float) override { ++*m_calls; }
    // The queries answer true and playEffect hands out 1, the opposite of what the test expects,
    // so a forwarded call shows in the result as well as in the count.
    bool isMusicPlaying() override { ++*m_calls; return true; }
    bool preloadEffect(const std::string&) override { ++*m_calls; return true; }
    void unloadEffect(const std::string&) override { ++*m_calls; }
    uint32_t playEffect(const std::string&, bool) override { ++*m_calls; return 1; }
    void stopEffect(uint32_t) override { ++*m_calls; }
    void pauseEffect(uint32_t) override { ++*m_calls; }
    void resumeEffect(uint32_t) override { ++*m_calls; }
    bool isEffectPlaying(uint32_t) override { ++*m_calls; return true; }
    void stopAllEffects() override { ++*m_calls; }
    void pauseAllEffects() override { ++*m_calls; }
    void resumeAllEffects() override { ++*m_calls; }
    void setEffectsVolume(float) override { ++*m_calls; }

private:
    int* m_calls;
};

TEST_F(AudioEngineTest, WithoutADeviceEveryCallIsANoOpLoggedOnce) {
    std::vector<std::string> logged;
    eng::setLogSink([&logged](const std::string& tag, const std::string& line) {
        if (tag == "AudioEngine") logged.push_back(line);
    });
    int calls = 0;
    AudioEngine* audio = AudioEngine::getInstance();
    audio->setBackend(std::make_unique<NoDevice>(&calls));

    EXPECT_FALSE(audio->isAvailable());
    audio->playBackgroundMusic("sound/background1.mp3");
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->playEffect("sound/button.mp3", true), kInvalidSoundId);
    EXPECT_FALSE(audio->isEffectPlaying(1));
    audio->stopEffect(1);
    audio->pauseAllEffects();
    audio->resumeAllEffects();
    audio->setEffectsVolume(0.5f);
    // The engine keeps the volume itself, so it reads back with no device open.
    EXPECT_EQ(audio->getEffectsVolume(), 0.5f);

    // Later calls must not retry the failed open, and close must not be called for a device that
    // did not open; either would raise the count.
    EXPECT_EQ(calls, 1);  // the one failed open
    EXPECT_EQ(logged.size(), 1u);
}

}  // namespace
