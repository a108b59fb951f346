// The audio manager: one looping music track, a registry of effects by key, and the two persisted mute
// switches. The game plays effects by key and never calls the audio engine itself.
//
// Muting is done by turning the volume down to 0 (the mode in force) or by pausing. In the volume-0
// mode a muted track keeps running silently and a muted effect plays silently, so a looping effect
// still gets an id it can be stopped by and becomes audible when effects are switched back on.
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/UserDefaults.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {

struct AudioState {
    int bgMusicMute = -1;  // −1: not read from the user defaults yet
    int effectMute = -1;
    bool volume0Mute = true;
    float bgMusicVolume = 1.0f;
    std::string currentBGMusic;
    bool bgMusicIsPlaying = false;
    bool bgMusicChanged = true;
    std::vector<std::string> effectKeys;   // entry i belongs to path i
    std::vector<std::string> effectPaths;
};

AudioState& s() {
    static AudioState state;
    return state;
}

eng::AudioEngine* engine() { return eng::AudioEngine::getInstance(); }

std::string str(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

void ZQUtils::resetAudioState() { s() = AudioState(); }

void ZQUtils::setVolume0ToMute(bool volume0) { s().volume0Mute = volume0; }

// ----- music ----------------------------------------------------------------------------------------

bool ZQUtils::getIsBGMusicMute() {
    if (s().bgMusicMute == -1) s().bgMusicMute = eng::UserDefaults::instance().getInt("isBGMusicMute", 0);
    return s().bgMusicMute == 1;
}

void ZQUtils::setIsBGMusicMute(bool mute) {
    AudioState& a = s();
    const int value = mute ? 1 : 0;
    if (value == a.bgMusicMute) return;
    a.bgMusicMute = value;
    auto& defaults = eng::UserDefaults::instance();
    defaults.setInt("isBGMusicMute", value);
    defaults.flush();
    if (!a.bgMusicIsPlaying) return;
    if (mute) {
        if (a.volume0Mute) {
            engine()->setBackgroundMusicVolume(0.0f);
        } else {
            engine()->pauseBackgroundMusic();
        }
        a.bgMusicChanged = false;
    } else if (a.volume0Mute) {
        engine()->setBackgroundMusicVolume(a.bgMusicVolume);
    } else if (a.bgMusicChanged) {
        engine()->playBackgroundMusic(a.currentBGMusic, true);
    } else {
        engine()->resumeBackgroundMusic();
    }
}

void ZQUtils::playBackgroundMusic(const char* path) {
    AudioState& a = s();
    a.currentBGMusic = str(path);
    a.bgMusicChanged = true;
    a.bgMusicIsPlaying = true;
    if (getIsBGMusicMute()) {
        if (!a.volume0Mute) return;  // starts when music is switched back on
        engine()->setBackgroundMusicVolume(0.0f);
    } else if (a.volume0Mute) {
        // A switch-on while nothing played left the engine at 0; the track must be heard.
        engine()->setBackgroundMusicVolume(a.bgMusicVolume);
    }
    engine()->playBackgroundMusic(a.currentBGMusic, true);
}

void ZQUtils::stopBackgroundMusic() {
    if (s().bgMusicIsPlaying) engine()->stopBackgroundMusic();
    s().bgMusicIsPlaying = false;
}

void ZQUtils::setBackgroundMusicVolume(float volume) {
    s().bgMusicVolume = volume;
    if (s().volume0Mute && getIsBGMusicMute()) return;  // applied when music is switched back on
    engine()->setBackgroundMusicVolume(volume);
}

float ZQUtils::getBackgroundMusicVolume() { return s().bgMusicVolume; }

void ZQUtils::pauseMusic() {
    AudioState& a = s();
    a.bgMusicChanged = true;
    if (getIsBGMusicMute()) return;
    if (a.bgMusicIsPlaying) engine()->stopBackgroundMusic();  // restarts from the beginning later
    engine()->stopAllEffects();
}

void ZQUtils::resumeMusic() {
    if (!getIsBGMusicMute() && s().bgMusicIsPlaying) engine()->playBackgroundMusic(s().currentBGMusic, true);
}

void ZQUtils::pauseBackgroundMusic() { engine()->pauseBackgroundMusic(); }

void ZQUtils::resumeBackgroundMusic() { engine()->resumeBackgroundMusic(); }

// ----- effects --------------------------------------------------------------------------------------

bool ZQUtils::getIsEffectMute() {
    if (s().effectMute == -1) s().effectMute = eng::UserDefaults::instance().getInt("isEffectMute", 0);
    return s().effectMute == 1;
}

void ZQUtils::setIsEffectMute(bool mute) {
    AudioState& a = s();
    const int value = mute ? 1 : 0;
    if (value == a.effectMute) return;
    a.effectMute = value;
    auto& defaults = eng::UserDefaults::instance();
    defaults.setInt("isEffectMute", value);
    defaults.flush();
    if (a.volume0Mute) {
        engine()->setEffectsVolume(mute ? 0.0f : 1.0f);
    } else if (mute) {
        engine()->pauseAllEffects();
    } else {
        engine()->resumeAllEffects();
    }
}

std::string ZQUtils::effectKeyForPath(const char* path) {
    const std::string p = str(path);
    const size_t slash = p.rfind('/');
    const size_t begin = slash == std::string::npos ? 0 : slash + 1;
    size_t end = p.rfind('.');
    if (end == std::string::npos || end < begin) end = p.size();
    return p.substr(begin, end - begin);
}

void ZQUtils::addEffect(const char* key, const char* path) {
    s().effectKeys.push_back(str(key));
    s().effectPaths.push_back(str(path));
    engine()->preloadEffect(str(path));
}

void ZQUtils::addEffect(const char* path) { addEffect(effectKeyForPath(path).c_str(), path); }

void ZQUtils::addEffectOnce(const char* path) {
    const std::string key = effectKeyForPath(path);
    if (getEffectIndexByKey(key.c_str()) == -1) addEffect(key.c_str(), path);
}

int ZQUtils::getEffectIndexByKey(const char* key) {
    const std::string k = str(key);
    const auto& keys = s().effectKeys;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == k) return static_cast<int>(i);
    }
    return -1;
}

