#pragma once
// Music and sound effects. The engine forwards to a device: by default the null device, which
// plays nothing and records every call (tests read the record); the window build plugs in the
// SDL2_mixer device with setDevice. Paths are resource names (resolved by the device).

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void preloadBackgroundMusic(const std::string& path) = 0;
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;  // 0..1
    virtual float getBackgroundMusicVolume() const = 0;
    virtual void setEffectsVolume(float volume) = 0;  // 0..1
    virtual float getEffectsVolume() const = 0;
    // Returns an id for stopEffect (0 when nothing plays).
    virtual unsigned int playEffect(const std::string& path, bool loop) = 0;
    virtual void stopEffect(unsigned int id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    // Releases everything the device holds.
    virtual void end() = 0;
};

struct AudioCall {
    std::string op;    // the AudioDevice function name, e.g. "playBackgroundMusic"
    std::string path;  // resource name, if any
    bool loop = false;
    float value = 0;  // volume, if any
    unsigned int id = 0;
};

class NullAudioDevice : public AudioDevice {
public:
    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return m_musicPlaying && !m_musicPaused; }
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

    const std::vector<AudioCall>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    const std::string& currentMusic() const { return m_music; }

private:
    void record(const char* op, const std::string& path = std::string(), bool loop = false, float value = 0,
                unsigned int id = 0);
    std::vector<AudioCall> m_calls;
    std::string m_music;
    bool m_musicPlaying = false, m_musicPaused = false;
    float m_musicVolume = 1, m_effectsVolume = 1;
    unsigned int m_nextEffect = 1;
};

class AudioEngine {
public:
    static AudioEngine* getInstance();
    // Replaces the device (null restores a fresh null device). The old one is ended first.
    void setDevice(std::unique_ptr<AudioDevice> device);
    AudioDevice* getDevice() const { return m_device.get(); }
    // The device as the null device, or null when another device is plugged in.
    NullAudioDevice* getNullDevice() const { return dynamic_cast<NullAudioDevice*>(m_device.get()); }

    void preloadBackgroundMusic(const std::string& path) { m_device->preloadBackgroundMusic(path); }
    void playBackgroundMusic(const std::string& path, bool loop = false) {
        m_device->playBackgroundMusic(path, loop);
    }
    void stopBackgroundMusic(bool releaseData = false) { m_device->stopBackgroundMusic(releaseData); }
    void pauseBackgroundMusic() { m_device->pauseBackgroundMusic(); }
    void resumeBackgroundMusic() { m_device->resumeBackgroundMusic(); }
    bool isBackgroundMusicPlaying() const { return m_device->isBackgroundMusicPlaying(); }
    void setBackgroundMusicVolume(float volume) { m_device->setBackgroundMusicVolume(volume); }
    float getBackgroundMusicVolume() const { return m_device->getBackgroundMusicVolume(); }
    void setEffectsVolume(float volume) { m_device->setEffectsVolume(volume); }
    float getEffectsVolume() const { return m_device->getEffectsVolume(); }
    unsigned int playEffect(const std::string& path, bool loop = false) {
        return m_device->playEffect(path, loop);
    }
    void stopEffect(unsigned int id) { m_device->stopEffect(id); }
    void stopAllEffects() { m_device->stopAllEffects(); }
    void pauseAllEffects() { m_device->pauseAllEffects(); }
    void resumeAllEffects() { m_device->resumeAllEffects(); }
    void preloadEffect(const std::string& path) { m_device->preloadEffect(path); }
    void unloadEffect(const std::string& path) { m_device->unloadEffect(path); }
    void end() { m_device->end(); }

private:
    AudioEngine();
    std::unique_ptr<AudioDevice> m_device;
};

}  // namespace engine
