/*
 * Fetches URLs on one worker thread and delivers the results on the thread that calls
 * `dispatchResponses`. `send` queues a response object, `work` takes it and lets `perform` fill
 * it, and it then waits in `done_` for its callback. The mutex `mu_` guards the queues, the
 * in-flight count, the quit flag and the settings, and is not held during a transfer or a
 * callback.
 */
#include "eng/Http.h"
#include "eng/Log.h"
#include <curl/curl.h>

namespace eng {

namespace {
HttpClient* g_client = nullptr;
constexpr size_t kMaxBody = 8 * 1024 * 1024; // icon lists and icons are small; refuse floods

size_t onData(char* ptr, size_t size, size_t n, void* user) {
    auto* out = static_cast<std::vector<char>*>(user);
    size_t bytes = size * n;
    // Returning fewer bytes than offered makes libcurl end the transfer with a write error. A body
    // of exactly 8 MiB passes; one byte more fails the request.
    if (out->size() + bytes > kMaxBody) return 0;
    out->insert(out->end(), ptr, ptr + bytes);
    return bytes;
}
} // namespace

HttpClient* HttpClient::getInstance() {
    if (!g_client) g_client = new HttpClient();
    return g_client;
}

HttpClient* HttpClient::existing() {
    return g_client;
}

void HttpClient::destroyInstance() {
    delete g_client;
    g_client = nullptr;
}

HttpClient::HttpClient() {
    // Must come before the worker starts, since libcurl's global setup should be finished before
    // another thread uses it.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    worker_ = std::thread([this] { work(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lk(mu_);
        // Set under the lock so the worker cannot miss it between testing its condition and going
        // to sleep.
        quit_ = true;
    }
    cv_.notify_all();
    // A transfer in progress is finished first, so this can block for as long as that takes. After
    // the join no lock is needed, and undelivered responses are released without their callbacks.
    if (worker_.joinable()) worker_.join();
    for (auto* r : queue_) r->release();
    for (auto* r : done_) r->release();
}

void HttpClient::setTimeouts(long connectSeconds, long totalSeconds) {
    std::lock_guard<std::mutex> lk(mu_);
    connectTimeout_ = connectSeconds;
    totalTimeout_ = totalSeconds;
}

void HttpClient::setCaBlob(std::string pem) {
    std::lock_guard<std::mutex> lk(mu_);
    caBlob_ = std::move(pem);
}

void HttpClient::send(HttpRequest* r) {
    if (!r) return;
    if (observer_) observer_(r->getUrl());
    // Reference counts are main-thread only: the response is made here, the worker fills it.
    auto* resp = new HttpResponse(r);
    {
        std::lock_guard<std::mutex> lk(mu_);
        queue_.push_back(resp);
        ++inFlight_;
    }
    cv_.notify_one();
}

size_t HttpClient::pending() const {
    std::lock_guard<std::mutex> lk(mu_);
    // `inFlight_` covers queued and running requests: one running, two queued and one finished
    // give 3 + 1 = 4.
    return inFlight_ + done_.size();
}

void HttpClient::work() {
    for (;;) {
        HttpResponse* resp = nullptr;
        {
            std::unique_lock<std::mutex> lk(mu_);
            cv_.wait(lk, [this] { return quit_ || !queue_.empty(); });
            if (quit_) return;
            resp = queue_.front();
            queue_.pop_front();
        }
        perform(resp);
        {
            std::lock_guard<std::mutex> lk(mu_);
            // Moved and counted under one lock, so `pending` never misses a response between the
            // two states.
            done_.push_back(resp);
            --inFlight_;
        }
        doneCv_.notify_all();
    }
}

void HttpClient::perform(HttpResponse* r) {
    CURL* c = curl_easy_init();
    if (!c) {
        r->error_ = "curl init failed";
        return;
    }
    long connect, total;
    std::string ca, caBlob;
    {
        std::lock_guard<std::mutex> lk(mu_);
        connect = connectTimeout_, total = totalTimeout_, ca = caFile_, caBlob = caBlob_;
    }
    char err[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_URL, r->getHttpRequest()->getUrl().c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, connect);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, total);
    // Keeps libcurl from using signals for timeouts, which does not suit a process with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &r->data_);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, err);
    if (!ca.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.c_str());
    if (!caBlob.empty()) {
        curl_blob blob{caBlob.data(), caBlob.size(), CURL_BLOB_COPY};
        curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
    }
    CURLcode rc = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r->code_);
    // A 404 completes as a transfer, so it leaves `succeed_` false without setting `error_` here.
    r->succeed_ = rc == CURLE_OK && r->code_ >= 200 && r->code_ < 300;
    if (rc != CURLE_OK) r->error_ = err[0] ? err : curl_easy_strerror(rc);
    curl_easy_cleanup(c);
}

void HttpClient::dispatchResponses() {
    std::deque<HttpResponse*> ready;
    {
        std::lock_guard<std::mutex> lk(mu_);
        // Taking the whole batch first lets a callback call `send`, which locks `mu_` again,
        // without deadlock.
        ready.swap(done_);
    }
    for (HttpResponse* r : ready) {
        const auto& cb = r->getHttpRequest()->getCallback();
        if (cb) cb(this, r);
        r->release();
    }
}

void HttpClient::waitForAll() {
    std::unique_lock<std::mutex> lk(mu_);
    // Waits for the transfers only; the callbacks still need a call to `dispatchResponses`.
    doneCv_.wait(lk, [this] { return inFlight_ == 0; });
}

} // namespace eng
