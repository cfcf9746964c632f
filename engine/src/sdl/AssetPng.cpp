// Built where libdeflate is (the desktop); elsewhere SDL_image decodes every picture.
#ifdef SKYVOLT_ASSET_PNG
#include "sdl/AssetPng.h"
#include "sdl/SdlHandles.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <libdeflate.h>
#include <string>
#include <utility>
#include <vector>

namespace eng::backend {

namespace {

uint32_t be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The predictor picks whichever of left, up and upper-left is nearest to left + up - upper-left,
// ties in that order. Written as selects so it compiles to conditional moves, not jumps.
inline unsigned paeth(unsigned a, unsigned b, unsigned c) {
    const int toA = int(b) - int(c), toB = int(a) - int(c);
    const int pa = std::abs(toA), pb = std::abs(toB), pc = std::abs(toA + toB);
    const unsigned bOrC = pb <= pc ? b : c;
    return ((pa <= pb) & (pa <= pc)) ? a : bOrC;
}

constexpr size_t kPixel = 4;

// One row's filter undone from `in` into `out`, `up` being the row above unfiltered (zeros for
// the first). The three never overlap (said with `__restrict`, which every compiler we use takes),
// so the plain loops vectorise.
template <int Type>
void unfilterRow(const unsigned char* __restrict in, const unsigned char* __restrict up,
                 unsigned char* __restrict out, size_t n) {
    if constexpr (Type == 0) {
        std::memcpy(out, in, n);
    } else if constexpr (Type == 1) {
        std::memcpy(out, in, kPixel);
        for (size_t x = kPixel; x < n; ++x)
            out[x] = static_cast<unsigned char>(in[x] + out[x - kPixel]);
    } else if constexpr (Type == 2) {
        for (size_t x = 0; x < n; ++x) out[x] = static_cast<unsigned char>(in[x] + up[x]);
    } else if constexpr (Type == 3) {
        for (size_t x = 0; x < kPixel; ++x)
            out[x] = static_cast<unsigned char>(in[x] + (up[x] >> 1));
        for (size_t x = kPixel; x < n; ++x)
            out[x] = static_cast<unsigned char>(in[x] + ((out[x - kPixel] + up[x]) >> 1));
    } else {
        for (size_t x = 0; x < kPixel; ++x) out[x] = static_cast<unsigned char>(in[x] + up[x]);
        for (size_t x = kPixel; x < n; ++x)
            out[x] =
                static_cast<unsigned char>(in[x] + paeth(out[x - kPixel], up[x], up[x - kPixel]));
    }
}

using RowUnfilter = void (*)(const unsigned char*, const unsigned char*, unsigned char*, size_t);
constexpr RowUnfilter kRowUnfilters[5] = {unfilterRow<0>, unfilterRow<1>, unfilterRow<2>,
                                          unfilterRow<3>, unfilterRow<4>};

// RGBA bytes to ARGB words: a pixel loaded whole is R, G, B, A from its lowest byte up on a
// little-endian machine, so only R and B trade places. Returns the AND of the alphas.
static_assert(std::endian::native == std::endian::little);
unsigned toArgb(const unsigned char* __restrict in, unsigned char* __restrict out, size_t pixels) {
    uint32_t alpha = 0xffffffffu;
    for (size_t x = 0; x < pixels; ++x) {
        uint32_t px;
        std::memcpy(&px, in + x * kPixel, kPixel);
        alpha &= px;
        px = (px & 0xff00ff00u) | ((px & 0xffu) << 16) | ((px >> 16) & 0xffu);
        std::memcpy(out + x * kPixel, &px, kPixel);
    }
    return alpha >> 24;
}

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The header chunk's body (13 bytes, checksum already checked): the size when it is a kind this
// decoder takes, 8 bits, RGBA, deflate, standard filters, not interlaced: what the art exports.
bool takesHeader(const unsigned char* body, unsigned maxSide, uint32_t& w, uint32_t& h) {
    if (body[8] != 8 || body[9] != 6 || body[10] != 0 || body[11] != 0 || body[12] != 0)
        return false;
    w = be32(body), h = be32(body + 4);
    return w != 0 && h != 0 && w <= maxSide && h <= maxSide;
}

// The chunks: a header we take, the compressed data gathered, every checksum right.
// The compressed data is never longer than the file: reserved once, in pixel memory, so that
// gathering it neither copies as it grows nor leaves pages in the decoding thread's heap.
bool readChunks(const unsigned char* data, size_t size, unsigned maxSide, uint32_t& w, uint32_t& h,
                PixelBytes& compressed) {
    if (size < 8 + 25 || std::memcmp(data, kSignature, 8) != 0) return false;
    compressed.reserve(size);
    bool header = false, end = false;
    for (size_t at = 8; !end;) {
        if (size - at < 12) return false;
        uint32_t len = be32(data + at);
        if (len > size - at - 12) return false;
        const unsigned char* type = data + at + 4;
        const unsigned char* body = data + at + 8;
        if (libdeflate_crc32(0, type, len + 4) != be32(body + len)) return false;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (header || len != 13 || !takesHeader(body, maxSide, w, h)) return false;
            header = true;
        } else if (!header) {
            return false;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            compressed.insert(compressed.end(), body, body + len);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            end = true;
        } else if (!(type[0] & 0x20)) {
            return false; // a critical chunk we do not know (a palette, say)
        }
        at += 12 + size_t(len);
    }
    return !compressed.empty();
}

// Inflated into the picture's own buffer, given room for the rows' filter bytes; each row is
// then unfiltered and converted, moving down by one byte a row.
bool inflateInPlace(const PixelBytes& compressed, uint32_t w, uint32_t h, unsigned char* buf,
                    size_t bytes, bool& opaque) {
    const size_t stride = size_t(w) * 4, filtered = (stride + 1) * h;
    if (bytes < filtered) return false;
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    size_t got = 0;
    bool ok = inflater &&
              libdeflate_zlib_decompress(inflater, compressed.data(), compressed.size(), buf,
                                         filtered, &got) == LIBDEFLATE_SUCCESS &&
              got == filtered;
    if (inflater) libdeflate_free_decompressor(inflater);
    // Each row is unfiltered beside the picture, then converted down into it; the words land
    // below the filtered bytes still to be read.
    std::vector<unsigned char> up(stride, 0), row(stride);
    unsigned alpha = 0xff;
    for (uint32_t y = 0; ok && y < h; ++y) {
        const unsigned char* filtered = buf + size_t(y) * (stride + 1);
        if (filtered[0] >= 5) return false;
        kRowUnfilters[filtered[0]](filtered + 1, up.data(), row.data(), stride);
        alpha &= toArgb(row.data(), buf + size_t(y) * stride, w);
        up.swap(row);
    }
    opaque = alpha == 0xff;
    return ok;
}

// Rows a w x h picture decoded in place needs beyond its own: room for the rows' filter bytes.
int spareRows(unsigned w, unsigned h) {
    const size_t stride = size_t(w) * 4;
    return w == 0 ? 0 : static_cast<int>((h + stride - 1) / stride);
}

} // namespace

SDL_Surface* decodeAssetPng(const unsigned char* data, size_t size, unsigned maxSide,
                            PixelBuffer& pixels, bool& opaque) {
    uint32_t w = 0, h = 0;
    PixelBytes compressed;
    if (!readChunks(data, size, maxSide, w, h, compressed)) return nullptr;
    const size_t stride = size_t(w) * 4, bytes = stride * (size_t(h) + spareRows(w, h));
    PixelBuffer decoded(bytes);
    if (!decoded.data() || !inflateInPlace(compressed, w, h, decoded.data(), bytes, opaque))
        return nullptr;
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(decoded.data(), int(w), int(h), 32,
                                                           int(stride), kPictureFormat);
    if (view) pixels = std::move(decoded);
    return view;
}

} // namespace eng::backend

#endif
