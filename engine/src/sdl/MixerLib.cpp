/*
 * Fills one table of mixer function pointers on the first request and hands out its address from
 * then on. The table comes either from a library opened at run time or from the functions linked
 * in, as the build chooses. A failed load is kept too: later calls get null and the same reason
 * without another try.
 */
#include "sdl/MixerLib.h"
#include <mutex>

#ifdef SKYVOLT_LAZY_MIXER
#include "core/SharedLibrary.h"
#endif

namespace eng {

namespace {

#ifdef SKYVOLT_LAZY_MIXER
bool load(MixerLib& m, std::string& why) {
    // Most of the codecs' symbols are never called, so lazy binding saves resolving them.
    void* lib =
        shared_library::open("SKYVOLT_LIBMIXER", "libSDL2_mixer-2.0.so.0", "SDL2_mixer", why);
    if (!lib) return false;
    using shared_library::bind;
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
    // Filled by position, so the order must match the struct's fields; init, allocateChannels and
    // playing share a signature, and a swap among them would still compile.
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
    std::call_once(once, [] { ok = load(lib, reason); });
    if (!ok && why) *why = reason;
    return ok ? &lib : nullptr;
}

} // namespace eng
