/*
 * Opens an SDL window with a renderer on it, then reports the renderer's pixel size and presents
 * its frames for the engine. A failed setup is logged and leaves the renderer null, which the
 * later calls test before they touch SDL.
 */
#include "web/WebTarget.h"
#include "eng/Log.h"
#include <SDL.h>

namespace eng::backend {

WebTarget::WebTarget(int w, int h) {
    // Not resizable: the page letterboxes the canvas itself and keeps its pixel size.
    window_ = SDL_CreateWindow("skyvolt", 0, 0, w, h, 0);
    if (!window_) {
        log("canvas: %s", SDL_GetError());
        return;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) log("renderer: %s", SDL_GetError());
}

WebTarget::~WebTarget() {
    // The renderer goes before the window it was created on; either can be null after a failed
    // setup.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

Size WebTarget::pixelSize() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return Size(static_cast<float>(w), static_cast<float>(h));
}

void WebTarget::present() {
    if (renderer_) SDL_RenderPresent(renderer_);
}

} // namespace eng::backend
