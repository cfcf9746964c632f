/*
 * Fills one table of SDL_mixer entry points on the first call to get() and hands out that same
 * table afterwards. With SKYVOLT_MIXER_LIBRARY defined, the pointers come from a library opened at
 * run time; otherwise they are the linked functions themselves.
 */
#include "backend/Mixer.h"
#include "eng/Log.h"
#include <SDL_loadso.h>

namespace eng::backend {

#ifdef SKYVOLT_MIXER_LIBRARY

namespace {

template <class Fn> bool bind(void* lib, const char* name, Fn& out) {
    out = reinterpret_cast<Fn>(SDL_LoadFunction(lib, name));
    return out != nullptr;
}

Mixer load() {
    Mixer m{};
    void* lib = SDL_LoadObject(SKYVOLT_MIXER_LIBRARY);
    if (!lib) {
        log("audio: cannot load %s: %s", SKYVOLT_MIXER_LIBRARY, SDL_GetError());
        return m;
    }
    // The chain stops at the first name that fails, so the error logged below is about that name.
    bool ok = bind(lib, "Mix_Init", m.Init) && bind(lib, "Mix_OpenAudio", m.OpenAudio) &&
              bind(lib, "Mix_AllocateChannels", m.AllocateChannels) &&
              bind(lib, "Mix_LoadWAV_RW", m.LoadWAV_RW) &&
              bind(lib, "Mix_FreeChunk", m.FreeChunk) &&
              bind(lib, "Mix_VolumeChunk", m.VolumeChunk) &&
              bind(lib, "Mix_PlayChannelTimed", m.PlayChannelTimed) &&
              bind(lib, "Mix_CloseAudio", m.CloseAudio);
    if (!ok) {
        log("audio: %s lacks an entry point: %s", SKYVOLT_MIXER_LIBRARY, SDL_GetError());
        SDL_UnloadObject(lib);
        // Pointers already bound lead into the library just unloaded, so an empty table goes back
        // instead.
        return Mixer{};
    }
    return m; // kept loaded for the rest of the process
}

} // namespace

const Mixer* Mixer::get() {
    static const Mixer m = load();
    // A null Init marks a failed load; the static keeps that result, so loading is not tried
    // again.
    return m.Init ? &m : nullptr;
}

#else

// Platforms that link the mixer in (phone, web).
const Mixer* Mixer::get() {
    static const Mixer m{Mix_Init,      Mix_OpenAudio,   Mix_AllocateChannels, Mix_LoadWAV_RW,
                         Mix_FreeChunk, Mix_VolumeChunk, Mix_PlayChannelTimed, Mix_CloseAudio};
    return &m;
}

#endif

} // namespace eng::backend
