/*
 * Forwards the game's music and effect calls to one back end, taking m_mutex in each public method
 * that touches its state and letting ready() open the device on demand. ready() finds the engine
 * untried, opened or failed, and shutdown() puts it back to untried. The two volumes are kept here
 * as well as in the back end, so they outlast a device that is missing or replaced. ready() and
 * shutdown() expect the lock to be held already: std::mutex is not recursive, so locking again
 * inside them would hang.
 */
#include "engine/audio/AudioEngine.h"

#include <cmath>

#include "engine/audio/SdlAudioBackend.h"
#include "engine/base/Log.h"

namespace eng {
namespace {

const char* const kTag = "AudioEngine";

// NaN compares false with everything, so without its own test it would slip past both range checks
// and reach the back end. For example, -0.2 and NaN give 0, and 1.5 gives 1.
float clampVolume(float volume) {
    if (std::isnan(volume) || volume < 0.0f) return 0.0f;
    return volume > 1.0f ? 1.0f : volume;
}

}  // namespace

AudioEngine* AudioEngine::getInstance() {
    // Never destroyed: the shell's thread may still call in while static objects are torn down.
    static AudioEngine* const instance = new AudioEngine();
    return instance;
}

// Closes the device before dropping the back end and puts both volumes back to 1, whereas
// setBackend() keeps them for the next back end.
void AudioEngine::end() {
    AudioEngine* engine = getInstance();
    std::lock_guard<std::mutex> lock(engine->m_mutex);
    engine->shutdown();
    engine->m_backend.reset();
    engine->m_musicVolume = 1.0f;
    engine->m_effectsVolume = 1.0f;
}

// Closes only a back end that ready() has opened. Clearing m_failed matters as much: otherwise one
// failed attempt would keep the next back end silent too.
void AudioEngine::shutdown() {
    if (m_backend && m_opened) m_backend->close();
    m_opened = false;
    m_failed = false;
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    std::lock_guard<std::mutex> lock(m_mutex);
    shutdown();
    // A null pointer is allowed here: ready() then creates the SDL back end on the next use.
    m_backend = std::move(backend);
}

AudioBackend* AudioEngine::ready() {
    if (m_opened) return m_backend.get();
    if (m_failed) return nullptr;
    if (!m_backend) m_backend = std::make_unique<SdlAudioBackend>();
    if (!m_backend->open()) {
        // Remembered so that later calls return at once instead of trying the device and logging
        // again. Only shutdown() clears it.
        m_failed = true;
        log(kTag, "no audio device: sound is off");
        return nullptr;
    }
    m_opened = true;
    // A fresh back end plays at volume 1; carry over what the game set before.
    if (m_musicVolume != 1.0f) m_backend->setMusicVolume(m_musicVolume);
    if (m_effectsVolume != 1.0f) m_backend->setEffectsVolume(m_effectsVolume);
    return m_backend.get();
}

bool AudioEngine::isAvailable() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return ready() != nullptr;
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (AudioBackend* backend = ready()) backend->playMusic(path, loop);
}

// Goes through ready() like the play calls, so even a stop that comes first opens the device.
void AudioEngine::stopBackgroundMusic() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (AudioBackend* backend = ready()) backend->stopMusic();
}

void AudioEngine::pauseBackgroundMusic() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (AudioBackend* backend = ready()) backend->pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (AudioBackend* backend = ready()) backend->resumeMusic();
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Stored before ready() runs, so the level is kept when there is no device. After setting 0.5
    // with audio off, the getter still returns 0.5, and a back end opened later receives it.
    m_musicVolume = clampVolume(volume);
    if (AudioBackend* backend = ready()) backend->setMusicVolume(m_musicVolume);
}

// Reads the stored, clamped value without opening the device: after a request for 1.5 it returns
// 1.
float AudioEngine::getBackgroundMusicVolume() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_musicVolume;
}

bool AudioEngine::isBackgroundMusicPlaying() {
    std::lock_guard<std::mutex> lock(m_mutex);
    AudioBackend* backend = ready();
    return backend && backend->isMusicPlaying();
}

void AudioEngine::preloadEffect(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (AudioBackend* backend = ready()) backend->preloadEffect(path);
}

void AudioEngine::unloadEffect(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (AudioBackend* backend = ready()) backend->unloadEffect(path);
}

uint32_t AudioEngine::playEffect(const std::string& path, bool loop) {
    std::lock_guard<std::mutex> lock(m_mutex);
    AudioBackend* backend = ready();
    return backend ? backend->playEffect(path, loop) : kInvalidSoundId;
}

void AudioEngine::stopEffect(uint32_t soundId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (AudioBackend* backend = ready()) backend->stopEffect(soundId);
}

void AudioEngine::pauseEffect(uint32_t soundId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (AudioBackend* backend = ready()) backend->pauseEffect(soundId);
}

void AudioEngine::resumeEffect(uint32_t soundId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (AudioBackend* backend = ready()) backend->resumeEffect(soundId);
}

bool AudioEngine::isEffectPlaying(uint32_t soundId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    AudioBackend* backend = ready();
    return backend && backend->isEffectPlaying(soundId);
}

void AudioEngine::stopAllEffects() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (AudioBackend* backend = ready()) backend->stopAllEffects();
}

void AudioEngine::pauseAllEffects() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (AudioBackend* backend = ready()) backend->pauseAllEffects();
}

void AudioEngine::resumeAllEffects() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (AudioBackend* backend = ready()) backend->resumeAllEffects();
}

void AudioEngine::setEffectsVolume(float volume) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_effectsVolume = clampVolume(volume);
    if (AudioBackend* backend = ready()) backend->setEffectsVolume(m_effectsVolume);
}

float AudioEngine::getEffectsVolume() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_effectsVolume;
}

}  // namespace eng
