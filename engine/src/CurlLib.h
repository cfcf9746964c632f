#pragma once
#include <curl/curl.h>
#include <string>

namespace eng {

// The libcurl calls the HTTP worker makes. On the desktop libcurl and its TLS stack are loaded
// only when the first request is made, so a launch that never reaches the network skips them.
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

// The loaded library, or null with the reason in `why` when it cannot be had. Safe from any
// thread; loads at most once; logs nothing (the log belongs to the main loop). SKYVOLT_LIBCURL
// names another file to load (tests).
const CurlLib* curlLib(std::string* why = nullptr);

} // namespace eng
