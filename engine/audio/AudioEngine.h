#pragma once
// The game's one audio engine: a looping background track and any number of sound effects.
//
// Every call goes to a back end (SDL_mixer by default; RecordingAudioBackend for tests and the
// headless runner) under one mutex, so the platform shell's thread may pause, resume and set volumes
// while the game thread plays effects. The device is opened on first use; when it cannot be opened,
// one line is logged and every call does nothing (playEffect returns kInvalidSoundId).
//
// Effect ids are never reused for a later effect, so stopping a stale id can not silence whatever
// plays on its old channel now.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace eng {

class AudioEngine {
public:
    static AudioEngine* getInstance();
    // Stops every sound, frees all loaded data, closes the device and drops a replaced back end. The
    // instance stays usable: the next call opens the default back end again with volumes at 1.
    static void end();

    // Replaces the back end (the old one is closed); the new one is opened on its first use.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    // Opens the back end if needed; false when there is no usable device.
    bool isAvailable();

    void playBackgroundMusic(const std::string& path, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // 0…1 (values outside are clamped), applied to the playing track at once.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const;
    bool isBackgroundMusicPlaying();

    void preloadEffect(const std::string& path);
    void unloadEffect(const std::string& path);
    uint32_t playEffect(const std::string& path, bool loop = false);
    void stopEffect(uint32_t soundId);
    void pauseEffect(uint32_t soundId);
    void resumeEffect(uint32_t soundId);
    // Started and neither ended nor stopped (paused counts); false for stale ids.
    bool isEffectPlaying(uint32_t soundId);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    // Global: applies to playing effects and to later ones.
    void setEffectsVolume(float volume);
    float getEffectsVolume() const;

    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

private:
    AudioEngine() = default;
    ~AudioEngine() = default;
    // With m_mutex held. The back end, opened, or null when audio is unavailable.
    AudioBackend* ready();
    void shutdown();

    mutable std::mutex m_mutex;
    std::unique_ptr<AudioBackend> m_backend;
    bool m_opened = false;
    bool m_failed = false;
    float m_musicVolume = 1.0f;
    float m_effectsVolume = 1.0f;
};

}  // namespace eng
