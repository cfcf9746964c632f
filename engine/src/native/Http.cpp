#include "eng/Http.h"
#include "native/CurlLib.h"
#include "core/EarlierTurns.h"
#include "eng/Log.h"

#include <algorithm>
#include <any>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace eng {

namespace {
HttpClient* g_client = nullptr;              // set and cleared on the main thread only
std::mutex g_clientGoing;                    // held while g_client is cleared, and by warmUpIfAny
constexpr size_t kMaxBody = 8 * 1024 * 1024; // icon lists and icons are small; refuse floods

bool startsWithHttps(const std::string& url) {
    static const char kHttps[] = "https://";
    if (url.size() < sizeof kHttps - 1) return false;
    for (size_t i = 0; i < sizeof kHttps - 1; ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kHttps[i]) return false;
    return true;
}
} // namespace

// One request on its way. The worker writes only the transfer fields; the response object is
// touched on the main loop alone (reference counts are not thread-safe).
struct Job {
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
    std::deque<Job*> queue;   // waiting for a free transfer
    std::vector<Job*> active; // under way on the worker
    std::deque<Job*> done;    // answered, waiting for the main loop
    size_t inFlight = 0;      // queue + active
    // An answer is handed over on a later turn of the main loop than the one its request was
    // sent in, however fast it comes (a refused connection, a warm library), so that headless
    // runs see it on the next frame, as their contract says.
    uint64_t generation = 0;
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
    std::thread worker;

    void wake();
    void work();
    bool waitForWork();
    bool load(std::string& why);
    void serve();
    void stop();
    void refuseAll(std::string why);
    void start(Job* job);
    void finish(Job* job, CURLcode rc);
    bool idle() const { return queue.empty() && active.empty() && done.empty(); }
};

namespace {

size_t onData(char* ptr, size_t size, size_t n, void* user) {
    auto* job = static_cast<Job*>(user);
    size_t bytes = size * n;
    if (job->cancelled.load(std::memory_order_relaxed)) return 0;
    if (job->data.size() + bytes > kMaxBody) return 0;
    job->data.insert(job->data.end(), ptr, ptr + bytes);
    return bytes;
}

// Called by curl while a transfer runs, even a stalled one: a cancelled transfer stops here.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Job*>(user)->cancelled.load(std::memory_order_relaxed) ? 1 : 0;
}

} // namespace

void HttpClient::Impl::start(Job* job) {
    CURL* c = curl->easy_init();
    if (!c) {
        job->errorText = "curl init failed";
        finish(job, CURLE_FAILED_INIT);
        return;
    }
    long connect, total;
    std::string ca, blob;
    {
        std::lock_guard<std::mutex> lk(mu);
        connect = connectTimeout, total = totalTimeout, ca = caFile, blob = caBlob;
    }
    job->easy = c;
    curl->easy_setopt(c, CURLOPT_URL, job->url.c_str());
    curl->easy_setopt(c, CURLOPT_PRIVATE, job);
    curl->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A secure address never ends up on a plain one.
    curl->easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR,
                      startsWithHttps(job->url) ? "https" : "http,https");
    curl->easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl->easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
    curl->easy_setopt(c, CURLOPT_CONNECTTIMEOUT, connect);
    curl->easy_setopt(c, CURLOPT_TIMEOUT, total);
    curl->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // A hanging name lookup is let go of with its transfer, never waited for: otherwise a
    // cancel or the exit holds the worker (and every later request) for as long as it hangs.
    curl->easy_setopt(c, CURLOPT_QUICK_EXIT, 1L);
    // Whatever encodings this libcurl decodes (gzip, deflate, maybe brotli and zstd); the cap on
    // the body in onData counts the decoded bytes, so a small bomb is refused all the same.
    curl->easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl->easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
    curl->easy_setopt(c, CURLOPT_WRITEDATA, job);
    curl->easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl->easy_setopt(c, CURLOPT_XFERINFODATA, job);
    curl->easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl->easy_setopt(c, CURLOPT_ERRORBUFFER, job->error);
    if (!ca.empty()) curl->easy_setopt(c, CURLOPT_CAINFO, ca.c_str());
    if (!blob.empty()) {
        // Copied by curl at once: the local string may go.
        curl_blob pem{blob.data(), blob.size(), CURL_BLOB_COPY};
        curl->easy_setopt(c, CURLOPT_CAINFO_BLOB, &pem);
    }
    if (curl->multi_add_handle(multi, c) != CURLM_OK) {
        job->errorText = "curl multi refused the transfer";
        finish(job, CURLE_FAILED_INIT);
    }
}

