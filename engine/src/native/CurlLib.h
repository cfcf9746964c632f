#pragma once
#include <curl/curl.h>
#include <memory>
#include <string>

namespace eng {

// The libcurl calls the HTTP worker makes. On the desktop libcurl and its TLS stack are loaded
// only when a request is made, so a launch that never reaches the network skips them.
struct CurlLib {
    CURLcode (*global_init)(long);
    void (*global_cleanup)();
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    void (*easy_cleanup)(CURL*);
    const char* (*easy_strerror)(CURLcode);
    CURLM* (*multi_init)();
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned, int, int*);
    CURLMcode (*multi_wakeup)(CURLM*);
    CURLMcode (*multi_cleanup)(CURLM*);
};

// libcurl, loaded: its calls are valid for as long as this object lives, and on the desktop the
// library is unloaded when it goes (where libcurl is linked, nothing is). So whoever holds the
// object is the only one who may call through it. Calls to libcurl end before it goes: every
// handle cleaned up and curl_global_cleanup made.
class CurlLibrary : public CurlLib {
  public:
    /// Loads libcurl, or null with the reason in `why`. Logs nothing (the log belongs to the main
    /// loop). SKYVOLT_LIBCURL names another file to load (tests).
    static std::unique_ptr<CurlLibrary> load(std::string& why);
    /// Keeps the library loaded until the process ends (or the next load takes it up again):
    /// an exit then waits on no unload, and the TLS stack's exit handlers find it in place.
    static void keepUntilExit(std::unique_ptr<CurlLibrary> lib);
    ~CurlLibrary();
    CurlLibrary(const CurlLibrary&) = delete;
    CurlLibrary& operator=(const CurlLibrary&) = delete;

  private:
    CurlLibrary() = default;
    // Only where libcurl is opened at run time (the desktop); the phone links it.
    [[maybe_unused]] void* handle_ = nullptr;
};

} // namespace eng
