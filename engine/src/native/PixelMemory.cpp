#include "eng/PixelMemory.h"
#include "core/Sanitizers.h"
#include <cstdlib>
#include <sys/mman.h>

namespace eng::pixel_memory {

namespace {
// Below this malloc's own blocks are cheaper than a system call and a fault a page; pictures are
// made a few a screen, not a frame, so the mapped ones cost nothing a frame sees. Low enough that
// a picture file, its compressed data and a small decoded picture are mapped too: made on a
// worker and freed on another thread, they would otherwise stay in the worker's heap, whose top
// glibc never trims once its own threshold has risen.
constexpr size_t kMapFrom = 64u << 10;

// AddressSanitizer's heap has guard zones that catch a decoder writing past a picture; a mapping
// has none.
constexpr bool kMaps = !kAddressSanitizer;

bool mapped(size_t bytes) {
    return kMaps && bytes >= kMapFrom;
}
} // namespace

void* allocate(size_t bytes) {
    if (bytes == 0) return nullptr;
    if (!mapped(bytes)) return std::malloc(bytes);
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void release(void* block, size_t bytes) noexcept {
    if (!block) return;
    if (mapped(bytes))
        munmap(block, bytes);
    else
        std::free(block);
}

} // namespace eng::pixel_memory
