// Decoded pictures give their pages back to the system when freed, also once glibc's own mmap
// threshold has risen past their size (after which malloc keeps such blocks resident).
#include "eng/PixelMemory.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr size_t kMiB = 1u << 20;

size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * size_t(sysconf(_SC_PAGESIZE));
}

// How much of a freed 8 MiB block stays resident: `make` fills a block and returns its free.
template <class Make> size_t keptAfterFree(Make make) {
    // A 16 MiB block mapped and freed raises glibc's threshold to 16 MiB.
    // (Through a volatile pointer, so the compiler keeps the pair.)
    void* volatile big = std::malloc(16 * kMiB);
    std::memset(big, 1, 16 * kMiB);
    std::free(big);
    auto freeIt = make(8 * kMiB);
    void* volatile pin = std::malloc(64); // after the block: freeing it leaves no top to trim
    const size_t before = residentBytes();
    freeIt();
    const size_t after = residentBytes();
    std::free(pin);
    return before > after ? 8 * kMiB - std::min(8 * kMiB, before - after) : 8 * kMiB;
}

} // namespace

TEST(PixelMemory, BigPicturesGoBackToTheSystemWhenFreed) {
    if (kSanitized) GTEST_SKIP() << "under AddressSanitizer pictures stay on its heap";
    // The fixture has teeth: a plain malloc'd block of the same size stays resident.
    const size_t heapKept = keptAfterFree([](size_t n) {
        void* volatile p = std::malloc(n);
        std::memset(p, 2, n);
        return [p] { std::free(p); };
    });
    ASSERT_GT(heapKept, 6 * kMiB) << "malloc gave the block back itself: the fixture shows nothing";

    const size_t vectorKept = keptAfterFree([](size_t n) {
        auto* v = new eng::PixelBytes(n, 3);
        return [v] { delete v; };
    });
    const size_t bufferKept = keptAfterFree([](size_t n) {
        auto* b = new eng::PixelBuffer(n);
        std::memset(b->data(), 4, b->size());
        return [b] { delete b; };
    });
    EXPECT_LT(vectorKept, 1 * kMiB);
    EXPECT_LT(bufferKept, 1 * kMiB);
}

TEST(PixelMemory, BuffersOfEverySizeHoldWhatIsWritten) {
    // Either side of the mapping's threshold, and a size not a whole number of pages.
    for (size_t n : {size_t(1), size_t(4096), size_t(256u << 10) - 1, size_t(256u << 10),
                     size_t(3 * kMiB + 7)}) {
        eng::PixelBuffer b(n);
        ASSERT_NE(b.data(), nullptr) << n;
        ASSERT_EQ(b.size(), n);
        std::memset(b.data(), 0x5a, n);
        eng::PixelBuffer moved(std::move(b));
        EXPECT_EQ(b.data(), nullptr);
        EXPECT_EQ(moved.data()[n - 1], 0x5a) << n;
    }
    EXPECT_EQ(eng::PixelBuffer(0).data(), nullptr);
}
