/*
 * Fills one process-wide table of SDL_mixer calls and hands it out by pointer. With
 * SKYVOLT_LAZY_MIXER defined the calls are looked up by name in a shared library opened at run
 * time; otherwise they are the functions linked into the program. The work is done on the first
 * call of mixerLib, and its outcome, success or failure, is kept for later calls.
 */
#include "MixerLib.h"
#include <cstdlib>
#include <mutex>

#ifdef SKYVOLT_LAZY_MIXER
#include <dlfcn.h>
#endif

namespace eng {

namespace {

#ifdef SKYVOLT_LAZY_MIXER
template <typename F> bool bind(void* lib, const char* name, F& fn) {
    fn = reinterpret_cast<F>(dlsym(lib, name));
    return fn != nullptr;
}

bool load(MixerLib& m, std::string& why) {
    const char* name = std::getenv("SKYVOLT_LIBMIXER");
    // An empty variable counts as unset.
    if (!name || !*name) name = "libSDL2_mixer-2.0.so.0";
    // Lazy binding, as for libcurl: most of the codecs' symbols are never called. The library
    // stays loaded until the process ends.
    void* lib = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
    if (!lib) {
        const char* err = dlerror();
        why = std::string("cannot load SDL2_mixer: ") + (err ? err : "unknown");
        return false;
    }
    // The chain stops at the first missing name, leaving the later pointers unset; mixerLib then
    // withholds the whole table.
    bool ok = bind(lib, "Mix_Init", m.init) && bind(lib, "Mix_OpenAudio", m.openAudio) &&
              bind(lib, "Mix_CloseAudio", m.closeAudio) &&
              bind(lib, "Mix_AllocateChannels", m.allocateChannels) &&
              bind(lib, "Mix_LoadWAV", m.loadWav) && bind(lib, "Mix_FreeChunk", m.freeChunk) &&
              bind(lib, "Mix_VolumeChunk", m.volumeChunk) &&
              bind(lib, "Mix_PlayChannel", m.playChannel) && bind(lib, "Mix_Playing", m.playing);
    if (!ok) why = "SDL2_mixer lacks a needed call (too old?)";
    return ok;
}
#else
bool load(MixerLib& m, std::string&) {
    // Filled by position, so this order must follow the order of MixerLib's fields.
    m = MixerLib{Mix_Init,      Mix_OpenAudio,   Mix_CloseAudio,  Mix_AllocateChannels, Mix_LoadWAV,
                 Mix_FreeChunk, Mix_VolumeChunk, Mix_PlayChannel, Mix_Playing};
    return true;
}
#endif

} // namespace

const MixerLib* mixerLib(std::string* why) {
    static MixerLib lib{};
    static bool ok = false;
    static std::string reason;
    static std::once_flag once;
    // Callers that arrive during the first load wait here, so the results can be read below
    // without a lock.
    std::call_once(once, [] { ok = load(lib, reason); });
    if (!ok && why) *why = reason;
    return ok ? &lib : nullptr;
}

} // namespace eng