void HttpClient::Impl::finish(Job* job, CURLcode rc) {
    if (job->easy) {
        curl->easy_getinfo(job->easy, CURLINFO_RESPONSE_CODE, &job->code);
        curl->multi_remove_handle(multi, job->easy);
        curl->easy_cleanup(job->easy);
        job->easy = nullptr;
    }
    job->ok = rc == CURLE_OK && job->code >= 200 && job->code < 300;
    // Before the answer is queued: the main loop gets the body and its reading together.
    if (job->ok && job->parser && !job->cancelled) job->parsed = job->parser(job->data);
    if (rc != CURLE_OK && job->errorText.empty())
        job->errorText = job->error[0] ? job->error : curl->easy_strerror(rc);
    {
        std::lock_guard<std::mutex> lk(mu);
        active.erase(std::remove(active.begin(), active.end(), job), active.end());
        done.push_back(job);
        --inFlight;
    }
    doneCv.notify_all();
}

void HttpClient::Impl::wake() {
    std::lock_guard<std::mutex> lk(mu);
    if (multi)
        curl->multi_wakeup(multi);
    else
        wakeCv.notify_all();
}

// Without libcurl every request fails at once, as a network error would; the first answer
// carries the reason to the log.
void HttpClient::Impl::refuseAll(std::string why) {
    for (;;) {
        std::vector<Job*> jobs;
        {
            std::unique_lock<std::mutex> lk(mu);
            wakeCv.wait(lk, [this] { return quit || !queue.empty(); });
            if (quit) return;
            jobs.assign(queue.begin(), queue.end());
            active.insert(active.end(), queue.begin(), queue.end());
            queue.clear();
        }
        for (Job* j : jobs) {
            j->errorText = "network library unavailable";
            j->note = std::move(why);
            why.clear();
            finish(j, CURLE_FAILED_INIT);
        }
    }
}

// libcurl and its TLS stack are loaded here, on the worker, never linked at start-up: at the
// first request, or earlier when warmed up. Once loaded it stays: letting it go while idle gave
// no memory back and cost a reload on the worker at every title visit.
void HttpClient::Impl::work() {
    if (!waitForWork()) return;
    std::string why;
    if (!load(why)) {
        // For good: a library that could not be had once is not looked for at each request.
        refuseAll("http: " + why);
        return;
    }
    serve();
    stop();
}

// False when the client goes first.
bool HttpClient::Impl::waitForWork() {
    std::unique_lock<std::mutex> lk(mu);
    wakeCv.wait(lk, [this] { return quit || warm || !queue.empty(); });
    warm = false;
    return !quit;
}

