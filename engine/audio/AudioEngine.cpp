/*
 * Implements the silent default device and the engine's handling of whichever device is plugged
 * in. Each operation on the silent device appends an entry to one call list, and the music and
 * volume operations also update the few fields that the getters answer from. The engine owns
 * exactly one device and never holds null, so its forwarding methods call through without a check.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>

namespace engine {

// The list grows with every call until clearCalls empties it.
void NullAudioDevice::record(const char* op, const std::string& path, bool loop, float value,
                             unsigned int id) {
    AudioCall c;
    c.op = op;
    c.path = path;
    c.loop = loop;
    c.value = value;
    c.id = id;
    m_calls.push_back(std::move(c));
}

void NullAudioDevice::preloadBackgroundMusic(const std::string& path) {
    record("preloadBackgroundMusic", path);
}

void NullAudioDevice::playBackgroundMusic(const std::string& path, bool loop) {
    record("playBackgroundMusic", path, loop);
    m_music = path;
    m_musicPlaying = true;
    m_musicPaused = false;
}

// The release flag travels in the value field as 1 or 0. The music path stays, so currentMusic
// still names the last track after a stop.
void NullAudioDevice::stopBackgroundMusic(bool releaseData) {
    record("stopBackgroundMusic", std::string(), false, releaseData ? 1.f : 0.f);
    m_musicPlaying = false;
    m_musicPaused = false;
}

// Pausing with no music playing is recorded but leaves the state alone.
void NullAudioDevice::pauseBackgroundMusic() {
    record("pauseBackgroundMusic");
    if (m_musicPlaying) m_musicPaused = true;
}

void NullAudioDevice::resumeBackgroundMusic() {
    record("resumeBackgroundMusic");
    m_musicPaused = false;
}

void NullAudioDevice::setBackgroundMusicVolume(float volume) {
    // Clamped before recording, so a request for 1.5 is logged and read back as 1.
    m_musicVolume = std::min(1.f, std::max(0.f, volume));
    record("setBackgroundMusicVolume", std::string(), false, m_musicVolume);
}

void NullAudioDevice::setEffectsVolume(float volume) {
    m_effectsVolume = std::min(1.f, std::max(0.f, volume));
    record("setEffectsVolume", std::string(), false, m_effectsVolume);
}

unsigned int NullAudioDevice::playEffect(const std::string& path, bool loop) {
    // Ids count up from 1, as 0 means that nothing plays.
    unsigned int id = m_nextEffect++;
    record("playEffect", path, loop, 0, id);
    return id;
}

void NullAudioDevice::stopEffect(unsigned int id) { record("stopEffect", std::string(), false, 0, id); }
void NullAudioDevice::stopAllEffects() { record("stopAllEffects"); }
void NullAudioDevice::pauseAllEffects() { record("pauseAllEffects"); }
void NullAudioDevice::resumeAllEffects() { record("resumeAllEffects"); }
void NullAudioDevice::preloadEffect(const std::string& path) { record("preloadEffect", path); }
void NullAudioDevice::unloadEffect(const std::string& path) { record("unloadEffect", path); }

void NullAudioDevice::end() {
    record("end");
    m_musicPlaying = false;
    m_musicPaused = false;
}

AudioEngine::AudioEngine() : m_device(std::make_unique<NullAudioDevice>()) {}

AudioEngine* AudioEngine::getInstance() {
    // Never deleted, so no device teardown runs from static destruction at exit.
    static AudioEngine* engine = new AudioEngine();
    return engine;
}

// Pointers from getDevice or getNullDevice dangle after this, and volumes set on the old device
// are not carried over.
void AudioEngine::setDevice(std::unique_ptr<AudioDevice> device) {
    if (m_device) m_device->end();
    m_device = device ? std::move(device) : std::make_unique<NullAudioDevice>();
}

}  // namespace engine
