/*
 * Provides libcurl as a table of function pointers, filled either by name from a library opened at
 * run time or from the linked functions, as SKYVOLT_LAZY_CURL decides. load() first takes back a
 * library parked by keepUntilExit() and makes a new one only when none is parked. The parking
 * place is a single slot under a mutex, and taking from it hands the ownership back to the caller.
 */
#include "native/CurlLib.h"
#include <mutex>
#include <utility>

#ifdef SKYVOLT_LAZY_CURL
#include "core/SharedLibrary.h"
#endif

namespace eng {

namespace {

#ifdef SKYVOLT_LAZY_CURL
// The chain stops at the first name that cannot be bound, so after false the table is incomplete
// and must not be called through.
bool bindAll(void* lib, CurlLib& c) {
    using shared_library::bind;
    return bind(lib, "curl_global_init", c.global_init) &&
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
}
#endif

std::mutex g_keptMu;
CurlLibrary* g_kept = nullptr; // never freed: the process's end unloads it

} // namespace

std::unique_ptr<CurlLibrary> CurlLibrary::load(std::string& why) {
    {
        std::lock_guard<std::mutex> lk(g_keptMu);
        // The slot is emptied as it is read, so two callers never own the same object.
        if (g_kept) return std::unique_ptr<CurlLibrary>(std::exchange(g_kept, nullptr));
    }
    // The constructor is private, which rules out make_unique here.
    std::unique_ptr<CurlLibrary> c(new CurlLibrary());
#ifdef SKYVOLT_LAZY_CURL
    // Lazy binding matters here: resolving all of libcurl and its TLS stack up front costs more
    // than a whole launch of the bare program.
    c->handle_ = shared_library::open("SKYVOLT_LIBCURL", "libcurl.so.4", "libcurl", why);
    if (!c->handle_) return nullptr;
    if (!bindAll(c->handle_, *c)) {
        why = "libcurl lacks a needed call (too old?)";
        // Dropping the half-bound object runs its destructor, which closes the handle.
        return nullptr;
    }
#else
    (void)why;
    // The values go in by position, so their order must match the fields of CurlLib. The cast
    // assigns the base part alone.
    static_cast<CurlLib&>(*c) = CurlLib{
        curl_global_init,      curl_global_cleanup,      curl_easy_init,     curl_easy_setopt,
        curl_easy_getinfo,     curl_easy_cleanup,        curl_easy_strerror, curl_multi_init,
        curl_multi_add_handle, curl_multi_remove_handle, curl_multi_perform, curl_multi_info_read,
        curl_multi_poll,       curl_multi_wakeup,        curl_multi_cleanup};
#endif
    return c;
}

void CurlLibrary::keepUntilExit(std::unique_ptr<CurlLibrary> lib) {
    // If the slot is already full, lib keeps its ownership and is destroyed with the parameter.
    if (!lib) return;
    std::lock_guard<std::mutex> lk(g_keptMu);
    // One is enough: a second one only holds a second reference to the same files.
    if (!g_kept) g_kept = lib.release();
}

CurlLibrary::~CurlLibrary() {
#ifdef SKYVOLT_LAZY_CURL
    shared_library::close(handle_);
#endif
}

} // namespace eng
