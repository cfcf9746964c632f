// The game's own pictures (8-bit RGBA PNG, not interlaced) decoded in one pass straight into the
// targets' pixel format, with libdeflate: about twice as fast as going through libpng, and these
// decodes are what the first frame waits for. Anything else is left to SDL_image.
#pragma once
#include <SDL.h>
#include <cstddef>

namespace eng::backend {

/// The picture in kPictureFormat, or null when the bytes are not a PNG this decoder takes or do
/// not decode (the caller then tries SDL_image, which has the last word). `opaque` tells
/// whether every pixel is fully opaque. The surface shares the pixels of another, kept in its
/// userdata, as Image keeps swapped pictures.
SDL_Surface* decodeAssetPng(const unsigned char* data, size_t size, unsigned maxSide, bool& opaque);

} // namespace eng::backend
