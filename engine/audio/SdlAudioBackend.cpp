/*
 * Plays music and effects through SDL_mixer, loading each asset on first use and caching it by
 * path. Music goes from loadMusic() to the mixer's single music stream; effects go from
 * loadChunk() to startChannel(), and the id from nextId() is then written into m_channelIds under
 * the channel's number. Later calls with an id find the channel through channelOf(). m_channelIds
 * must stay as long as the mixer's channel list, so both grow together. open() has to succeed
 * before anything plays, and close() undoes it in reverse dependency order.
 */
#include "engine/audio/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace eng {
namespace {

const char* const kTag = "AudioEngine";
constexpr int kInitialChannels = 16;
// Beyond this many simultaneous effects a new one is refused rather than growing without bound.
constexpr int kMaxChannels = 256;

int mixerVolume(float volume) {
    return static_cast<int>(std::lround(volume * static_cast<float>(MIX_MAX_VOLUME)));
}

// Compares the extension in lower case, so "Theme.MP3" is taken as mp3. The lambda takes unsigned
// char because std::tolower is undefined for negative values, which a plain char can hold.
Mix_MusicType musicTypeFor(const std::string& path) {
    const size_t dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == "mp3") return MUS_MP3;
    if (ext == "ogg") return MUS_OGG;
    if (ext == "wav") return MUS_WAV;
    return MUS_NONE;  // let the mixer look at the bytes
}

}  // namespace

SdlAudioBackend::~SdlAudioBackend() {
    close();
}

bool SdlAudioBackend::open() {
    if (m_open) return true;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log(kTag, "SDL audio: %s", SDL_GetError());
            return false;
        }
        // Set only when this object started the audio subsystem, so close() does not shut it down
        // under other code that had already started it.
        m_ownsSubsystem = true;
    }
    const int wanted = MIX_INIT_MP3 | MIX_INIT_OGG;
    // A missing decoder is logged but does not fail the open: wav files and whichever decoder did
    // load can still play.
    if ((Mix_Init(wanted) & wanted) != wanted) log(kTag, "mixer decoders: %s", Mix_GetError());
    // Opens 44100 Hz stereo with a buffer of 1024 sample frames, about 23 ms of sound. On failure
    // the steps above are undone, so open() can be tried again.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log(kTag, "mixer: %s", Mix_GetError());
        Mix_Quit();
        if (m_ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_ownsSubsystem = false;
        return false;
    }
    const int channels = Mix_AllocateChannels(kInitialChannels);
    m_channelIds.assign(static_cast<size_t>(channels), 0);
    Mix_Volume(-1, m_effectsVolume);
    m_open = true;
    return true;
}

void SdlAudioBackend::close() {
    if (!m_open) return;
    // Playback halts first, then the music and chunks are freed while the mixer is still open.
    // m_tracks is cleared only after Mix_FreeMusic, because each track's music reads from the
    // bytes held there.
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    for (auto& entry : m_tracks) Mix_FreeMusic(entry.second.music);
    for (auto& entry : m_chunks) Mix_FreeChunk(entry.second);
    m_tracks.clear();
    m_chunks.clear();
    m_channelIds.clear();
    Mix_CloseAudio();
    Mix_Quit();
    if (m_ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_ownsSubsystem = false;
    m_open = false;
}

// Failures are not cached, so a later request for the same path reads the file again.
Mix_Music* SdlAudioBackend::loadMusic(const std::string& path) {
    auto found = m_tracks.find(path);
    if (found != m_tracks.end()) return found->second.music;
    std::optional<std::vector<uint8_t>> data = FileUtils::instance().getFileData(path);
    if (!data || data->empty()) {
        log(kTag, "music not found: %s", path.c_str());
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data->data(), static_cast<int>(data->size()));
    // The final 1 hands rw to the mixer, which closes it, so it is not freed here.
    Mix_Music* music = rw ? Mix_LoadMUSType_RW(rw, musicTypeFor(path), 1) : nullptr;
    if (!music) {
        log(kTag, "music unreadable: %s (%s)", path.c_str(), Mix_GetError());
        return nullptr;
    }
    // Moving the vector keeps its buffer where the mixer reads it.
    m_tracks.emplace(path, Track{std::move(*data), music});
    return music;
}

Mix_Chunk* SdlAudioBackend::loadChunk(const std::string& path) {
    auto found = m_chunks.find(path);
    if (found != m_chunks.end()) return found->second;
    std::optional<std::vector<uint8_t>> data = FileUtils::instance().getFileData(path);
    if (!data || data->empty()) {
        log(kTag, "effect not found: %s", path.c_str());
        return nullptr;
    }
    // The chunk is decoded completely here, so the bytes may go afterwards.
    SDL_RWops* rw = SDL_RWFromConstMem(data->data(), static_cast<int>(data->size()));
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
        log(kTag, "effect unreadable: %s (%s)", path.c_str(), Mix_GetError());
        return nullptr;
    }
    m_chunks.emplace(path, chunk);
    return chunk;
}

void SdlAudioBackend::playMusic(const std::string& path, bool loop) {
    Mix_Music* music = loadMusic(path);
    if (!music) {
        // The request replaces the track: an old one must not go on under the new scene.
        Mix_HaltMusic();
        return;
    }
    // A track paused before keeps the mixer paused; the new one must be heard.
    Mix_ResumeMusic();
    // Mix_PlayMusic counts plays, so 1 means once, whereas Mix_PlayChannel in startChannel()
    // counts repeats, so 0 means once there. In both, -1 loops without end.
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) log(kTag, "music %s: %s", path.c_str(), Mix_GetError());
}

