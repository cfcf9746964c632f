// Pictures decoded straight into a software renderer's texture.
#pragma once
#include <SDL.h>
#include <cstddef>
#include <string>

namespace eng::backend {

/// Decodes an 8-bit RGBA PNG file straight into a new texture of a software renderer, so the
/// picture is never held twice over (a decoded copy and the texture's). Null when the renderer
/// keeps its textures elsewhere (a GPU), the file is of another kind, or decoding fails: the
/// caller then loads it the usual way, which also reports what is wrong with it.
SDL_Texture* decodePngIntoTexture(SDL_Renderer* renderer, const std::string& path, bool& opaque);

/// A software texture a worker decodes a picture into. Made and locked on the main thread,
/// written by the one worker alone meanwhile, then finished or dropped on the main thread.
/// It has spare rows below the picture that decoding needs; they are never drawn.
struct TextureToFill {
    SDL_Texture* texture = nullptr;
    unsigned char* pixels = nullptr;
    size_t bytes = 0;
    int w = 0, h = 0; // the picture's
};

/// The size of a picture, from the file's first bytes, when it is of the kind a worker can
/// decode into a texture (8-bit RGBA PNG where the fast decoder is built). False otherwise.
bool fillableSize(const unsigned char* head, size_t n, int& w, int& h);
/// Bytes of the file's start that fillableSize wants.
constexpr size_t kFillableHeadBytes = 33;

/// A locked texture of the renderer with room to decode a w x h picture into; false when the
/// renderer is not a software one or the texture cannot be made.
bool makeTextureToFill(SDL_Renderer* renderer, int w, int h, TextureToFill& out);

/// On a worker: decodes the file into the texture's pixels. False when it does not decode so
/// (another kind or size than planned, broken): the texture is then only to be dropped.
bool fillTexture(const std::string& path, const TextureToFill& target, bool& opaque);

/// On the main thread: unlocks the filled texture and hands it over, ready to draw.
SDL_Texture* finishTexture(TextureToFill& target);

/// On the main thread, once no worker writes into it: destroys the texture.
void dropTexture(TextureToFill& target);

} // namespace eng::backend
