// The engine's opaque handles are SDL's objects; only the engine's sources convert them.
#pragma once
#include "eng/Handles.h"
#include <SDL.h>

namespace eng::backend {

inline SDL_Renderer* sdl(RenderHandle* h) {
    return reinterpret_cast<SDL_Renderer*>(h);
}
inline SDL_Texture* sdl(TextureHandle* h) {
    return reinterpret_cast<SDL_Texture*>(h);
}
inline SDL_Surface* sdl(PixelsHandle* h) {
    return reinterpret_cast<SDL_Surface*>(h);
}
inline RenderHandle* handle(SDL_Renderer* r) {
    return reinterpret_cast<RenderHandle*>(r);
}
inline TextureHandle* handle(SDL_Texture* t) {
    return reinterpret_cast<TextureHandle*>(t);
}
inline PixelsHandle* handle(SDL_Surface* s) {
    return reinterpret_cast<PixelsHandle*>(s);
}

/// The format every picture is kept in: the one both drawing targets use, so that copies
/// need no per-pixel conversion.
constexpr Uint32 kPictureFormat = SDL_PIXELFORMAT_ARGB8888;

/// True when every pixel of the surface is fully opaque.
bool isOpaque(SDL_Surface* s);

} // namespace eng::backend
