// Bytes as a server might send them for an icon: the decoding entry must refuse or decode them
// within its limits, never crash, read out of bounds or run away.
#include "eng/Image.h"
#include "eng/PictureDecoder.h"
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::DecodeLimits limits;
    limits.maxSide = 1024;
    eng::Pixels pixels;
    if (eng::decodePicture(data, size, limits, pixels)) {
        if (pixels.empty() || pixels.width > 1024 || pixels.height > 1024 ||
            pixels.rgba.size() != size_t(pixels.width) * size_t(pixels.height) * 4)
            std::abort();
    } else if (!pixels.rgba.empty()) {
        std::abort();
    }
    unsigned w = 0, h = 0;
    eng::Image::peekSize(data, size, w, h);
    return 0;
}
