// The platform shell pauses, resumes and sets volumes from its own thread while the game thread
// plays and stops effects and music (run under TSan too).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "sound_fixtures.h"

namespace {

using eng::AudioEngine;
using eng::kInvalidSoundId;

// Runs the two sides against each other: a second thread pauses, changes volumes and resumes in a
// loop while this one starts and stops 200 effects, restarting the music at 0, 50, 100 and 150.
void playWhileTheShellPausesAndResumes() {
    AudioEngine* audio = AudioEngine::getInstance();
    std::atomic<bool> done{false};
    std::thread shell([&] {
        for (int i = 0; !done.load(); ++i) {
            audio->pauseBackgroundMusic();
            audio->pauseAllEffects();
            audio->setBackgroundMusicVolume(static_cast<float>(i % 3) * 0.5f);
            audio->setEffectsVolume(static_cast<float>(i % 2));
            audio->resumeBackgroundMusic();
            audio->resumeAllEffects();
        }
    });
    int started = 0;
    for (int i = 0; i < 200; ++i) {
        if (i % 50 == 0) audio->playBackgroundMusic("sound/track.wav");
        const uint32_t id = audio->playEffect("sound/short.wav", i % 2 == 0);
        if (id != kInvalidSoundId) ++started;
        audio->stopEffect(id);
        if (i % 20 == 0) audio->stopAllEffects();
    }
    // The shell loop ends on this flag alone, so it must be set before the join.
    done = true;
    shell.join();
    audio->stopBackgroundMusic();
    // A pause or a zero volume from the other thread must not make a start fail.
    EXPECT_EQ(started, 200);
}

class AudioThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_assets.write("sound/short.wav", fixtures::makeWav(0.05));
        m_assets.write("sound/track.wav", fixtures::makeWav(0.1));
    }
    void TearDown() override { AudioEngine::end(); }

    fixtures::AssetFolder m_assets;
};

TEST_F(AudioThreadTest, SdlBackend) {
    // Drops whatever back end was in use, so that the default one is opened next.
    AudioEngine::end();
    ASSERT_TRUE(AudioEngine::getInstance()->isAvailable());
    playWhileTheShellPausesAndResumes();
}

TEST_F(AudioThreadTest, RecordingBackend) {
    auto backend = std::make_unique<eng::RecordingAudioBackend>();
    eng::RecordingAudioBackend* rec = backend.get();
    AudioEngine::getInstance()->setBackend(std::move(backend));
    // Atomic because the callback may run on the shell thread or on this one.
    std::atomic<int> fromCallback{0};
    rec->setCallback([&](const std::string&) { fromCallback.fetch_add(1); });
    std::thread reader([&] {
        for (int i = 0; i < 50; ++i) (void)rec->lines();
    });
    playWhileTheShellPausesAndResumes();
    reader.join();
    // Compared once both other threads are joined, when no more lines can arrive.
    EXPECT_EQ(static_cast<size_t>(fromCallback.load()), rec->lines().size());
}

}  // namespace
