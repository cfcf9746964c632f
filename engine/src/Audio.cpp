#include "eng/Audio.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include <SDL.h>
#include <SDL_mixer.h>
#include <cmath>

namespace eng {

Audio& Audio::getInstance() {
    static Audio a;
    return a;
}

bool Audio::open(bool withDevice) {
    if (open_) return true;
    // Without a device the dummy driver still lets the mixer decode every file.
    if (!withDevice) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: %s", SDL_GetError());
        return false;
    }
    Mix_Init(MIX_INIT_MP3);
    // Without a device the dummy driver's thread sleeps one buffer at a time and closing waits
    // for it: a small buffer keeps that wait to a few milliseconds.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, withDevice ? 1024 : 256) != 0) {
        log("audio: %s", Mix_GetError());
        return false;
    }
    Mix_AllocateChannels(16);
    open_ = true;
    return true;
}

void Audio::close() {
    for (auto& [k, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    chunks_.clear();
    if (open_) Mix_CloseAudio();
    open_ = false;
}

Mix_Chunk* Audio::load(const std::string& file) {
    auto it = chunks_.find(file);
    if (it != chunks_.end()) return it->second;
    if (!open_) return nullptr;
    std::string path = FileUtils::getInstance().fullPathForFilename(file);
    Mix_Chunk* c = path.empty() ? nullptr : Mix_LoadWAV(path.c_str());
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
    Mix_VolumeChunk(c, static_cast<int>(std::lround(MIX_MAX_VOLUME * volume_ * gain)));
    return Mix_PlayChannel(-1, c, loop ? -1 : 0);
}

void Audio::setEffectsVolume(float v) {
    volume_ = v < 0 ? 0 : (v > 1 ? 1 : v);
}

long Audio::decodedSamples(const std::string& fullPath) {
    Mix_Chunk* c = Mix_LoadWAV(fullPath.c_str());
    if (!c) return -1;
    long n = static_cast<long>(c->alen / 4); // 16-bit stereo frames
    Mix_FreeChunk(c);
    return n;
}

} // namespace eng
