/*
 * Turns each playback call into a line of text through record(), while a small model of live
 * effect ids and two music flags answers the playing queries. Asset checks go through exists(),
 * whose result decides both the wording of the line and whether the model changes. m_linesMutex
 * guards only the lines, the callback and the keep flag, which other threads may touch. The ids
 * and music flags have no lock of their own and rely on the caller to serialize playback calls.
 */
#include "engine/audio/RecordingAudioBackend.h"

#include <cstdarg>
#include <cstdio>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace eng {

RecordingAudioBackend::RecordingAudioBackend(bool checkFiles) : m_checkFiles(checkFiles) {}

std::vector<std::string> RecordingAudioBackend::lines() const {
    std::lock_guard<std::mutex> lock(m_linesMutex);
    return m_lines;
}

void RecordingAudioBackend::clear() {
    std::lock_guard<std::mutex> lock(m_linesMutex);
    m_lines.clear();
}

void RecordingAudioBackend::setCallback(LineCallback callback) {
    std::lock_guard<std::mutex> lock(m_linesMutex);
    m_callback = std::move(callback);
}

void RecordingAudioBackend::setKeepLines(bool keep) {
    std::lock_guard<std::mutex> lock(m_linesMutex);
    m_keepLines = keep;
    // Swapping with an empty vector gives the memory back; clear() alone would keep the capacity.
    if (!keep) std::vector<std::string>().swap(m_lines);
}

// Formats in two passes: the first only measures, the second writes. "stopEffect 3" measures 12,
// so the string grows to 13 to make room for the terminator and is then cut back to 12.
void RecordingAudioBackend::record(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
    // second pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string line;
    if (length > 0) {
        line.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(line.data(), line.size(), fmt, args);
        line.resize(static_cast<size_t>(length));
    }
    va_end(args);
    LineCallback callback;
    {
        std::lock_guard<std::mutex> lock(m_linesMutex);
        if (m_keepLines) m_lines.push_back(line);
        // Copied under the lock so that a setCallback() on another thread cannot destroy the
        // function while it runs below.
        callback = m_callback;
    }
    // Outside the lock, so the callback may read lines().
    if (callback) callback(line);
}

// With checks off, each path counts as present and nothing is logged.
bool RecordingAudioBackend::exists(const std::string& path, const char* what) const {
    if (!m_checkFiles || FileUtils::instance().isFileExist(path)) return true;
    // The line the device's back end writes, so a run without sound still says what is missing.
    log("AudioEngine", "%s not found: %s", what, path.c_str());
    return false;
}

// m_lastId is left alone, so effects started after a reopen do not get the ids of earlier ones.
// The recorded lines stay too, and no line is written for the close itself.
void RecordingAudioBackend::close() {
    m_liveIds.clear();
    m_musicStarted = false;
    m_musicPaused = false;
}

void RecordingAudioBackend::playMusic(const std::string& path, bool loop) {
    const bool found = exists(path, "music");
    record("playBackgroundMusic %s loop=%d%s", path.c_str(), loop ? 1 : 0, found ? "" : " -> missing");
    // A missing track also ends the one before it, as on the device. A track played without
    // looping counts as playing until it is stopped or replaced, since its end is not tracked.
    m_musicStarted = found;
    m_musicPaused = false;
}

void RecordingAudioBackend::stopMusic() {
    record("stopBackgroundMusic");
    m_musicStarted = false;
    m_musicPaused = false;
}

void RecordingAudioBackend::pauseMusic() {
    record("pauseBackgroundMusic");
    if (m_musicStarted) m_musicPaused = true;
}

void RecordingAudioBackend::resumeMusic() {
    record("resumeBackgroundMusic");
    m_musicPaused = false;
}

// Only recorded, since no query here depends on the volume. %g prints six significant digits, so
// 0.3f reads as 0.3 without its float rounding error.
void RecordingAudioBackend::setMusicVolume(float volume) {
    record("setBackgroundMusicVolume %g", static_cast<double>(volume));
}

bool RecordingAudioBackend::isMusicPlaying() {
    return m_musicStarted && !m_musicPaused;
}

bool RecordingAudioBackend::preloadEffect(const std::string& path) {
    const bool found = exists(path, "effect");
    record("preloadEffect %s%s", path.c_str(), found ? "" : " -> missing");
    return found;
}

void RecordingAudioBackend::unloadEffect(const std::string& path) {
    record("unloadEffect %s", path.c_str());
    // Drops each live id started from this path, matching the mixer, which halts the channels that
    // play a freed chunk.
    std::erase_if(m_liveIds, [&path](const auto& entry) { return entry.second == path; });
}

uint32_t RecordingAudioBackend::playEffect(const std::string& path, bool loop) {
    uint32_t id = kInvalidSoundId;
    if (exists(path, "effect")) {
        // Skips 0 and kInvalidSoundId when the counter wraps: after 4294967294 the next id is 1. A
        // missing file uses up no id.
        do {
            ++m_lastId;
        } while (m_lastId == 0 || m_lastId == kInvalidSoundId);
        id = m_lastId;
        m_liveIds[id] = path;
    }
    record("playEffect %s loop=%d -> %u", path.c_str(), loop ? 1 : 0, id);
    return id;
}

void RecordingAudioBackend::stopEffect(uint32_t id) {
    record("stopEffect %u", id);
    m_liveIds.erase(id);
}

// The live ids stay as they are, because a paused effect still counts as playing.
void RecordingAudioBackend::pauseEffect(uint32_t id) {
    record("pauseEffect %u", id);
}

void RecordingAudioBackend::resumeEffect(uint32_t id) {
    record("resumeEffect %u", id);
}

bool RecordingAudioBackend::isEffectPlaying(uint32_t id) {
    return m_liveIds.count(id) != 0;
}

void RecordingAudioBackend::stopAllEffects() {
    record("stopAllEffects");
    m_liveIds.clear();
}

void RecordingAudioBackend::pauseAllEffects() {
    record("pauseAllEffects");
}

void RecordingAudioBackend::resumeAllEffects() {
    record("resumeAllEffects");
}

void RecordingAudioBackend::setEffectsVolume(float volume) {
    record("setEffectsVolume %g", static_cast<double>(volume));
}

}  // namespace eng
