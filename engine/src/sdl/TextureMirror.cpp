#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Renderer.h"
#include "eng/Texture.h"
#include "sdl/SdlHandles.h"

namespace eng {

namespace {

// A w x h target texture holding `from` drawn whole over it, every pixel as it is (alpha
// included), flipped as asked; smoothed by from's own filtering when the sizes differ. The
// copy keeps that filtering. Null (and a log line) when the renderer cannot make it.
SDL_Texture* copyOf(SDL_Texture* from, int w, int h, int flip) {
    Renderer* renderer = Director::getInstance()->getRenderer();
    SDL_Renderer* r = renderer ? backend::sdl(renderer->handle()) : nullptr;
    if (!r || !from || w <= 0 || h <= 0) return nullptr;
    SDL_Texture* twin =
        SDL_CreateTexture(r, backend::kPictureFormat, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!twin) {
        log("texture: no copy: %s", SDL_GetError());
        return nullptr;
    }
    SDL_Texture* was = SDL_GetRenderTarget(r);
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(from, &scale);
    bool made = SDL_SetRenderTarget(r, twin) == 0;
    if (made) {
        SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(from, 255, 255, 255);
        SDL_SetTextureAlphaMod(from, 255);
        made = (flip ? SDL_RenderCopyEx(r, from, nullptr, nullptr, 0, nullptr,
                                        static_cast<SDL_RendererFlip>(flip))
                     : SDL_RenderCopy(r, from, nullptr, nullptr)) == 0;
        SDL_SetRenderTarget(r, was);
    }
    if (!made) {
        log("texture: no copy: %s", SDL_GetError());
        SDL_DestroyTexture(twin);
        return nullptr;
    }
    SDL_SetTextureScaleMode(twin, scale);
    return twin;
}

} // namespace

void Texture::dropCopies() {
    for (TextureHandle*& m : mirrors_)
        if (m) SDL_DestroyTexture(backend::sdl(m)), m = nullptr;
    dropScaled();
}

size_t Texture::dropScaled() {
    size_t bytes = 0;
    for (const Scaled& s : scaled_) {
        bytes += size_t(s.w) * size_t(s.h) * 4;
        SDL_DestroyTexture(backend::sdl(s.copy));
    }
    scaled_.clear();
    return bytes;
}

TextureHandle* Texture::mirrored(int flip) {
    if (!tex_ || flip < 1 || flip > 3) return nullptr;
    TextureHandle*& kept = mirrors_[flip - 1];
    if (kept) return kept;
    SDL_Texture* from = backend::sdl(tex_);
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(from, &scale);
    SDL_SetTextureScaleMode(from, SDL_ScaleModeNearest); // pixel for pixel, never smoothed
    SDL_Texture* twin = copyOf(from, w_, h_, flip);
    SDL_SetTextureScaleMode(from, scale);
    if (twin) SDL_SetTextureScaleMode(twin, scale);
    kept = backend::handle(twin);
    return kept;
}

TextureHandle* Texture::scaledCopy(int flip, float scale, int w, int h) {
    if (!tex_ || flip < 0 || flip > 3 || !(scale > 0) || w <= 0 || h <= 0) return nullptr;
    if (scale != scaledBy_) dropScaled(), scaledBy_ = scale;
    for (const Scaled& s : scaled_)
        if (s.flip == flip && s.w == w && s.h == h) return s.copy;
    // A picture moving by fractions of a pixel is drawn a pixel wider or taller now and then:
    // a few sizes are kept, and a picture asked for at ever more sizes starts over.
    constexpr size_t kMostSizes = 8;
    if (scaled_.size() >= kMostSizes) dropScaled();
    // Mirrored first, then scaled: the copy is the mirrored twin's, pixel for pixel.
    TextureHandle* from = flip ? mirrored(flip) : tex_;
    if (!from) return nullptr;
    TextureHandle* made = backend::handle(copyOf(backend::sdl(from), w, h, 0));
    if (made) scaled_.push_back({flip, w, h, made});
    return made;
}

} // namespace eng