int ZQUtils::getEffectCount() { return static_cast<int>(s().effectKeys.size()); }

uint32_t ZQUtils::playEffect(const char* key, bool loop) { return playEffectByIndex(getEffectIndexByKey(key), loop); }

uint32_t ZQUtils::playEffectForce(const char* key, bool loop) {
    return playEffectForceByIndex(getEffectIndexByKey(key), loop);
}

uint32_t ZQUtils::playEffectByIndex(int index, bool loop) {
    if (getIsEffectMute()) {
        if (!s().volume0Mute) return kNoSound;
        engine()->setEffectsVolume(0.0f);
    }
    return playEffectForceByIndex(index, loop);
}

uint32_t ZQUtils::playEffectForceByIndex(int index, bool loop) {
    const auto& paths = s().effectPaths;
    if (index < 0 || static_cast<size_t>(index) >= paths.size()) return kNoSound;
    return engine()->playEffect(paths[static_cast<size_t>(index)], loop);
}

void ZQUtils::stopEffect(uint32_t soundId) { engine()->stopEffect(soundId); }

void ZQUtils::stopAllEffect() { engine()->stopAllEffects(); }

void ZQUtils::releaseEffect(const char* path) { engine()->unloadEffect(str(path)); }

void ZQUtils::clearEffect() {
    for (const auto& path : s().effectPaths) engine()->unloadEffect(path);
    s().effectKeys.clear();
    s().effectPaths.clear();
}

// ----- the shell's audio requests (handed to the game thread by cppcallback) ---------------------------

bool ZQUtils::handleActionCallback(int action) {
    auto pauseAll = [] {
        engine()->pauseBackgroundMusic();
        engine()->pauseAllEffects();
    };
    auto resumeAll = [] {
        engine()->resumeBackgroundMusic();
        engine()->resumeAllEffects();
    };
    switch (action) {
        case 54: pauseAll(); return true;
        case 55: resumeAll(); return true;
        case 76:
            if (s().volume0Mute) {
                if (!getIsBGMusicMute()) engine()->setBackgroundMusicVolume(s().bgMusicVolume);
                if (!getIsEffectMute()) engine()->setEffectsVolume(1.0f);
            } else {
                resumeAll();
            }
            return true;
        default: return false;
    }
}
