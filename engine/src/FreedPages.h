// Handing freed heap pages back to the system at the moments a screen lets go of a lot.
#pragma once
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace eng {

/// glibc keeps freed memory resident in whichever thread's arena held it (big blocks included,
/// once its mmap threshold has risen past them) until told to trim. Elsewhere, nothing.
inline void giveBackFreedPages() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace eng
