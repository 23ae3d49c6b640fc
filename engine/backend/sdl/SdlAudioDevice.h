#pragma once
// Music and effects through SDL2_mixer. Files are read through FileUtils (so the decode hook
// applies) and the format is detected from the bytes. A name without extension is tried with
// ".mp3", ".ogg" and ".wav" too. Missing or undecodable sounds play nothing (one log line).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

struct _Mix_Music;
struct Mix_Chunk;
struct SDL_RWops;

namespace engine {

class SdlAudioDevice : public AudioDevice {
public:
    // Starts SDL audio (the dummy driver when `headless`) and opens the mixer; null on failure.
    static std::unique_ptr<SdlAudioDevice> open(bool headless);
    ~SdlAudioDevice() override;

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return m_musicVolume; }
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override { return m_effectsVolume; }
    unsigned int playEffect(const std::string& path, bool loop) override;
    void stopEffect(unsigned int id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    void end() override;

    const std::string& currentMusic() const { return m_currentMusic; }
    bool isMusicPaused() const { return m_musicPaused; }

private:
    SdlAudioDevice() = default;
    struct Music {
        std::vector<unsigned char> bytes;  // the mixer streams from them while playing
        _Mix_Music* music = nullptr;
        SDL_RWops* rw = nullptr;
    };
    bool readSound(const std::string& path, std::vector<unsigned char>& out) const;
    Music* music(const std::string& path);
    Mix_Chunk* chunk(const std::string& path);
    void freeMusic();

    bool m_open = false;
    std::map<std::string, std::unique_ptr<Music>> m_music;
    std::map<std::string, Mix_Chunk*> m_chunks;
    std::map<unsigned int, int> m_effectChannel;  // effect id -> channel
    std::map<int, Mix_Chunk*> m_channelChunk;
    std::string m_currentMusic;
    bool m_musicPlaying = false, m_musicPaused = false;
    float m_musicVolume = 1, m_effectsVolume = 1;
    unsigned int m_nextEffect = 1;
};

}  // namespace engine
