// Bytes as a server might send them for an icon: the decoding entry must refuse or decode them
// within its limits, never crash, read out of bounds or run away.
#include "eng/Image.h"
#include "eng/PictureDecoder.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void decodeAndCheck(const uint8_t* data, size_t size) {
    // As the icon tile asks: at most 1024 px declared, shrunk to its slot's 114 px.
    eng::DecodeLimits limits;
    limits.maxSide = 1024;
    limits.fitSide = 114;
    eng::Pixels pixels;
    if (eng::decodePicture(data, size, limits, pixels)) {
        if (pixels.empty() || pixels.width > 114 || pixels.height > 114 ||
            pixels.rgba.size() != size_t(pixels.width) * size_t(pixels.height) * 4)
            std::abort();
    } else if (!pixels.rgba.empty()) {
        std::abort();
    }
}

uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

// A mutated PNG nearly always fails its first checksum and goes no further; with the checksums
// made right again, the mutations reach the chunk and image data behind them.
bool withFixedChecksums(std::vector<uint8_t>& png) {
    static const uint8_t kMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (png.size() < 8 || std::memcmp(png.data(), kMagic, 8) != 0) return false;
    size_t i = 8;
    while (i + 12 <= png.size()) {
        size_t len = (size_t(png[i]) << 24) | (size_t(png[i + 1]) << 16) |
                     (size_t(png[i + 2]) << 8) | png[i + 3];
        if (len > png.size() - i - 12) break;
        uint32_t crc = crc32(png.data() + i + 4, len + 4);
        uint8_t* at = png.data() + i + 8 + len;
        at[0] = uint8_t(crc >> 24), at[1] = uint8_t(crc >> 16), at[2] = uint8_t(crc >> 8),
        at[3] = uint8_t(crc);
        i += 12 + len;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    decodeAndCheck(data, size);
    std::vector<uint8_t> fixed(data, data + size);
    if (withFixedChecksums(fixed)) decodeAndCheck(fixed.data(), fixed.size());
    unsigned w = 0, h = 0;
    eng::Image::peekSize(data, size, w, h);
    return 0;
}
