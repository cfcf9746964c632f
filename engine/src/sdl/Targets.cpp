/*
 * Saves a target's picture as PNG and implements the target that draws in memory. Its software
 * renderer writes straight into surface_, so the surface is made first, freed last and kept when
 * the renderer is replaced.
 */
#include "sdl/Targets.h"
#include "eng/Log.h"
#include "sdl/ImageLib.h"
#include <SDL.h>

namespace eng::backend {

bool Target::savePng(const std::string& path) const {
    SDL_Renderer* r = renderer();
    if (!r) return false;
    Size s = pixelSize();
    int w = static_cast<int>(s.width), h = static_cast<int>(s.height);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!shot) return false;
    const ImageLib* img = imageLib();
    // Stops at the first step that fails; the surface is freed on either outcome.
    bool ok =
        img &&
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0 &&
        img->savePng(shot, path.c_str()) == 0;
    if (!ok) log("screenshot %s: %s", path.c_str(), SDL_GetError());
    SDL_FreeSurface(shot);
    return ok;
}

// A failure leaves renderer_ null, which ok() reports.
OffscreenTarget::OffscreenTarget(Size frame) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(frame.width),
                                              static_cast<int>(frame.height), 32,
                                              SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        log("offscreen target: %s", SDL_GetError());
        return;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) log("offscreen renderer: %s", SDL_GetError());
}

bool OffscreenTarget::recreateRenderer() {
    // Cleared at once, so that an early return leaves no pointer to the destroyed renderer.
    if (renderer_) SDL_DestroyRenderer(renderer_), renderer_ = nullptr;
    if (!surface_) return false;
    // What a lost device leaves behind is undefined: the next frame must not build on it.
    SDL_FillRect(surface_, nullptr, 0);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) log("offscreen renderer: %s", SDL_GetError());
    return renderer_ != nullptr;
}

// The renderer goes first because it draws into the surface.
OffscreenTarget::~OffscreenTarget() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

// Without a surface the size is a default Size.
Size OffscreenTarget::pixelSize() const {
    return surface_ ? Size(static_cast<float>(surface_->w), static_cast<float>(surface_->h))
                    : Size();
}

} // namespace eng::backend
