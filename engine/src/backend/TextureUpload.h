// Pictures decoded straight into a software renderer's texture.
#pragma once
#include <SDL.h>
#include <string>

namespace eng::backend {

/// Decodes an 8-bit RGBA PNG file straight into a new texture of a software renderer, so the
/// picture is never held twice over (a decoded copy and the texture's). Null when the renderer
/// keeps its textures elsewhere (a GPU), the file is of another kind, or decoding fails: the
/// caller then loads it the usual way, which also reports what is wrong with it.
SDL_Texture* decodePngIntoTexture(SDL_Renderer* renderer, const std::string& path, bool& opaque);

} // namespace eng::backend
