// The costly work the calling thread has done, counted as it goes: tests bound a frame's work
// on the main loop by it (pictures decoded, pixel bytes copied) instead of timing the frame.
#pragma once
#include <cstdint>

namespace eng {

struct ThreadWork {
    uint64_t picturesDecoded = 0;  // decodePicture calls
    uint64_t pixelBytesCopied = 0; // decoded pixels copied into pictures (Image::initWithPixels)
};

/// This thread's counts.
ThreadWork& threadWork();

} // namespace eng