void SdlAudioBackend::stopMusic() {
    Mix_HaltMusic();
}

void SdlAudioBackend::pauseMusic() {
    Mix_PauseMusic();
}

void SdlAudioBackend::resumeMusic() {
    Mix_ResumeMusic();
}

void SdlAudioBackend::setMusicVolume(float volume) {
    Mix_VolumeMusic(mixerVolume(volume));
}

bool SdlAudioBackend::isMusicPlaying() {
    // Mix_PlayingMusic still reports a paused track as playing, hence the second test.
    return Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

bool SdlAudioBackend::preloadEffect(const std::string& path) {
    return loadChunk(path) != nullptr;
}

void SdlAudioBackend::unloadEffect(const std::string& path) {
    auto found = m_chunks.find(path);
    if (found == m_chunks.end()) return;
    // The mixer halts every channel still playing the chunk before freeing it.
    Mix_FreeChunk(found->second);
    m_chunks.erase(found);
}

// Steps over 0, which marks an empty entry in m_channelIds, and over kInvalidSoundId, which means
// that nothing started.
uint32_t SdlAudioBackend::nextId() {
    do {
        ++m_lastId;
    } while (m_lastId == 0 || m_lastId == kInvalidSoundId);
    return m_lastId;
}

// Looks for an idle channel and, if there is none, doubles the number of channels and looks again:
// 16, 32, 64, 128, 256. With 16 busy, the second pass finds channel 16, the first new one. A full
// set of 256, or a mixer that adds none, ends the loop with -1.
int SdlAudioBackend::startChannel(Mix_Chunk* chunk, bool loop) {
    const int loops = loop ? -1 : 0;
    for (;;) {
        int channel = -1;
        for (size_t i = 0; i < m_channelIds.size(); ++i) {
            // Mix_Playing also counts paused channels, so a paused effect keeps its channel and
            // cannot be overwritten.
            if (Mix_Playing(static_cast<int>(i)) == 0) {
                channel = static_cast<int>(i);
                break;
            }
        }
        if (channel >= 0) {
            // A channel added later starts at full volume; the global effects volume must hold.
            Mix_Volume(channel, m_effectsVolume);
            return Mix_PlayChannel(channel, chunk, loops);
        }
        const int count = static_cast<int>(m_channelIds.size());
        if (count >= kMaxChannels) return -1;
        const int grown = Mix_AllocateChannels(std::min(count * 2, kMaxChannels));
        if (grown <= count) return -1;
        // The new entries start at 0, so no id matches them until an effect starts there.
        m_channelIds.resize(static_cast<size_t>(grown), 0);
    }
}

uint32_t SdlAudioBackend::playEffect(const std::string& path, bool loop) {
    Mix_Chunk* chunk = loadChunk(path);
    if (!chunk) return kInvalidSoundId;
    const int channel = startChannel(chunk, loop);
    if (channel < 0) {
        log(kTag, "effect %s not started: %s", path.c_str(), Mix_GetError());
        return kInvalidSoundId;
    }
    const uint32_t id = nextId();
    // Overwrites the id of whatever the channel played before. If id 5 ended on channel 0 and id 6
    // now starts there, channelOf(5) gives -1 and a late stop for 5 leaves 6 alone.
    m_channelIds[static_cast<size_t>(channel)] = id;
    return id;
}

int SdlAudioBackend::channelOf(uint32_t id) const {
    // Without this test, 0 would match the first empty entry and be taken for a real channel.
    if (id == 0 || id == kInvalidSoundId) return -1;
    for (size_t i = 0; i < m_channelIds.size(); ++i) {
        if (m_channelIds[i] == id) return static_cast<int>(i);
    }
    return -1;
}

void SdlAudioBackend::stopEffect(uint32_t id) {
    const int channel = channelOf(id);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    m_channelIds[static_cast<size_t>(channel)] = 0;
}

void SdlAudioBackend::pauseEffect(uint32_t id) {
    const int channel = channelOf(id);
    if (channel >= 0) Mix_Pause(channel);
}

void SdlAudioBackend::resumeEffect(uint32_t id) {
    const int channel = channelOf(id);
    if (channel >= 0) Mix_Resume(channel);
}

bool SdlAudioBackend::isEffectPlaying(uint32_t id) {
    const int channel = channelOf(id);
    // An effect that ends by itself leaves its id in m_channelIds until the channel is reused, so
    // the mixer must be asked as well.
    return channel >= 0 && Mix_Playing(channel) != 0;
}

void SdlAudioBackend::stopAllEffects() {
    Mix_HaltChannel(-1);
    std::fill(m_channelIds.begin(), m_channelIds.end(), 0);
}

void SdlAudioBackend::pauseAllEffects() {
    Mix_Pause(-1);
}

// Also resumes effects that were paused one by one with pauseEffect(), as the mixer keeps no
// record of how a channel was paused.
void SdlAudioBackend::resumeAllEffects() {
    Mix_Resume(-1);
}

void SdlAudioBackend::setEffectsVolume(float volume) {
    // Kept so that startChannel() can set it on channels added later and open() can apply it to
    // the first ones.
    m_effectsVolume = mixerVolume(volume);
    Mix_Volume(-1, m_effectsVolume);
}

}  // namespace eng
