// Bytes as a server might send them for an icon: the decoding entry must refuse or decode them
// within its limits, never crash, read out of bounds or run away.
#include "PngChunks.h"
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

bool withFixedChecksums(std::vector<uint8_t>& png) {
    static const uint8_t kMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (png.size() < 8 || std::memcmp(png.data(), kMagic, 8) != 0) return false;
    fixChecksums(png);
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
