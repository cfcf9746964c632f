// Handing freed heap pages back to the system at the moments a screen lets go of a lot.
#pragma once
#include <cstdlib> // says whether this is glibc, whatever was included before
#ifdef __GLIBC__
#include <malloc.h>
#include <mutex>
#endif

namespace eng {

/// glibc keeps freed memory resident in whichever thread's arena held it (big blocks included,
/// once its mmap threshold has risen past them) until told to trim; one trim covers every
/// thread's arena, so the main thread alone calls this. Elsewhere, nothing. Never two at once
/// even so: under the sanitizers glibc's allocator is never set up, and two first trims racing
/// to set it up crash.
inline void giveBackFreedPages() {
#ifdef __GLIBC__
    static std::mutex one;
    std::lock_guard<std::mutex> lock(one);
    malloc_trim(0);
#endif
}

} // namespace eng
