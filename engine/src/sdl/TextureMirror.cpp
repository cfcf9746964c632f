#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Renderer.h"
#include "eng/Texture.h"
#include "sdl/SdlHandles.h"

namespace eng {

void Texture::dropMirrors() {
    for (TextureHandle*& m : mirrors_)
        if (m) SDL_DestroyTexture(backend::sdl(m)), m = nullptr;
}

TextureHandle* Texture::mirrored(int flip) {
    if (!tex_ || flip < 1 || flip > 3) return nullptr;
    TextureHandle*& kept = mirrors_[flip - 1];
    if (kept) return kept;
    Renderer* renderer = Director::getInstance()->getRenderer();
    SDL_Renderer* r = renderer ? backend::sdl(renderer->handle()) : nullptr;
    if (!r) return nullptr;
    SDL_Texture* twin =
        SDL_CreateTexture(r, backend::kPictureFormat, SDL_TEXTUREACCESS_TARGET, w_, h_);
    if (!twin) return nullptr;
    SDL_Texture* from = backend::sdl(tex_);
    SDL_Texture* was = SDL_GetRenderTarget(r);
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(from, &scale);
    bool made = SDL_SetRenderTarget(r, twin) == 0;
    if (made) {
        // Every pixel as it is, alpha included.
        SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(from, 255, 255, 255);
        SDL_SetTextureAlphaMod(from, 255);
        SDL_SetTextureScaleMode(from, SDL_ScaleModeNearest); // pixel for pixel, never smoothed
        made = SDL_RenderCopyEx(r, from, nullptr, nullptr, 0, nullptr,
                                static_cast<SDL_RendererFlip>(flip)) == 0;
        SDL_SetTextureScaleMode(from, scale);
        SDL_SetRenderTarget(r, was);
    }
    if (!made) {
        log("texture: no mirrored copy: %s", SDL_GetError());
        SDL_DestroyTexture(twin);
        return nullptr;
    }
    SDL_SetTextureScaleMode(twin, scale);
    kept = backend::handle(twin);
    return kept;
}

} // namespace eng
