#include "sdl/SoundLoader.h"
#include <SDL.h>
#include <vector>

namespace eng {

// Loads the library and opens the mixer on first use. Without a device the mixer is closed
// again whenever the queue runs dry, so exit has nothing to close.
bool Audio::Impl::ensureMixer(uint64_t queuedTurn) {
    if (mixerOpen) return true;
    if (mixerFailed) return false;
    std::string why;
    const MixerLib* lib = mixerLib(&why);
    auto fail = [&](std::string line) {
        mixerFailed = true;
        std::lock_guard<std::mutex> lk(mu);
        notes.emplace_back(queuedTurn, std::move(line));
        noted = true;
        return false;
    };
    if (!lib) return fail("audio: " + why);
    static std::once_flag codecs;
    std::call_once(codecs, [lib] { lib->init(MIX_INIT_MP3); });
    // Without a device the dummy driver's thread sleeps one buffer at a time and closing waits
    // for it: a small buffer keeps that wait to a couple of milliseconds.
    if (lib->openAudio(44100, MIX_DEFAULT_FORMAT, 2, withDevice ? 1024 : 128) != 0)
        return fail(std::string("audio: ") + SDL_GetError());
    lib->allocateChannels(16);
    mixerOpen = true;
    std::lock_guard<std::mutex> lk(mu);
    mix = lib;
    return true;
}

void Audio::Impl::closeMixer() {
    std::vector<Mix_Chunk*> chunks;
    {
        std::lock_guard<std::mutex> lk(mu);
        for (auto& [name, s] : sounds)
            if (s.chunk) chunks.push_back(s.chunk), s.chunk = nullptr;
    }
    if (!mixerOpen) return;
    // Halts every channel first, so no chunk is freed while it plays.
    mix->closeAudio();
    for (Mix_Chunk* c : chunks) mix->freeChunk(c);
    mixerOpen = false;
}

void Audio::Impl::run(SoundJob& job) {
    if (!ensureMixer(job.turn)) {
        if (job.measured) *job.samples = -1;
        return;
    }
    if (job.measured) {
        Mix_Chunk* c = mix->loadWav(job.fullPath.c_str());
        *job.samples = c ? static_cast<long>(c->alen / 4) : -1; // 16-bit stereo frames
        if (c) mix->freeChunk(c);
        return;
    }
    Mix_Chunk* c = job.fullPath.empty() ? nullptr : mix->loadWav(job.fullPath.c_str());
    SoundFile play;
    {
        std::lock_guard<std::mutex> lk(mu);
        SoundFile& s = sounds[job.file];
        s.decoded = true;
        if (!c) {
            notes.emplace_back(job.turn, "audio: cannot load " + job.file);
            noted = true;
        }
        // Headless: the file decodes, which is all there is to know; nothing is ever heard.
        if (c && withDevice) s.chunk = c;
        play = s;
        s.playWhenReady = false;
    }
    if (c && !withDevice) mix->freeChunk(c);
    if (play.chunk && play.playWhenReady) {
        mix->volumeChunk(play.chunk, play.playVolume);
        mix->playChannel(-1, play.chunk, play.playLoop ? -1 : 0);
    }
}

} // namespace eng
