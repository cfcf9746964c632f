// Built where libdeflate is (the desktop); elsewhere SDL_image decodes every picture.
#ifdef SKYVOLT_ASSET_PNG
#include "backend/AssetPng.h"
#include "backend/SdlHandles.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <libdeflate.h>
#include <string>
#include <vector>

namespace eng::backend {

namespace {

uint32_t be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

unsigned char paeth(unsigned char a, unsigned char b, unsigned char c) {
    int p = int(a) + int(b) - int(c);
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes one row's filter in place; `up` is the row above, unfiltered (zeros for the first).
bool unfilter(unsigned char type, unsigned char* row, const unsigned char* up, size_t n) {
    constexpr size_t bpp = 4;
    switch (type) {
    case 0:
        return true;
    case 1:
        for (size_t x = bpp; x < n; ++x) row[x] = static_cast<unsigned char>(row[x] + row[x - bpp]);
        return true;
    case 2:
        for (size_t x = 0; x < n; ++x) row[x] = static_cast<unsigned char>(row[x] + up[x]);
        return true;
    case 3:
        for (size_t x = 0; x < n; ++x) {
            unsigned left = x >= bpp ? row[x - bpp] : 0;
            row[x] = static_cast<unsigned char>(row[x] + ((left + up[x]) >> 1));
        }
        return true;
    case 4:
        for (size_t x = 0; x < bpp; ++x) row[x] = static_cast<unsigned char>(row[x] + up[x]);
        for (size_t x = bpp; x < n; ++x)
            row[x] = static_cast<unsigned char>(row[x] + paeth(row[x - bpp], up[x], up[x - bpp]));
        return true;
    default:
        return false;
    }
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
bool readChunks(const unsigned char* data, size_t size, unsigned maxSide, uint32_t& w, uint32_t& h,
                std::vector<unsigned char>& compressed) {
    if (size < 8 + 25 || std::memcmp(data, kSignature, 8) != 0) return false;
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
// then unfiltered and converted in place, moving down by one byte a row.
bool inflateInPlace(const std::vector<unsigned char>& compressed, uint32_t w, uint32_t h,
                    unsigned char* buf, size_t bytes, bool& opaque) {
    const size_t stride = size_t(w) * 4, filtered = (stride + 1) * h;
    if (bytes < filtered) return false;
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    size_t got = 0;
    bool ok = inflater &&
              libdeflate_zlib_decompress(inflater, compressed.data(), compressed.size(), buf,
                                         filtered, &got) == LIBDEFLATE_SUCCESS &&
              got == filtered;
    if (inflater) libdeflate_free_decompressor(inflater);
    std::vector<unsigned char> up(stride, 0);
    uint32_t alpha = 0xff;
    for (uint32_t y = 0; ok && y < h; ++y) {
        unsigned char* row = buf + size_t(y) * (stride + 1);
        if (!unfilter(row[0], row + 1, up.data(), stride)) return false;
        std::memcpy(up.data(), row + 1, stride);
        // RGBA bytes to ARGB words; each pixel is read whole before its word is written, and
        // the word lands below the bytes still to be read.
        auto* out = reinterpret_cast<uint32_t*>(buf + size_t(y) * stride);
        const unsigned char* in = up.data();
        for (uint32_t x = 0; x < w; ++x, in += 4) {
            alpha &= in[3];
            out[x] =
                (uint32_t(in[3]) << 24) | (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | in[2];
        }
    }
    opaque = alpha == 0xff;
    return ok;
}

} // namespace

bool peekAssetPng(const unsigned char* head, size_t n, unsigned maxSide, unsigned& w, unsigned& h) {
    constexpr size_t kHead = 8 + 8 + 13 + 4;
    if (n < kHead || std::memcmp(head, kSignature, 8) != 0 || be32(head + 8) != 13 ||
        std::memcmp(head + 12, "IHDR", 4) != 0 ||
        libdeflate_crc32(0, head + 12, 4 + 13) != be32(head + 29))
        return false;
    uint32_t pw = 0, ph = 0;
    if (!takesHeader(head + 16, maxSide, pw, ph)) return false;
    w = pw, h = ph;
    return true;
}

int assetPngSpareRows(unsigned w, unsigned h) {
    const size_t stride = size_t(w) * 4;
    return w == 0 ? 0 : static_cast<int>((h + stride - 1) / stride);
}

bool decodeAssetPngInto(const unsigned char* data, size_t size, unsigned w, unsigned h,
                        unsigned char* pixels, size_t bytes, bool& opaque) {
    uint32_t pw = 0, ph = 0;
    std::vector<unsigned char> compressed;
    // The file may have changed since its header was read: it must still be the same size.
    if (!pixels || !readChunks(data, size, std::max(w, h), pw, ph, compressed) || pw != w ||
        ph != h)
        return false;
    return inflateInPlace(compressed, pw, ph, pixels, bytes, opaque);
}

SDL_Surface* decodeAssetPng(const unsigned char* data, size_t size, unsigned maxSide,
                            bool& opaque) {
    uint32_t w = 0, h = 0;
    std::vector<unsigned char> compressed;
    if (!readChunks(data, size, maxSide, w, h, compressed)) return nullptr;
    const size_t stride = size_t(w) * 4;
    const int rows = static_cast<int>(h) + assetPngSpareRows(w, h);
    SDL_Surface* owner = SDL_CreateRGBSurfaceWithFormat(0, int(w), rows, 32, kPictureFormat);
    if (!owner) return nullptr;
    if (size_t(owner->pitch) != stride ||
        !inflateInPlace(compressed, w, h, static_cast<unsigned char*>(owner->pixels),
                        stride * size_t(rows), opaque)) {
        SDL_FreeSurface(owner);
        return nullptr;
    }
    SDL_Surface* shared = SDL_CreateRGBSurfaceWithFormatFrom(owner->pixels, int(w), int(h), 32,
                                                             int(stride), kPictureFormat);
    if (!shared) {
        SDL_FreeSurface(owner);
        return nullptr;
    }
    shared->userdata = owner; // Image frees the owner with the view, as for swapped pictures
    return shared;
}

} // namespace eng::backend

#endif
