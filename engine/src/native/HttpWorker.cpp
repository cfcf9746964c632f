// The worker thread's life: waiting for the first request, loading libcurl, running the
// transfers, and the end.
#include "native/HttpWorker.h"

#include <algorithm>
#include <utility>

namespace eng {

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
        std::vector<HttpJob*> jobs;
        {
            std::unique_lock<std::mutex> lk(mu);
            wakeCv.wait(lk, [this] { return quit || !queue.empty(); });
            if (quit) return;
            jobs.assign(queue.begin(), queue.end());
            active.insert(active.end(), queue.begin(), queue.end());
            queue.clear();
        }
        for (HttpJob* j : jobs) {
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
        std::vector<HttpJob*> starting, stopping;
        std::function<void()> next;
        {
            std::lock_guard<std::mutex> lk(mu);
            if (quit) return;
            while (!queue.empty() && active.size() < size_t(kMaxTransfers)) {
                active.push_back(queue.front());
                starting.push_back(queue.front());
                queue.pop_front();
            }
            for (HttpJob* j : active)
                if (j->cancelled && j->easy) stopping.push_back(j);
            // A warm-up asked for while the library is in place.
            next = std::move(afterLoad);
            warm = false;
        }
        if (next) next();
        for (HttpJob* j : stopping) finish(j, CURLE_ABORTED_BY_CALLBACK);
        for (HttpJob* j : starting) start(j);
        int running = 0;
        curl->multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* m = curl->multi_info_read(multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            HttpJob* job = nullptr;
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
    std::vector<HttpJob*> left;
    {
        std::lock_guard<std::mutex> lk(mu);
        left = active;
    }
    for (HttpJob* j : left) {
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

} // namespace eng
