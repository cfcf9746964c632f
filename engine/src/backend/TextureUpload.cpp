#include "backend/TextureUpload.h"
#include "backend/SdlHandles.h"
#include "eng/Image.h"

#include <cstdio>
#include <memory>
#include <spng.h>

namespace eng::backend {

namespace {

bool isSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// RGBA bytes to the pictures' ARGB words where they lie; true when every pixel is opaque.
bool toPictureFormat(unsigned char* pixels, int w, int h, int pitch) {
    Uint32 alpha = 0xff;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(pixels + size_t(y) * size_t(pitch));
        for (int x = 0; x < w; ++x) {
            const auto* b = reinterpret_cast<const unsigned char*>(row + x);
            alpha &= b[3];
            row[x] = (Uint32(b[3]) << 24) | (Uint32(b[0]) << 16) | (Uint32(b[1]) << 8) | b[2];
        }
    }
    return alpha == 0xff;
}

} // namespace

SDL_Texture* decodePngIntoTexture(SDL_Renderer* renderer, const std::string& path, bool& opaque) {
    // A software texture of the pictures' own format is a plain surface that a lock hands out
    // as it is: the decoder can write into it.
    if (!renderer || !isSoftware(renderer)) return nullptr;
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return nullptr;
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
    if (!ctx || spng_set_image_limits(ctx.get(), Image::kMaxSide, Image::kMaxSide) ||
        spng_set_png_file(ctx.get(), file.get()))
        return nullptr;
    spng_ihdr ihdr{};
    // Other kinds (palettes, 16 bits, grey) keep the usual decoder's conversions.
    if (spng_get_ihdr(ctx.get(), &ihdr) || ihdr.bit_depth != 8 ||
        ihdr.color_type != SPNG_COLOR_TYPE_TRUECOLOR_ALPHA)
        return nullptr;
    const int w = static_cast<int>(ihdr.width), h = static_cast<int>(ihdr.height);
    SDL_Texture* tex =
        SDL_CreateTexture(renderer, kPictureFormat, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!tex) return nullptr;
    void* pixels = nullptr;
    int pitch = 0;
    bool ok = SDL_LockTexture(tex, nullptr, &pixels, &pitch) == 0;
    if (ok && pitch != w * 4) { // the decoder writes whole rows back to back
        SDL_UnlockTexture(tex);
        ok = false;
    }
    if (ok) {
        const size_t bytes = size_t(w) * size_t(h) * 4;
        ok = spng_decode_image(ctx.get(), pixels, bytes, SPNG_FMT_RGBA8, 0) == 0;
        if (ok) opaque = toPictureFormat(static_cast<unsigned char*>(pixels), w, h, pitch);
        SDL_UnlockTexture(tex);
    }
    if (!ok) {
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    return tex;
}

} // namespace eng::backend
