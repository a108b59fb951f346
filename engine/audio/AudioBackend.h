#pragma once
// What the audio engine needs from a sound device.
//
// AudioEngine owns one back end and calls it under its own mutex, so an implementation sees one call
// at a time and needs no lock of its own for its state. Paths are asset names exactly as the game
// gave them ("sound/button.mp3"); a back end that plays real files resolves them through FileUtils.
// Volumes arrive clamped to 0…1. A back end starts at volume 1 for music and effects.
#include <cstdint>
#include <string>

namespace eng {

// The id returned for an effect that did not start.
inline constexpr uint32_t kInvalidSoundId = 0xFFFFFFFFu;

class AudioBackend {
public:
    AudioBackend() = default;
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;
    virtual ~AudioBackend() = default;

    // False when no device can be used; the engine then turns every call into a no-op.
    virtual bool open() = 0;
    // Stops everything and frees all loaded sounds. open() may be called again afterwards.
    virtual void close() = 0;

    // One track at a time: a new call replaces the current track and starts from its beginning.
    virtual void playMusic(const std::string& path, bool loop) = 0;
    // Stops the track; its data stays loaded for the next play.
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    // Harmless when the track is not paused.
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
    // A track has been started, has not ended or been stopped, and is not paused.
    virtual bool isMusicPlaying() = 0;

    virtual bool preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    // Loads the effect if needed. Returns a fresh id, or kInvalidSoundId when nothing started.
    virtual uint32_t playEffect(const std::string& path, bool loop) = 0;
    // Ids that are stale, unknown or kInvalidSoundId are ignored.
    virtual void stopEffect(uint32_t id) = 0;
    virtual void pauseEffect(uint32_t id) = 0;
    virtual void resumeEffect(uint32_t id) = 0;
    // Started and neither ended nor stopped (a paused effect still counts).
    virtual bool isEffectPlaying(uint32_t id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    // Applies to the effects playing now and to every later one.
    virtual void setEffectsVolume(float volume) = 0;
};

}  // namespace eng
