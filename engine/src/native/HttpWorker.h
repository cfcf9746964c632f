// The HTTP client's insides, shared by its files: the requests on their way, and the one thread
// ("sv-http") that owns libcurl and runs every transfer on one multi handle.
#pragma once
#include "core/Jobs.h"
#include "eng/Http.h"
#include "native/CurlLib.h"

#include <any>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

// One request on its way. The worker writes only the transfer fields; the response object is
// touched on the main loop alone (reference counts are not thread-safe).
struct HttpJob {
    HttpResponse* response = nullptr;
    std::string url;
    std::atomic<bool> cancelled{false};
    CURL* easy = nullptr;
    char error[CURL_ERROR_SIZE] = {0};
    std::vector<char> data;
    long code = 0;
    bool ok = false;
    std::string errorText;
    std::string note; // a line for the log, written on the main loop before the answer
    uint64_t generation = 0;
    HttpRequest::BodyParser parser; // copied on the main loop, run on the worker
    std::any parsed;
};

struct HttpClient::Impl {
    mutable std::mutex mu;
    std::condition_variable doneCv;
    std::deque<HttpJob*> queue;   // waiting for a free transfer
    std::vector<HttpJob*> active; // under way on the worker
    std::deque<HttpJob*> done;    // answered, waiting for the main loop
    size_t inFlight = 0;          // queue + active
    // An answer is handed over on a later turn of the main loop than the one its request was
    // sent in, however fast it comes (a refused connection, a warm library), so that headless
    // runs see it on the next frame, as their contract says. Only the main loop moves it.
    std::atomic<uint64_t> generation{0};
    // Raised under mu with each answer queued in `done`, read without it: most frames have
    // none to hand over, and then take no lock.
    std::atomic<bool> answered{false};
    bool quit = false;
    bool offline = false;
    bool warm = false;               // load the library before the first request
    std::function<void()> afterLoad; // the next library load, queued behind this one
    long connectTimeout = 10, totalTimeout = 20;
    std::string caFile, caBlob;
    std::condition_variable wakeCv; // wakes the worker while libcurl is not loaded
    // The worker's alone: it loads and unloads the library and sets both under mu, and the
    // others call through them only under mu while multi is set (the wake-up).
    std::unique_ptr<CurlLibrary> curl;
    CURLM* multi = nullptr;
    // Runs work() as its one job from the client's start to its end; declared last, so the
    // thread is joined (by the client, explicitly) before anything above goes.
    std::unique_ptr<Jobs> thread;

    void wake();
    void work();
    bool waitForWork();
    bool load(std::string& why);
    void serve();
    void stop();
    void refuseAll(std::string why);
    void start(HttpJob* job);
    void finish(HttpJob* job, CURLcode rc);
    bool idle() const { return queue.empty() && active.empty() && done.empty(); }
};

} // namespace eng
