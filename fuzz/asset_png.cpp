// The game's own PNG reader meets a file from the assets folder, which a broken install, a
// modded copy or a bad disk can make into anything. It must refuse or decode within its limits;
// what it decodes must match SDL_image's pixels and say rightly whether it is opaque.
// Each input is tried as it is, with its checksums made right, and as the filtered rows of a
// small picture packed into a valid file: mutated bytes seldom survive deflate's own checks,
// so without that last form the rows' filters and conversion would go nearly untested.
#include "PngChunks.h"
#include "eng/Image.h"
#include "sdl/AssetPng.h"
#include "sdl/SdlHandles.h"
#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <libdeflate.h>
#include <vector>

namespace {

using eng::backend::kPictureFormat;
constexpr unsigned kMaxSide = eng::Image::kMaxSide;

void putBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void appendChunk(std::vector<uint8_t>& png, const char* type, const uint8_t* body, size_t n) {
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body, body + n);
    putBe32(png, uint32_t(n));
    png.insert(png.end(), typed.begin(), typed.end());
    putBe32(png, crc32(typed.data(), typed.size()));
}

// The first three bytes choose the size, how the data is split into chunks and whether the rows'
// filter bytes stay as they are (most would be out of range); the rest are the filtered rows,
// cut or padded with zeros to the size the header promises unless the choice says otherwise.
std::vector<uint8_t> packedPicture(const uint8_t* data, size_t size) {
    if (size < 3) return {};
    const uint32_t w = 1 + data[0] % 48, h = 1 + data[1] % 48;
    const unsigned pieces = 1 + (data[2] & 3);
    const bool rawFilters = data[2] & 4, exactSize = !(data[2] & 8), textBetween = data[2] & 16;
    const int level = 1 + (data[2] >> 5);
    const size_t stride = size_t(w) * 4 + 1;
    std::vector<uint8_t> rows(data + 3, data + size);
    if (exactSize) rows.resize(stride * h, 0);
    if (!rawFilters)
        for (size_t at = 0; at < rows.size(); at += stride) rows[at] %= 5;

    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    if (!c) return {};
    std::vector<uint8_t> packed(libdeflate_zlib_compress_bound(c, rows.size()));
    packed.resize(
        libdeflate_zlib_compress(c, rows.data(), rows.size(), packed.data(), packed.size()));
    libdeflate_free_compressor(c);
    if (packed.empty()) return {};

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    putBe32(header, w);
    putBe32(header, h);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    appendChunk(png, "IHDR", header.data(), header.size());
    const size_t piece = (packed.size() + pieces - 1) / pieces;
    static const uint8_t kText[] = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'x'};
    for (size_t at = 0; at < packed.size(); at += piece) {
        appendChunk(png, "IDAT", packed.data() + at, std::min(piece, packed.size() - at));
        if (textBetween) appendChunk(png, "tEXt", kText, sizeof kText);
    }
    appendChunk(png, "IEND", nullptr, 0);
    return png;
}

bool allOpaque(const unsigned char* rows, size_t pitch, unsigned w, unsigned h) {
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            uint32_t px;
            std::memcpy(&px, rows + y * pitch + x * 4, 4);
            if ((px >> 24) != 0xff) return false;
        }
    return true;
}

bool sameRows(const unsigned char* a, size_t pitchA, const unsigned char* b, size_t pitchB,
              unsigned w, unsigned h) {
    for (unsigned y = 0; y < h; ++y)
        if (std::memcmp(a + y * pitchA, b + y * pitchB, size_t(w) * 4) != 0) return false;
    return true;
}

// The reference: libpng through SDL_image, in the same pixel format. Null when it refuses.
SDL_Surface* referenceDecode(const uint8_t* data, size_t size) {
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    SDL_Surface* loaded = rw ? IMG_LoadPNG_RW(rw) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!loaded) return nullptr;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, kPictureFormat, 0);
    SDL_FreeSurface(loaded);
    return converted;
}

void check(const uint8_t* data, size_t size) {
    bool opaque = false;
    eng::PixelBuffer pixels;
    SDL_Surface* got = eng::backend::decodeAssetPng(data, size, kMaxSide, pixels, opaque);
    if (!got) return;
    const auto* px = static_cast<const unsigned char*>(got->pixels);
    const size_t pitch = size_t(got->pitch);
    const unsigned w = unsigned(got->w), h = unsigned(got->h);
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || pitch < size_t(w) * 4 ||
        got->format->format != kPictureFormat)
        std::abort();
    if (opaque != allOpaque(px, pitch, w, h)) std::abort();
    if (SDL_Surface* want = referenceDecode(data, size)) {
        if (want->w != got->w || want->h != got->h ||
            !sameRows(static_cast<const unsigned char*>(want->pixels), size_t(want->pitch), px,
                      pitch, w, h))
            std::abort();
        SDL_FreeSurface(want);
    }
    SDL_FreeSurface(got); // before its pixels go
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check(data, size);
    std::vector<uint8_t> fixed(data, data + size);
    fixChecksums(fixed);
    if (fixed != std::vector<uint8_t>(data, data + size)) check(fixed.data(), fixed.size());
    const std::vector<uint8_t> packed = packedPicture(data, size);
    if (!packed.empty()) check(packed.data(), packed.size());
    return 0;
}
