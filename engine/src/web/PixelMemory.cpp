// The page's allocator is its own and its memory never shrinks: pictures stay on its heap.
#include "eng/PixelMemory.h"
#include <cstdlib>

namespace eng::pixel_memory {

void* allocate(size_t bytes) {
    return bytes ? std::malloc(bytes) : nullptr;
}

void release(void* block, size_t) noexcept {
    std::free(block);
}

} // namespace eng::pixel_memory
