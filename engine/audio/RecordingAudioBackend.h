#pragma once
// A back end that plays nothing and writes one line per call, for tests and the headless runner:
//   "playEffect sound/button.mp3 loop=0 -> 3", "stopEffect 3", "setEffectsVolume 0.5".
// Lines are kept in order (unless turned off) and also handed to an optional callback. The callback runs inside the audio
// engine's lock, so it must not call the audio engine.
//
// It keeps enough state to answer isMusicPlaying and isEffectPlaying; an effect counts as playing
// until it is stopped or unloaded, since nothing here knows its length. With file checks on (the
// default) a missing asset behaves as on the real device: the effect does not start (id 4294967295),
// the track does not play, and the log says "effect not found: PATH" ("music not found: …").
#include <cstdint>
#include <functional>
#include <mutex>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace eng {

class RecordingAudioBackend final : public AudioBackend {
public:
    using LineCallback = std::function<void(const std::string& line)>;

    explicit RecordingAudioBackend(bool checkFiles = true);

    // Lines so far (a copy: other threads may be adding).
    std::vector<std::string> lines() const;
    void clear();
    void setCallback(LineCallback callback);
    // Off: lines only go to the callback and none are kept. A runner whose callback is its own record
    // turns it off, or a long session would hold every sound line it ever made a second time.
    void setKeepLines(bool keep);

    bool open() override { return true; }
    void close() override;

    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() override;

    bool preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    uint32_t playEffect(const std::string& path, bool loop) override;
    void stopEffect(uint32_t id) override;
    void pauseEffect(uint32_t id) override;
    void resumeEffect(uint32_t id) override;
    bool isEffectPlaying(uint32_t id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;

private:
    void record(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // what: "effect" or "music", for the log line of a missing file.
    bool exists(const std::string& path, const char* what) const;

    const bool m_checkFiles;
    mutable std::mutex m_linesMutex;
    std::vector<std::string> m_lines;
    LineCallback m_callback;
    bool m_keepLines = true;
    uint32_t m_lastId = 0;
    std::map<uint32_t, std::string> m_liveIds;  // id → path
    bool m_musicStarted = false;
    bool m_musicPaused = false;
};

}  // namespace eng
