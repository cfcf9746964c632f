/*
 * Gives access to SDL2_image, opened at run time or linked in, and loads picture files through it.
 * The table of calls is filled once under a once_flag, and its result and failure reason stay for
 * the life of the process. Where the asset PNG decoder is built in, a file is offered to it first,
 * so SDL2_image is needed only for what it declines.
 */
#include "sdl/ImageLib.h"
#include "eng/Image.h"
#include "sdl/AssetFiles.h"
#include <mutex>

#ifdef SKYVOLT_LAZY_IMAGE
#include "core/SharedLibrary.h"
#endif
#ifdef SKYVOLT_ASSET_PNG
#include "sdl/AssetPng.h"
#include <vector>
#endif

namespace eng {

namespace {

using InitFn = int (*)(int);

#ifdef SKYVOLT_LAZY_IMAGE
bool load(ImageLib& m, InitFn& init, std::string& why) {
    void* lib =
        shared_library::open("SKYVOLT_LIBIMAGE", "libSDL2_image-2.0.so.0", "SDL2_image", why);
    if (!lib) return false;
    using shared_library::bind;
    bool ok = bind(lib, "IMG_Init", init) && bind(lib, "IMG_Load", m.load) &&
              bind(lib, "IMG_Load_RW", m.loadRw) && bind(lib, "IMG_SavePNG", m.savePng);
    if (!ok) why = "SDL2_image lacks a needed call (too old?)";
    return ok;
}
#else
bool load(ImageLib& m, InitFn& init, std::string&) {
    init = IMG_Init;
    m = ImageLib{IMG_Load, IMG_Load_RW, IMG_SavePNG};
    return true;
}
#endif

} // namespace

const ImageLib* imageLib(std::string* why) {
    static ImageLib lib{};
    static bool ok = false;
    static std::string reason;
    static std::once_flag once;
    std::call_once(once, [] {
        // call_once makes other threads wait here until the table is complete, so none sees it
        // half filled.
        InitFn init = nullptr;
        ok = load(lib, init, reason);
        if (ok) init(IMG_INIT_PNG | IMG_INIT_JPG);
    });
    if (ok) return &lib;
    // Set on each failing call, not just the first, because SDL keeps its error text per thread.
    SDL_SetError("%s", reason.c_str());
    if (why) *why = reason;
    return nullptr;
}

namespace backend {

SDL_Surface* loadPictureFile(const std::string& path, PixelBuffer& pixels) {
#ifdef SKYVOLT_ASSET_PNG
    std::vector<unsigned char> bytes = assets::readAll(path, Image::kMaxFileBytes);
    bool opaque = false;
    if (SDL_Surface* s =
            decodeAssetPng(bytes.data(), bytes.size(), Image::kMaxSide, pixels, opaque))
        return s;
#else
    (void)pixels;
#endif
    const ImageLib* img = imageLib();
    if (!img) return nullptr;
    SDL_RWops* rw = assets::open(path);
    if (!rw) {
        SDL_SetError("cannot open %s", path.c_str());
        return nullptr;
    }
    // The 1 hands the stream to the loader, which closes it even when decoding fails.
    return img->loadRw(rw, 1);
}

} // namespace backend

} // namespace eng