bool HttpClient::Impl::load(std::string& why) {
    std::unique_ptr<CurlLibrary> lib = CurlLibrary::load(why);
    std::function<void()> next;
    {
        // A load cannot be interrupted, but what follows it can be skipped.
        std::lock_guard<std::mutex> lk(mu);
        if (!quit) next = std::move(afterLoad);
    }
    if (next) next();
    CURLM* m = nullptr;
    if (lib && lib->global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {
        m = lib->multi_init();
        if (!m) lib->global_cleanup();
    }
    if (!m) {
        if (lib) why = "libcurl did not start";
        return false;
    }
    std::lock_guard<std::mutex> lk(mu);
    curl = std::move(lib);
    multi = m;
    return true;
}

// Runs the transfers until the client goes.
void HttpClient::Impl::serve() {
    for (;;) {
        std::vector<Job*> starting, stopping;
        std::function<void()> next;
        {
            std::lock_guard<std::mutex> lk(mu);
            if (quit) return;
            while (!queue.empty() && active.size() < size_t(kMaxTransfers)) {
                active.push_back(queue.front());
                starting.push_back(queue.front());
                queue.pop_front();
            }
            for (Job* j : active)
                if (j->cancelled && j->easy) stopping.push_back(j);
            // A warm-up asked for while the library is in place.
            next = std::move(afterLoad);
            warm = false;
        }
        if (next) next();
        for (Job* j : stopping) finish(j, CURLE_ABORTED_BY_CALLBACK);
        for (Job* j : starting) start(j);
        int running = 0;
        curl->multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* m = curl->multi_info_read(multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            Job* job = nullptr;
            curl->easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&job));
            if (job) finish(job, m->data.result);
        }
        // Woken at once by a new request, a cancel, an answer handed over or the end.
        curl->multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
}

// The end: whatever is under way is dropped without waiting on the network, and the library
// stays for the exit.
void HttpClient::Impl::stop() {
    std::vector<Job*> left;
    {
        std::lock_guard<std::mutex> lk(mu);
        left = active;
    }
    for (Job* j : left) {
        j->cancelled = true;
        finish(j, CURLE_ABORTED_BY_CALLBACK);
    }
    std::unique_ptr<CurlLibrary> lib;
    CURLM* m = nullptr;
    {
        std::lock_guard<std::mutex> lk(mu);
        lib = std::move(curl);
        m = std::exchange(multi, nullptr);
    }
    // No transfer is left. A lookup thread let go of with its transfer may still run in the
    // library, which is one more reason it stays until the process ends.
    lib->multi_cleanup(m);
    lib->global_cleanup();
    CurlLibrary::keepUntilExit(std::move(lib));
}

HttpClient* HttpClient::getInstance() {
    if (!g_client) g_client = new HttpClient();
    return g_client;
}

HttpClient* HttpClient::existing() {
    return g_client;
}

void HttpClient::destroyInstance() {
    HttpClient* going = nullptr;
    {
        std::lock_guard<std::mutex> lk(g_clientGoing);
        going = std::exchange(g_client, nullptr);
    }
    delete going;
}

void HttpClient::warmUpIfAny(std::function<void()> then) {
    std::lock_guard<std::mutex> lk(g_clientGoing);
    if (g_client) g_client->warmUp(std::move(then));
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    impl_->worker = std::thread([this] { impl_->work(); });
}

void HttpClient::warmUp(std::function<void()> then) {
    {
        std::lock_guard<std::mutex> lk(impl_->mu);
        impl_->warm = true;
        impl_->afterLoad = std::move(then);
    }
    impl_->wake();
}

HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lk(impl_->mu);
        impl_->quit = true;
        for (Job* j : impl_->active) j->cancelled = true;
    }
    impl_->wake();
    if (impl_->worker.joinable()) impl_->worker.join();
    for (auto* list : {&impl_->queue, &impl_->done})
        for (Job* j : *list) {
            j->response->release();
            delete j;
        }
}

void HttpClient::setTimeouts(long connectSeconds, long totalSeconds) {
    std::lock_guard<std::mutex> lk(impl_->mu);
    impl_->connectTimeout = connectSeconds;
    impl_->totalTimeout = totalSeconds;
}

void HttpClient::setCaFile(const std::string& path) {
    std::lock_guard<std::mutex> lk(impl_->mu);
    impl_->caFile = path;
}

void HttpClient::setOffline(bool offline) {
    std::lock_guard<std::mutex> lk(impl_->mu);
    impl_->offline = offline;
}

