#include "sdl/TextureUpload.h"
#include "sdl/AssetFiles.h"
#include "sdl/SdlHandles.h"
#include "eng/Image.h"
#ifdef SKYVOLT_ASSET_PNG
#include "sdl/AssetPng.h"
#endif

#include <memory>
#include <spng.h>
#include <vector>

namespace eng::backend {

namespace {

bool isSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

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

// A software texture of the pictures' own format, locked, its rows back to back: a plain surface
// that a decoder can write into. Null when it cannot be had so.
SDL_Texture* lockedTexture(SDL_Renderer* renderer, int w, int rows, unsigned char*& pixels) {
    SDL_Texture* tex =
        SDL_CreateTexture(renderer, kPictureFormat, SDL_TEXTUREACCESS_STREAMING, w, rows);
    if (!tex) return nullptr;
    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(tex, nullptr, &locked, &pitch) != 0) {
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    if (pitch != w * 4) { // the decoders write whole rows back to back
        SDL_UnlockTexture(tex);
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    pixels = static_cast<unsigned char*>(locked);
    return tex;
}

} // namespace

SDL_Texture* decodePngIntoTexture(SDL_Renderer* renderer, const std::string& path, bool& opaque) {
    // A software texture of the pictures' own format is a plain surface that a lock hands out
    // as it is: the decoder can write into it.
    if (!renderer || !isSoftware(renderer)) return nullptr;
    const std::vector<unsigned char> file = assets::readAll(path, Image::kMaxFileBytes);
    if (file.empty()) return nullptr;
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
    if (!ctx || spng_set_image_limits(ctx.get(), Image::kMaxSide, Image::kMaxSide) ||
        spng_set_png_buffer(ctx.get(), file.data(), file.size()))
        return nullptr;
    spng_ihdr ihdr{};
    // Other kinds (palettes, 16 bits, grey) keep the usual decoder's conversions.
    if (spng_get_ihdr(ctx.get(), &ihdr) || ihdr.bit_depth != 8 ||
        ihdr.color_type != SPNG_COLOR_TYPE_TRUECOLOR_ALPHA)
        return nullptr;
    const int w = static_cast<int>(ihdr.width), h = static_cast<int>(ihdr.height);
    unsigned char* pixels = nullptr;
    SDL_Texture* tex = lockedTexture(renderer, w, h, pixels);
    if (!tex) return nullptr;
    const size_t bytes = size_t(w) * size_t(h) * 4;
    bool ok = spng_decode_image(ctx.get(), pixels, bytes, SPNG_FMT_RGBA8, 0) == 0;
    if (ok) opaque = toPictureFormat(pixels, w, h, w * 4);
    SDL_UnlockTexture(tex);
    if (!ok) {
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    return tex;
}

bool fillableSize(const unsigned char* head, size_t n, int& w, int& h) {
#ifdef SKYVOLT_ASSET_PNG
    unsigned pw = 0, ph = 0;
    if (!peekAssetPng(head, n, Image::kMaxSide, pw, ph)) return false;
    w = static_cast<int>(pw), h = static_cast<int>(ph);
    return true;
#else
    (void)head, (void)n, (void)w, (void)h;
    return false;
#endif
}

bool makeTextureToFill(SDL_Renderer* renderer, int w, int h, TextureToFill& out) {
#ifdef SKYVOLT_ASSET_PNG
    if (!renderer || w <= 0 || h <= 0 || !isSoftware(renderer)) return false;
    const int rows = h + assetPngSpareRows(unsigned(w), unsigned(h));
    unsigned char* pixels = nullptr;
    SDL_Texture* tex = lockedTexture(renderer, w, rows, pixels);
    if (!tex) return false;
    out.texture = tex;
    out.pixels = pixels;
    out.bytes = size_t(w) * 4 * size_t(rows);
    out.w = w, out.h = h;
    return true;
#else
    (void)renderer, (void)w, (void)h, (void)out;
    return false;
#endif
}

bool fillTexture(const std::string& path, const TextureToFill& target, bool& opaque) {
#ifdef SKYVOLT_ASSET_PNG
    if (!target.pixels) return false;
    std::vector<unsigned char> bytes = assets::readAll(path, Image::kMaxFileBytes);
    return decodeAssetPngInto(bytes.data(), bytes.size(), unsigned(target.w), unsigned(target.h),
                              target.pixels, target.bytes, opaque);
#else
    (void)path, (void)target, (void)opaque;
    return false;
#endif
}

SDL_Texture* finishTexture(TextureToFill& target) {
    SDL_Texture* tex = target.texture;
    if (tex) SDL_UnlockTexture(tex);
    target = TextureToFill{};
    return tex;
}

void dropTexture(TextureToFill& target) {
    if (SDL_Texture* tex = finishTexture(target)) SDL_DestroyTexture(tex);
}

} // namespace eng::backend
