#pragma once
#include <SDL_mixer.h>
#include <string>

namespace eng {

// The SDL2_mixer calls the sound loader makes. On the desktop the mixer and its codec libraries
// are loaded on the loader's thread, so that start-up does not link them before the first frame.
struct MixerLib {
    int (*init)(int);
    int (*openAudio)(int, Uint16, int, int);
    void (*closeAudio)();
    int (*allocateChannels)(int);
    Mix_Chunk* (*loadWav)(const char*);
    void (*freeChunk)(Mix_Chunk*);
    int (*volumeChunk)(Mix_Chunk*, int);
    int (*playChannel)(int, Mix_Chunk*, int);
    int (*playing)(int);
};

// The loaded library, or null with the reason in `why` when it cannot be had. Loads at most
// once, from any thread; logs nothing (the log belongs to the main loop). SKYVOLT_LIBMIXER names
// another file to load (tests).
const MixerLib* mixerLib(std::string* why = nullptr);

} // namespace eng
