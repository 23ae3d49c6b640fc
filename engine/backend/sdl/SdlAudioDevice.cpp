/*
 * Plays music and effects through SDL2_mixer from bytes read by FileUtils. Both are loaded on
 * first use and cached by path: music keeps its bytes and stream for as long as it lives, while
 * effects are decoded whole. Playing an effect hands out an id that maps to its mixer channel
 * until the channel is reused or the effect is stopped. end frees the cached sounds before it
 * closes the mixer, and nothing new loads after it.
 */
#include "engine/backend/sdl/SdlAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {
constexpr int kChannels = 16;
// Maps 0..1 to the mixer's 0..MIX_MAX_VOLUME (128): 0.5 gives 64, and 1.7 is clamped to 1 and
// gives 128.
int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }
}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(bool headless) {
    if (headless) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: cannot start: %s", SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudio(22050, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("audio: cannot open the mixer: %s", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<SdlAudioDevice> d(new SdlAudioDevice());
    d->m_open = true;
    return d;
}

SdlAudioDevice::~SdlAudioDevice() { end(); }

bool SdlAudioDevice::readSound(const std::string& path, std::vector<unsigned char>& out) const {
    FileUtils* fu = FileUtils::getInstance();
    if (path.empty()) return false;
    if (fu->getFileData(path, out) && !out.empty()) return true;
    // Only a dot after the last slash counts as an extension: "sfx.v2/hit" has none, so
    // "sfx.v2/hit.mp3" is tried next, then .ogg and .wav.
    if (path.find('.', path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/')) ==
        std::string::npos) {
        for (const char* ext : {".mp3", ".ogg", ".wav"})
            if (fu->getFileData(path + ext, out) && !out.empty()) return true;
    }
    log("audio: cannot read %s", path.c_str());
    return false;
}

SdlAudioDevice::Music* SdlAudioDevice::music(const std::string& path) {
    auto it = m_music.find(path);
    if (it != m_music.end()) return it->second.get();
    auto m = std::make_unique<Music>();
    if (!m_open || !readSound(path, m->bytes)) return nullptr;
    // The stream stays open while the music lives; closed by freeMusic.
    m->rw = SDL_RWFromConstMem(m->bytes.data(), static_cast<int>(m->bytes.size()));
    // The 0 leaves the stream ours to close. It reads straight from m->bytes, so these must not
    // change; moving the unique_ptr into the map leaves them in place.
    m->music = m->rw ? Mix_LoadMUS_RW(m->rw, 0) : nullptr;
    if (!m->music) {
        log("audio: cannot decode %s: %s", path.c_str(), Mix_GetError());
        if (m->rw) SDL_RWclose(m->rw);
        return nullptr;
    }
    Music* raw = m.get();
    m_music[path] = std::move(m);
    return raw;
}

// Effects are decoded into memory in full here, so the file bytes may go when this returns, unlike
// those of music().
Mix_Chunk* SdlAudioDevice::chunk(const std::string& path) {
    auto it = m_chunks.find(path);
    if (it != m_chunks.end()) return it->second;
    std::vector<unsigned char> bytes;
    if (!m_open || !readSound(path, bytes)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // Closed here: the mixer does not always close it when decoding fails.
    Mix_Chunk* c = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!c) {
        log("audio: cannot decode %s: %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    // setEffectsVolume reaches only chunks already cached, so a new one takes the current volume
    // here.
    Mix_VolumeChunk(c, mixVolume(m_effectsVolume));
    m_chunks[path] = c;
    return c;
}

void SdlAudioDevice::preloadBackgroundMusic(const std::string& path) { music(path); }

void SdlAudioDevice::playBackgroundMusic(const std::string& path, bool loop) {
    // Loaded before the halt, so a missing or undecodable file leaves the current music playing.
    Music* m = music(path);
    if (!m) return;
    Mix_HaltMusic();
    if (Mix_PlayMusic(m->music, loop ? -1 : 1) != 0) {
        log("audio: cannot play %s: %s", path.c_str(), Mix_GetError());
        return;
    }
    Mix_VolumeMusic(mixVolume(m_musicVolume));
    m_currentMusic = path;
    m_musicPlaying = true;
    m_musicPaused = false;
}

void SdlAudioDevice::stopBackgroundMusic(bool releaseData) {
    if (m_open) Mix_HaltMusic();
    m_musicPlaying = false;
    m_musicPaused = false;
    // Without releaseData the track stays cached and can be replayed without reading the file
    // again.
    if (releaseData && !m_currentMusic.empty()) {
        auto it = m_music.find(m_currentMusic);
        if (it != m_music.end()) {
            Mix_FreeMusic(it->second->music);
            if (it->second->rw) SDL_RWclose(it->second->rw);
            m_music.erase(it);
        }
    }
    m_currentMusic.clear();
}

void SdlAudioDevice::pauseBackgroundMusic() {
    if (!m_musicPlaying) return;
    if (m_open) Mix_PauseMusic();
    m_musicPaused = true;
}

void SdlAudioDevice::resumeBackgroundMusic() {
    if (!m_musicPlaying || !m_musicPaused) return;
    if (m_open) Mix_ResumeMusic();
    m_musicPaused = false;
}

bool SdlAudioDevice::isBackgroundMusicPlaying() const {
    // The flags do not notice a track that ends by itself, so the mixer is asked too; it still
    // counts paused music as playing, hence the check of m_musicPaused.
    return m_open && m_musicPlaying && !m_musicPaused && Mix_PlayingMusic();
}

void SdlAudioDevice::setBackgroundMusicVolume(float volume) {
    m_musicVolume = std::clamp(volume, 0.f, 1.f);
    if (m_open) Mix_VolumeMusic(mixVolume(m_musicVolume));
}

void SdlAudioDevice::setEffectsVolume(float volume) {
    m_effectsVolume = std::clamp(volume, 0.f, 1.f);
    for (auto& kv : m_chunks) Mix_VolumeChunk(kv.second, mixVolume(m_effectsVolume));
}

unsigned int SdlAudioDevice::playEffect(const std::string& path, bool loop) {
    Mix_Chunk* c = chunk(path);
    if (!c) return 0;
    // Channel -1 picks the first free one; a loop count of 0 plays once, -1 forever.
    const int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0) return 0;  // every channel busy
    const unsigned int id = m_nextEffect++;
    // 0 means failure to callers, so the counter skips it when it wraps.
    if (m_nextEffect == 0) m_nextEffect = 1;
    // A channel reused by a new effect no longer belongs to the old id.
    for (auto it = m_effectChannel.begin(); it != m_effectChannel.end();) {
        // If id 7 ended on channel 3 and id 12 now starts there, 7 is dropped, so stopEffect(7)
        // cannot silence 12.
        if (it->second == channel)
            it = m_effectChannel.erase(it);
        else
            ++it;
    }
    m_effectChannel[id] = channel;
    m_channelChunk[channel] = c;
    return id;
}

void SdlAudioDevice::stopEffect(unsigned int id) {
    auto it = m_effectChannel.find(id);
    if (it == m_effectChannel.end()) return;
    if (m_open) Mix_HaltChannel(it->second);
    m_effectChannel.erase(it);
}

void SdlAudioDevice::stopAllEffects() {
    if (m_open) Mix_HaltChannel(-1);
    m_effectChannel.clear();
}

void SdlAudioDevice::pauseAllEffects() {
    if (m_open) Mix_Pause(-1);
}

void SdlAudioDevice::resumeAllEffects() {
    if (m_open) Mix_Resume(-1);
}

void SdlAudioDevice::preloadEffect(const std::string& path) { chunk(path); }

void SdlAudioDevice::unloadEffect(const std::string& path) {
    auto it = m_chunks.find(path);
    if (it == m_chunks.end()) return;
    // Stop the channels still playing it before the data goes.
    for (auto& kv : m_channelChunk)
        if (kv.second == it->second && m_open) Mix_HaltChannel(kv.first);
    Mix_FreeChunk(it->second);
    m_chunks.erase(it);
}

void SdlAudioDevice::freeMusic() {
    for (auto& kv : m_music) {
        // The music reads from the stream, so it is freed before the stream closes.
        if (kv.second->music) Mix_FreeMusic(kv.second->music);
        if (kv.second->rw) SDL_RWclose(kv.second->rw);
    }
    m_music.clear();
}

void SdlAudioDevice::end() {
    // The destructor calls this as well, so a second call must do nothing.
    if (!m_open) return;
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    freeMusic();
    for (auto& kv : m_chunks) Mix_FreeChunk(kv.second);
    m_chunks.clear();
    m_effectChannel.clear();
    m_channelChunk.clear();
    m_musicPlaying = m_musicPaused = false;
    m_currentMusic.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // With nothing else of SDL running, let it free what it keeps (hints, driver lists).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    m_open = false;
}

}  // namespace engine
