// Decoded pictures and picture files give their pages back to the system when freed, also once
// glibc's own mmap threshold has risen past their size (after which malloc keeps such blocks
// resident).
#include "core/Sanitizers.h"
#include "eng/PixelMemory.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace {

constexpr bool kSanitized = eng::kAddressSanitizer;

constexpr size_t kMiB = 1u << 20;

size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * size_t(sysconf(_SC_PAGESIZE));
}

// How much of a freed block of n bytes stays resident: `make` fills a block and returns its free.
template <class Make> size_t keptAfterFree(size_t n, Make make) {
    // A 16 MiB block mapped and freed raises glibc's threshold to 16 MiB.
    // (Through a volatile pointer, so the compiler keeps the pair.)
    void* volatile big = std::malloc(16 * kMiB);
    std::memset(big, 1, 16 * kMiB);
    std::free(big);
    auto freeIt = make(n);
    void* volatile pin = std::malloc(64); // after the block: freeing it leaves no top to trim
    const size_t before = residentBytes();
    freeIt();
    const size_t after = residentBytes();
    std::free(pin);
    return before > after ? n - std::min(n, before - after) : n;
}

} // namespace

// A decoded background (8 MiB) and what a worker makes of a picture file, its compressed data
// or a small picture (160 KiB): made on one thread and freed on another, such blocks would
// otherwise stay in the maker's heap.
TEST(PixelMemory, PicturesAndTheirFilesGoBackToTheSystemWhenFreed) {
    if (kSanitized) GTEST_SKIP() << "under AddressSanitizer pictures stay on its heap";
    for (size_t n : {8 * kMiB, size_t(160u << 10)}) {
        // The fixture has teeth: a plain malloc'd block of the same size stays resident.
        const size_t heapKept = keptAfterFree(n, [](size_t n) {
            void* volatile p = std::malloc(n);
            std::memset(p, 2, n);
            return [p] { std::free(p); };
        });
        ASSERT_GT(heapKept, n * 3 / 4) << n << ": malloc gave the block back itself";

        const size_t vectorKept = keptAfterFree(n, [](size_t n) {
            auto* v = new eng::PixelBytes(n, 3);
            return [v] { delete v; };
        });
        const size_t bufferKept = keptAfterFree(n, [](size_t n) {
            auto* b = new eng::PixelBuffer(n);
            std::memset(b->data(), 4, b->size());
            return [b] { delete b; };
        });
        EXPECT_LT(vectorKept, n / 4) << n;
        EXPECT_LT(bufferKept, n / 4) << n;
    }
}

TEST(PixelMemory, BuffersOfEverySizeHoldWhatIsWritten) {
    // Either side of the mapping's threshold, and a size not a whole number of pages.
    for (size_t n : {size_t(1), size_t(4096), size_t(64u << 10) - 1, size_t(64u << 10),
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
