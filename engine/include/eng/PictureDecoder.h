// Pictures from outside (the network): PNG and JPEG only, chosen by their magic bytes, decoded
// with hard limits by decoders we pick, never by a loader that guesses the format.
#pragma once
#include "eng/PixelMemory.h"
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace eng {

/// Decoded pixels, 8-bit RGBA, rows top to bottom without padding.
struct Pixels {
    int width = 0;
    int height = 0;
    PixelBytes rgba;
    bool empty() const { return width <= 0 || height <= 0; }
};

enum class PictureFormat { Unknown, Png, Jpeg };

struct DecodeLimits {
    unsigned maxSide = 4096;
    /// Largest encoded input taken at all.
    size_t maxInputBytes = 8u << 20;
    /// Wall-clock decoding time after which the picture is given up; 0 for none.
    double budgetSeconds = 0;
    /// A JPEG with more scans than this is refused before decoding (normal ones have about ten).
    unsigned maxJpegScans = 64;
    /// When non-zero, a decoded picture larger than this on a side is shrunk to fit (area
    /// average, aspect kept), so that its texture costs the main loop no more than it shows.
    unsigned fitSide = 0;
};

/// What a decoding has done so far, counted between its slices (a row of a PNG; a row of blocks
/// of one JPEG scan, or up to 16 rows of its output). The budget and the cancel are asked after
/// every slice, so a slice is the most work either lets run on: tests and benchmarks bound it.
struct DecodeWork {
    unsigned slices = 0;
    /// Called after each slice, on the decoding thread (it may set the cancel flag).
    std::function<void(const DecodeWork&)> afterSlice;
};

/// The format the first bytes announce; Unknown for everything else (SVG, TIFF, WebP, text...).
PictureFormat sniffPicture(const uint8_t* data, size_t len);

/// Decodes PNG or JPEG bytes within the limits. False (and `out` empty) for anything else, for a
/// declared size over the limits, for damaged data, when `cancel` becomes true, and when the
/// budget runs out; both stop it within a slice. `work` (may be null) counts the slices.
bool decodePicture(const uint8_t* data, size_t len, const DecodeLimits& limits, Pixels& out,
                   const std::atomic<bool>* cancel = nullptr, DecodeWork* work = nullptr);

/// Shrinks the pixels to fit a side x side square (area average, aspect kept, at least one
/// pixel a side); pixels that fit already are left as they are.
void shrinkToFit(Pixels& pixels, unsigned side);

} // namespace eng
