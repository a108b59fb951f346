#pragma once
// The real sound device: SDL_mixer playing mp3, ogg and wav from the asset tree.
//
// Effects play on mixer channels; each start gets a new id and the channel remembers the id it plays,
// so an id whose channel has since been reused matches nothing. No mixer callback is installed: the
// channel-finished hook runs on the audio thread with the device locked, and the state here is only
// touched from calls made under AudioEngine's mutex.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {

class SdlAudioBackend final : public AudioBackend {
public:
    SdlAudioBackend() = default;
    ~SdlAudioBackend() override;

    bool open() override;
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
    struct Track {
        std::vector<uint8_t> data;  // the mixer streams from these bytes while the track plays
        Mix_Music* music = nullptr;
    };

    Mix_Music* loadMusic(const std::string& path);
    Mix_Chunk* loadChunk(const std::string& path);
    // The channel now playing the effect with this id, or −1.
    int channelOf(uint32_t id) const;
    // Starts the chunk on a free channel, adding channels when all are busy; −1 when none.
    int startChannel(Mix_Chunk* chunk, bool loop);
    uint32_t nextId();

    bool m_open = false;
    bool m_ownsSubsystem = false;
    std::unordered_map<std::string, Track> m_tracks;
    std::unordered_map<std::string, Mix_Chunk*> m_chunks;
    std::vector<uint32_t> m_channelIds;  // the id each channel last started, 0 for none
    uint32_t m_lastId = 0;
    int m_effectsVolume = 128;
};

}  // namespace eng
