/*
 * Holds one decoded picture as an SDL surface and can read a PNG's or JPEG's size without decoding
 * it. Each init method frees the old surface first, so a failed load leaves an empty image. Data
 * from memory passes through `decodePicture` and `initWithPixels`; files go through SDL_image.
 * Both routes end in the same 32-bit pixel format.
 */
#include "eng/Image.h"
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

namespace eng {

namespace {
unsigned be16(const unsigned char* p) {
    return (unsigned(p[0]) << 8) | p[1];
}
unsigned be32(const unsigned char* p) {
    // The casts matter: a byte of 0x80 or more shifted by 24 would not fit a signed int.
    return (unsigned(p[0]) << 24) | (unsigned(p[1]) << 16) | (unsigned(p[2]) << 8) | p[3];
}

} // namespace

bool Image::peekSize(const unsigned char* d, size_t n, unsigned& w, unsigned& h) {
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The 8-byte signature, then the first chunk's length and type (4 bytes each), put the width
    // at 16 and the height at 20, ending at 24. `w` and `h` are written only when the result is
    // true.
    if (n >= 24 && std::equal(png, png + 8, d)) {
        w = be32(d + 16), h = be32(d + 20);
        return true;
    }
    if (n < 4 || d[0] != 0xff || d[1] != 0xd8) return false;
    // JPEG: walk the marker segments up to the first frame header.
    size_t i = 2;
    while (i + 4 <= n) {
        if (d[i] != 0xff) return false;
        unsigned char m = d[i + 1];
        // Extra 0xff bytes may pad a marker, so step one byte and look again.
        if (m == 0xff) {
            ++i;
            continue;
        }
        // These markers stand alone, with no length field to skip by.
        if (m == 0xd8 || m == 0x01 || (m >= 0xd0 && m <= 0xd7)) {
            i += 2;
            continue;
        }
        size_t len = be16(d + i + 2);
        if (len < 2) return false;
        // C0 to CF are frame headers except C4, C8 and CC, which carry other things.
        bool frame = m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
        if (frame) {
            if (i + 9 > n) return false;
            h = be16(d + i + 5), w = be16(d + i + 7);
            return true;
        }
        // The length counts its own two bytes but not the marker: at i = 2 with length 16, the
        // next marker is at 20.
        i += 2 + len;
    }
    return false;
}

Image::~Image() {
    if (surface_) SDL_FreeSurface(surface_);
}

bool Image::initWithImageData(const unsigned char* data, size_t len, unsigned maxSide) {
    if (surface_) SDL_FreeSurface(surface_), surface_ = nullptr;
    DecodeLimits limits;
    limits.maxSide = maxSide;
    Pixels pixels;
    if (!decodePicture(data, len, limits, pixels)) return false;
    return initWithPixels(std::move(pixels));
}

bool Image::initWithPixels(Pixels&& pixels) {
    if (surface_) SDL_FreeSurface(surface_), surface_ = nullptr;
    if (pixels.empty() || pixels.rgba.size() != size_t(pixels.width) * size_t(pixels.height) * 4)
        return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, pixels.width, pixels.height, 32,
                                                    SDL_PIXELFORMAT_ABGR8888);
    if (!s) return false;
    const size_t row = size_t(pixels.width) * 4;
    // Copied row by row because the surface's pitch may be larger than width * 4.
    for (int y = 0; y < pixels.height; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch),
                    pixels.rgba.data() + size_t(y) * row, row);
    surface_ = s;
    return true;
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
