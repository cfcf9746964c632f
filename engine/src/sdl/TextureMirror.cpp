#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Renderer.h"
#include "eng/Texture.h"
#include "sdl/SdlHandles.h"
#include <algorithm>

namespace eng {

namespace {

SDL_Renderer* sdlRenderer() {
    Renderer* renderer = Director::getInstance()->getRenderer();
    return renderer ? backend::sdl(renderer->handle()) : nullptr;
}

// A w x h texture to draw a copy into; null (and a log line) when the renderer cannot make it.
SDL_Texture* newCopy(int w, int h) {
    SDL_Renderer* r = sdlRenderer();
    if (!r || w <= 0 || h <= 0) return nullptr;
    SDL_Texture* twin =
        SDL_CreateTexture(r, backend::kPictureFormat, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!twin) log("texture: no copy: %s", SDL_GetError());
    return twin;
}

// Draws `from` whole over the copy, every pixel as it is (alpha included), flipped as asked and
// smoothed by from's own filtering when the sizes differ; only rows [y, y + rows) of the copy
// when rows > 0. The copy takes that filtering.
bool drawCopy(SDL_Texture* twin, SDL_Texture* from, int flip, int y = 0, int rows = 0) {
    SDL_Renderer* r = sdlRenderer();
    if (!r || !twin || !from) return false;
    SDL_Texture* was = SDL_GetRenderTarget(r);
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(from, &scale);
    bool made = SDL_SetRenderTarget(r, twin) == 0;
    if (made) {
        int w = 0, h = 0;
        SDL_QueryTexture(twin, nullptr, nullptr, &w, &h);
        const SDL_Rect band{0, y, w, rows};
        if (rows > 0) SDL_RenderSetClipRect(r, &band);
        SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(from, 255, 255, 255);
        SDL_SetTextureAlphaMod(from, 255);
        made = (flip ? SDL_RenderCopyEx(r, from, nullptr, nullptr, 0, nullptr,
                                        static_cast<SDL_RendererFlip>(flip))
                     : SDL_RenderCopy(r, from, nullptr, nullptr)) == 0;
        if (rows > 0) SDL_RenderSetClipRect(r, nullptr);
        SDL_SetRenderTarget(r, was);
    }
    if (!made) log("texture: no copy: %s", SDL_GetError());
    SDL_SetTextureScaleMode(twin, scale);
    return made;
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
    SDL_Texture* twin = newCopy(w_, h_);
    if (twin && !drawCopy(twin, from, flip)) SDL_DestroyTexture(twin), twin = nullptr;
    SDL_SetTextureScaleMode(from, scale);
    if (twin) SDL_SetTextureScaleMode(twin, scale);
    kept = backend::handle(twin);
    return kept;
}

TextureHandle* Texture::scaledCopy(int flip, float scale, int w, int h, long& budget) {
    if (!tex_ || flip < 0 || flip > 3 || !(scale > 0) || w <= 0 || h <= 0) return nullptr;
    if (scale != scaledBy_) dropScaled(), scaledBy_ = scale;
    Scaled* kept = nullptr;
    for (Scaled& s : scaled_)
        if (s.flip == flip && s.w == w && s.h == h) kept = &s;
    if (kept && kept->rows == h) return kept->copy;
    if (budget <= 0) return nullptr;
    if (!kept) {
        // A picture moving by fractions of a pixel is drawn a pixel wider or taller now and
        // then: a few sizes are kept, and a picture asked for at ever more sizes starts over.
        constexpr size_t kMostSizes = 8;
        if (scaled_.size() >= kMostSizes) dropScaled();
        SDL_Texture* made = newCopy(w, h);
        if (!made) return nullptr;
        scaled_.push_back({flip, w, h, 0, backend::handle(made)});
        kept = &scaled_.back();
    }
    // Mirrored first, then scaled: the copy is the mirrored twin's, pixel for pixel.
    TextureHandle* from = flip ? mirrored(flip) : tex_;
    // Bands meet with a seam a source pixel's fraction apart: small copies come whole.
    constexpr long kWholePixels = 512 * 512;
    const int rows =
        long(w) * h <= kWholePixels ? h : int(std::clamp(budget / w, 1L, long(h - kept->rows)));
    if (!from || !drawCopy(backend::sdl(kept->copy), backend::sdl(from), 0, kept->rows, rows)) {
        SDL_DestroyTexture(backend::sdl(kept->copy));
        scaled_.erase(scaled_.begin() + (kept - scaled_.data()));
        return nullptr;
    }
    kept->rows += rows;
    budget -= long(rows) * w;
    return kept->rows == h ? kept->copy : nullptr;
}

} // namespace eng
