// SDL_mixer, loaded when sound is first wanted: a run without an audio device (headless, tests,
// tools) never maps the mixer and its codec libraries, which are a good part of start-up.
#pragma once
#include <SDL_mixer.h>

namespace eng::backend {

struct Mixer {
    int (*Init)(int flags);
    int (*OpenAudio)(int frequency, Uint16 format, int channels, int chunksize);
    int (*AllocateChannels)(int numchans);
    Mix_Chunk* (*LoadWAV_RW)(SDL_RWops* src, int freesrc);
    void (*FreeChunk)(Mix_Chunk* chunk);
    int (*VolumeChunk)(Mix_Chunk* chunk, int volume);
    int (*PlayChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ticks);
    void (*CloseAudio)();

    /// The library's entry points; null (and a log line) when it cannot be loaded.
    static const Mixer* get();
};

} // namespace eng::backend
