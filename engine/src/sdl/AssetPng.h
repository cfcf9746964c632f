// The game's own pictures (8-bit RGBA PNG, not interlaced) decoded in one pass straight into the
// targets' pixel format, with libdeflate: about twice as fast as going through libpng, and these
// decodes are what the first frame waits for. Anything else is left to SDL_image.
#pragma once
#include "eng/PixelMemory.h"
#include <SDL.h>
#include <cstddef>

namespace eng::backend {

/// The picture in kPictureFormat, or null when the bytes are not a PNG this decoder takes or do
/// not decode (the caller then tries SDL_image, which has the last word). `opaque` tells
/// whether every pixel is fully opaque. The surface is a view of `pixels`, which it fills (spare
/// rows below the picture included): the caller frees the view before the buffer goes.
SDL_Surface* decodeAssetPng(const unsigned char* data, size_t size, unsigned maxSide,
                            PixelBuffer& pixels, bool& opaque);

} // namespace eng::backend
