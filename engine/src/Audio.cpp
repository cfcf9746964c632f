#include "eng/Audio.h"
#include "backend/Mixer.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include <SDL.h>
#include <cmath>

namespace eng {

namespace {

// Samples a mixing buffer holds. Without a device the dummy driver's thread sleeps one buffer at
// a time and closing waits for it: a small buffer keeps that wait to a few milliseconds.
constexpr int kDeviceBuffer = 1024, kDummyBuffer = 256;

bool openMixer(const backend::Mixer& mix, int buffer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: %s", SDL_GetError());
        return false;
    }
    mix.Init(MIX_INIT_MP3);
    if (mix.OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, buffer) != 0) {
        log("audio: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    mix.AllocateChannels(16);
    return true;
}

} // namespace

Audio& Audio::getInstance() {
    static Audio a;
    return a;
}

bool Audio::open(bool withDevice) {
    if (open_) return true;
    // Without a device the dummy driver stands in, so that every file still decodes (and a
    // broken one is logged) as it would on a phone; nothing is heard.
    if (!withDevice) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    const backend::Mixer* mix = backend::Mixer::get();
    if (!mix || !openMixer(*mix, withDevice ? kDeviceBuffer : kDummyBuffer)) return false;
    open_ = true;
    return true;
}

void Audio::close() {
    const backend::Mixer* mix = open_ ? backend::Mixer::get() : nullptr;
    for (auto& [k, c] : chunks_)
        if (c && mix) mix->FreeChunk(c);
    chunks_.clear();
    if (mix) {
        mix->CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    open_ = false;
}

Mix_Chunk* Audio::load(const std::string& file) {
    if (!open_) return nullptr;
    auto it = chunks_.find(file);
    if (it != chunks_.end()) return it->second;
    std::string path = FileUtils::getInstance().fullPathForFilename(file);
    SDL_RWops* rw = path.empty() ? nullptr : SDL_RWFromFile(path.c_str(), "rb");
    Mix_Chunk* c = rw ? backend::Mixer::get()->LoadWAV_RW(rw, 1) : nullptr;
    if (!c) log("audio: cannot load %s", file.c_str());
    chunks_[file] = c;
    return c;
}

bool Audio::preloadEffect(const std::string& file) {
    return load(file) != nullptr;
}

int Audio::playEffect(const std::string& file, bool loop, float, float, float gain) {
    if (observer_) observer_(file);
    Mix_Chunk* c = load(file);
    if (!c) return -1;
    const backend::Mixer* mix = backend::Mixer::get();
    mix->VolumeChunk(c, static_cast<int>(std::lround(MIX_MAX_VOLUME * volume_ * gain)));
    return mix->PlayChannelTimed(-1, c, loop ? -1 : 0, -1);
}

void Audio::setEffectsVolume(float v) {
    volume_ = v < 0 ? 0 : (v > 1 ? 1 : v);
}

long Audio::decodedSamples(const std::string& fullPath) {
    const backend::Mixer* mix = backend::Mixer::get();
    if (!mix) return -1;
    // Decoding needs an opened mixer; without a device the dummy driver stands in for one.
    Audio& a = getInstance();
    bool own = !a.open_;
    if (own) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        if (!openMixer(*mix, kDummyBuffer)) return -1;
    }
    SDL_RWops* rw = SDL_RWFromFile(fullPath.c_str(), "rb");
    Mix_Chunk* c = rw ? mix->LoadWAV_RW(rw, 1) : nullptr;
    long n = c ? static_cast<long>(c->alen / 4) : -1; // 16-bit stereo frames
    if (c) mix->FreeChunk(c);
    if (own) {
        mix->CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return n;
}

} // namespace eng