void HttpClient::setCaBlob(std::string pem) {
    std::lock_guard<std::mutex> lk(impl_->mu);
    impl_->caBlob = std::move(pem);
}

void HttpClient::send(HttpRequest* r) {
    if (!r) return;
    if (observer_) observer_(r->getUrl());
    auto* job = new Job();
    job->response = new HttpResponse(r);
    job->url = r->getUrl();
    job->parser = r->getBodyParser();
    {
        std::lock_guard<std::mutex> lk(impl_->mu);
        job->generation = impl_->generation;
        if (impl_->offline) {
            job->errorText = "offline";
            impl_->done.push_back(job);
            return;
        }
        impl_->queue.push_back(job);
        ++impl_->inFlight;
    }
    impl_->wake();
}

size_t HttpClient::pending() const {
    std::lock_guard<std::mutex> lk(impl_->mu);
    // Cancelled transfers that the worker has yet to drop are no longer anyone's.
    size_t n = impl_->queue.size();
    for (Job* j : impl_->active) n += !j->cancelled;
    for (Job* j : impl_->done) n += !j->cancelled;
    return n;
}

void HttpClient::cancelIf(const std::function<bool(const HttpRequest&)>& match) {
    std::vector<Job*> dropped;
    {
        std::lock_guard<std::mutex> lk(impl_->mu);
        auto take = [&](std::deque<Job*>& list, bool counted) {
            for (auto it = list.begin(); it != list.end();) {
                if (match(*(*it)->response->getHttpRequest())) {
                    dropped.push_back(*it);
                    it = list.erase(it);
                    if (counted) --impl_->inFlight;
                } else {
                    ++it;
                }
            }
        };
        take(impl_->queue, true);
        take(impl_->done, false);
        // Transfers under way stop on the worker's next turn, which the wake-up below brings.
        for (Job* j : impl_->active)
            if (match(*j->response->getHttpRequest())) j->cancelled = true;
    }
    impl_->wake();
    impl_->doneCv.notify_all();
    for (Job* j : dropped) {
        j->response->release();
        delete j;
    }
}

void HttpClient::cancelAll() {
    cancelIf([](const HttpRequest&) { return true; });
}

void HttpClient::dispatchResponses() {
    std::deque<Job*> ready;
    {
        std::lock_guard<std::mutex> lk(impl_->mu);
        ready = takeFromEarlierTurns(impl_->done, impl_->generation);
    }
    if (ready.empty()) return;
    for (Job* j : ready) {
        HttpResponse* r = j->response;
        if (!j->note.empty()) log("%s", j->note.c_str());
        if (!j->cancelled) {
            r->succeed_ = j->ok;
            r->code_ = j->code;
            r->data_ = std::move(j->data);
            r->error_ = std::move(j->errorText);
            r->parsed_ = std::move(j->parsed);
            const auto& cb = r->getHttpRequest()->getCallback();
            if (cb) cb(this, r);
        }
        r->release();
        delete j;
    }
    // The worker counts its idle time from the last answer handed over.
    bool idle;
    {
        std::lock_guard<std::mutex> lk(impl_->mu);
        idle = impl_->idle();
    }
    if (idle) impl_->wake();
}

void HttpClient::waitForAll(const std::function<bool()>& stop) {
    std::unique_lock<std::mutex> lk(impl_->mu);
    auto answered = [this] {
        if (impl_->inFlight == 0) return true;
        // Cancelled transfers are not waited for: they end on the worker's next turn.
        size_t live = impl_->queue.size();
        for (Job* j : impl_->active) live += !j->cancelled;
        return live == 0;
    };
    if (!stop)
        impl_->doneCv.wait(lk, answered);
    else
        while (!impl_->doneCv.wait_for(lk, std::chrono::milliseconds(5), answered) && !stop()) {
        }
    ++impl_->generation;
}

} // namespace eng
