#include "eng/Image.h"
#include <SDL.h>
#include <SDL_image.h>

namespace eng {

Image::~Image() {
    if (surface_) SDL_FreeSurface(surface_);
}

bool Image::initWithImageData(const unsigned char* data, size_t len) {
    if (surface_) SDL_FreeSurface(surface_), surface_ = nullptr;
    if (!data || len == 0 || len > static_cast<size_t>(INT32_MAX)) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(len));
    if (!rw) return false;
    SDL_Surface* s = IMG_Load_RW(rw, 1);
    if (!s) return false;
    if (s->w <= 0 || s->h <= 0) {
        SDL_FreeSurface(s);
        return false;
    }
    surface_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(s);
    return surface_ != nullptr;
}

bool Image::initWithImageFile(const std::string& fullPath) {
    if (surface_) SDL_FreeSurface(surface_), surface_ = nullptr;
    SDL_Surface* s = IMG_Load(fullPath.c_str());
    if (!s) return false;
    surface_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(s);
    return surface_ != nullptr;
}

int Image::getWidth() const {
    return surface_ ? surface_->w : 0;
}
int Image::getHeight() const {
    return surface_ ? surface_->h : 0;
}

} // namespace eng
