// The HTTP client in a browser: requests go through emscripten_fetch, whose events arrive between
// frames; their answers wait in a list until the frame's HTTP step hands them to the game, as the
// transfer pool's answers do on the desktop. The same caps hold: http and https only, a bounded
// body, a total time-out, at most kMaxTransfers under way.
#include "eng/Http.h"
#include "eng/Log.h"
#include <cstdio>
#include <deque>
#include <emscripten.h>
#include <emscripten/fetch.h>
#include <list>

namespace eng {

namespace {
HttpClient* g_client = nullptr;
constexpr unsigned long long kMaxBody = 8ull * 1024 * 1024; // as on the desktop

struct Job {
    HttpResponse* response = nullptr;
    emscripten_fetch_t* fetch = nullptr;
    bool started = false, finished = false, succeeded = false;
    long code = 0;
    std::vector<char> data;
    std::string error;
    std::any parsed;
};

bool isWebAddress(const std::string& url) {
    return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
}

EM_JS(void, abortXhr, (unsigned id), {
    var x = Fetch.xhrs[id - 1];
    if (x) x.abort();
});

// The browser gives no way to cap a body, so a body past the cap is aborted from here: the
// aborted transfer raises no further event, and the fetch is closed at once.
void abortTransfer(emscripten_fetch_t* f) {
    abortXhr(f->id);
    emscripten_fetch_close(f);
}

void finish(Job* job, emscripten_fetch_t* f, bool ok, const char* error) {
    job->finished = true;
    job->code = f->status;
    bool fits = f->numBytes <= kMaxBody;
    job->succeeded = ok && fits && f->status >= 200 && f->status < 300;
    if (!job->succeeded) job->error = fits ? error : "body over the size limit";
    if (job->succeeded && f->data)
        job->data.assign(f->data, f->data + static_cast<size_t>(f->numBytes));
    // The page has no transfer thread: the body is read as it arrives, outside the frame's step.
    const auto& parser = job->response->getHttpRequest()->getBodyParser();
    if (job->succeeded && parser) job->parsed = parser(job->data);
    job->fetch = nullptr;
    emscripten_fetch_close(f);
}

void onSuccess(emscripten_fetch_t* f) {
    finish(static_cast<Job*>(f->userData), f, true, "");
}

void onError(emscripten_fetch_t* f) {
    finish(static_cast<Job*>(f->userData), f, false,
           f->status ? "HTTP error status" : "network error or time-out");
}

void onProgress(emscripten_fetch_t* f) {
    auto* job = static_cast<Job*>(f->userData);
    if (job->finished) return;
    if (f->totalBytes > kMaxBody || f->dataOffset + f->numBytes > kMaxBody) {
        job->finished = true;
        job->code = f->status;
        job->error = "body over the size limit";
        job->fetch = nullptr;
        abortTransfer(f);
    }
}
} // namespace

struct HttpClient::Impl {
    std::list<Job> jobs; // in the order sent
    long totalTimeout = 20;
    bool offline = false;

    void start(Job& job) {
        job.started = true;
        const std::string& url = job.response->getHttpRequest()->getUrl();
        if (offline || !isWebAddress(url)) {
            job.finished = true;
            job.error = offline ? "offline" : "not an http or https address";
            return;
        }
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "GET");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = static_cast<unsigned>(totalTimeout * 1000);
        attr.onsuccess = onSuccess;
        attr.onerror = onError;
        attr.onprogress = onProgress;
        attr.userData = &job;
        job.fetch = emscripten_fetch(&attr, url.c_str());
        if (!job.fetch) job.finished = true, job.error = "fetch refused";
    }

    // Starts waiting requests while fewer than kMaxTransfers are under way.
    void fill() {
        int running = 0;
        for (Job& j : jobs) running += j.started && !j.finished;
        for (Job& j : jobs) {
            if (running >= kMaxTransfers) break;
            if (!j.started) {
                start(j);
                running += !j.finished;
            }
        }
    }

    void drop(Job& j) {
        if (j.fetch) abortTransfer(j.fetch);
        j.fetch = nullptr;
        j.response->release();
    }
};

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

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() {
    for (Job& j : impl_->jobs) impl_->drop(j);
}

void HttpClient::setTimeouts(long, long totalSeconds) {
    impl_->totalTimeout = totalSeconds; // a browser has no separate connect time-out
}

// The browser's own trust store decides; a page cannot bring another.
void HttpClient::setCaFile(const std::string&) {}
void HttpClient::setCaBlob(std::string) {}

void HttpClient::setOffline(bool offline) {
    impl_->offline = offline;
}

void HttpClient::send(HttpRequest* r) {
    if (!r) return;
    if (observer_) observer_(r->getUrl());
    impl_->jobs.push_back(Job{});
    impl_->jobs.back().response = new HttpResponse(r);
    impl_->fill();
}

size_t HttpClient::pending() const {
    return impl_->jobs.size();
}

void HttpClient::cancelIf(const std::function<bool(const HttpRequest&)>& match) {
    for (auto it = impl_->jobs.begin(); it != impl_->jobs.end();) {
        if (match(*it->response->getHttpRequest())) {
            impl_->drop(*it);
            it = impl_->jobs.erase(it);
        } else {
            ++it;
        }
    }
    impl_->fill();
}

void HttpClient::cancelAll() {
    cancelIf([](const HttpRequest&) { return true; });
}

void HttpClient::dispatchResponses() {
    // Answers that arrived before this frame's step, in the order they were sent.
    std::vector<HttpResponse*> ready;
    for (auto it = impl_->jobs.begin(); it != impl_->jobs.end();) {
        if (!it->finished) {
            ++it;
            continue;
        }
        HttpResponse* r = it->response;
        r->succeed_ = it->succeeded;
        r->code_ = it->code;
        r->data_ = std::move(it->data);
        r->error_ = std::move(it->error);
        r->parsed_ = std::move(it->parsed);
        ready.push_back(r);
        it = impl_->jobs.erase(it);
    }
    impl_->fill();
    for (HttpResponse* r : ready) {
        const auto& cb = r->getHttpRequest()->getCallback();
        if (cb) cb(this, r);
        r->release();
    }
}

// A browser frame cannot wait for the network; answers come on a later frame.
void HttpClient::waitForAll(const std::function<bool()>&) {}

void HttpClient::warmUpIfAny(std::function<void()> then) {
    if (then) then();
}

void HttpClient::warmUp(std::function<void()> then) {
    if (then) then();
}

} // namespace eng
