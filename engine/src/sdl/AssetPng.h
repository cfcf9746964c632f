// The game's own pictures (8-bit RGBA PNG, not interlaced) decoded in one pass straight into the
// targets' pixel format, with libdeflate: about twice as fast as going through libpng, and these
// decodes are what the first frame waits for. Anything else is left to SDL_image.
#pragma once
#include "eng/PixelMemory.h"
#include <SDL.h>
#include <cstddef>
#include <string>
#include <vector>

namespace eng::backend {

/// The picture in kPictureFormat, or null when the bytes are not a PNG this decoder takes or do
/// not decode (the caller then tries SDL_image, which has the last word). `opaque` tells
/// whether every pixel is fully opaque. The surface is a view of `pixels`, which it fills (spare
/// rows below the picture included): the caller frees the view before the buffer goes.
SDL_Surface* decodeAssetPng(const unsigned char* data, size_t size, unsigned maxSide,
                            PixelBuffer& pixels, bool& opaque);

/// The size of a PNG this decoder takes, from the file's first 33 bytes (signature and header
/// chunk, its checksum checked); false for any other file or a side over maxSide.
bool peekAssetPng(const unsigned char* head, size_t n, unsigned maxSide, unsigned& w, unsigned& h);

/// Rows a w x h picture decoded in place needs beyond its own: room for the rows' filter bytes.
int assetPngSpareRows(unsigned w, unsigned h);

/// Decodes into memory laid out as rows of w * 4 bytes, h + assetPngSpareRows of them (`bytes`
/// in all), in kPictureFormat. False when the bytes are not a w x h PNG this decoder takes or
/// do not decode; the memory then holds anything.
bool decodeAssetPngInto(const unsigned char* data, size_t size, unsigned w, unsigned h,
                        unsigned char* pixels, size_t bytes, bool& opaque);

} // namespace eng::backend
