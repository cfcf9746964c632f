/*
 * Fills a table of libcurl function pointers and hands the same table to each caller. One build
 * binds the entries by name from a shared library, the other copies the addresses of the linked
 * functions; both go through `load`. `curlLib` runs `load` a single time and keeps the outcome,
 * good or bad, in function statics.
 */
#include "CurlLib.h"
#include <mutex>

#ifdef SKYVOLT_LAZY_CURL
#include "SharedLibrary.h"
#endif

namespace eng {

namespace {

#ifdef SKYVOLT_LAZY_CURL
bool load(CurlLib& c, std::string& why) {
    // Lazy binding matters here: resolving all of libcurl and its TLS stack up front costs more
    // than a whole launch of the bare program. The TLS stack runs exit handlers.
    void* lib = shared_library::open("SKYVOLT_LIBCURL", "libcurl.so.4", "libcurl", why);
    if (!lib) return false;
    using shared_library::bind;
    // The chain stops at the first name that cannot be bound, which leaves the table half filled;
    // `curlLib` then returns null, so no caller gets to see it.
    bool ok = bind(lib, "curl_global_init", c.global_init) &&
              bind(lib, "curl_global_cleanup", c.global_cleanup) &&
              bind(lib, "curl_easy_init", c.easy_init) &&
              bind(lib, "curl_easy_setopt", c.easy_setopt) &&
              bind(lib, "curl_easy_getinfo", c.easy_getinfo) &&
              bind(lib, "curl_easy_cleanup", c.easy_cleanup) &&
              bind(lib, "curl_easy_strerror", c.easy_strerror) &&
              bind(lib, "curl_multi_init", c.multi_init) &&
              bind(lib, "curl_multi_add_handle", c.multi_add_handle) &&
              bind(lib, "curl_multi_remove_handle", c.multi_remove_handle) &&
              bind(lib, "curl_multi_perform", c.multi_perform) &&
              bind(lib, "curl_multi_info_read", c.multi_info_read) &&
              bind(lib, "curl_multi_poll", c.multi_poll) &&
              bind(lib, "curl_multi_wakeup", c.multi_wakeup) &&
              bind(lib, "curl_multi_cleanup", c.multi_cleanup);
    if (!ok) why = "libcurl lacks a needed call (too old?)";
    return ok;
}
#else
bool load(CurlLib& c, std::string&) {
    // Filled by position: the order here must match the field order of `CurlLib`.
    c = CurlLib{curl_global_init,         curl_global_cleanup, curl_easy_init,
                curl_easy_setopt,         curl_easy_getinfo,   curl_easy_cleanup,
                curl_easy_strerror,       curl_multi_init,     curl_multi_add_handle,
                curl_multi_remove_handle, curl_multi_perform,  curl_multi_info_read,
                curl_multi_poll,          curl_multi_wakeup,   curl_multi_cleanup};
    return true;
}
#endif

} // namespace

const CurlLib* curlLib(std::string* why) {
    static CurlLib lib{};
    static bool ok = false;
    static std::string reason;
    static std::once_flag once;
    // Callers that arrive during the load wait for it to end, so `ok` and `reason` can be read
    // below without a lock. A failure is kept as well: later calls do not try again.
    std::call_once(once, [] { ok = load(lib, reason); });
    if (!ok && why) *why = reason;
    return ok ? &lib : nullptr;
}

} // namespace eng
