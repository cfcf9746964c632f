#include "core/Platform.h"
#include "eng/Log.h"
#include "sdl/ImageLib.h"
#include "sdl/Targets.h"
#include <SDL.h>
#include <algorithm>

namespace eng::backend {

WindowTarget::WindowTarget(const std::string& title, int w, int h) {
    // A phone's window is the whole screen; a desktop's is the player's to size.
    const Uint32 flags =
        (platform::windowFillsScreen() ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_RESIZABLE) |
        SDL_WINDOW_ALLOW_HIGHDPI;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               flags);
    if (!window_) {
        log("window: %s", SDL_GetError());
        return;
    }
    createRenderer();
}

bool WindowTarget::recreateRenderer() {
    if (renderer_) SDL_DestroyRenderer(renderer_), renderer_ = nullptr;
    glFinish_ = nullptr;
    if (!window_) return false;
    createRenderer();
    return renderer_ != nullptr;
}

void WindowTarget::createRenderer() {
    // No vsync: the loop paces frames itself so a 144 Hz display does not speed the game up.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        log("renderer: %s", SDL_GetError());
        return;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        log("renderer: %s", info.name);
        const std::string name = info.name;
        if (name == "opengl" || name == "opengles2")
            glFinish_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    }
}

bool WindowTarget::setIcon(const std::string& path) {
    if (!window_) return false;
    PixelBuffer pixels; // what `picture` shows: it goes after the picture
    SDL_Surface* picture = loadPictureFile(path, pixels);
    if (!picture) {
        log("window icon %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    // Window managers stretch a tall picture to a square: give it one with margins instead.
    const int side = std::max(picture->w, picture->h);
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
    if (icon) {
        SDL_FillRect(icon, nullptr, SDL_MapRGBA(icon->format, 0, 0, 0, 0));
        SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
        SDL_Rect at{(side - picture->w) / 2, (side - picture->h) / 2, picture->w, picture->h};
        SDL_BlitSurface(picture, nullptr, icon, &at);
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }
    SDL_FreeSurface(picture);
    return icon != nullptr;
}

WindowTarget::~WindowTarget() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

Size WindowTarget::pixelSize() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return Size(static_cast<float>(w), static_cast<float>(h));
}

void WindowTarget::finishDrawing() {
    if (!renderer_) return;
    SDL_RenderFlush(renderer_);
    // Only on the renderer's own context (the one current after the flush).
    if (glFinish_ && SDL_GL_GetCurrentWindow() == window_) glFinish_();
}

void WindowTarget::present() {
    if (renderer_) SDL_RenderPresent(renderer_);
}

} // namespace eng::backend
