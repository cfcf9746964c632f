// The HTTP client in a browser: requests go through emscripten_fetch, whose events arrive between
// frames; their answers wait in a list until the frame's HTTP step hands them to the game, as the
// worker thread's answers do on the desktop. The same caps hold: http and https only, a bounded
// body, a total time-out.
#include "eng/Http.h"
#include "eng/Log.h"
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
    bool finished = false, succeeded = false;
    long code = 0;
    std::vector<char> data;
    std::string error;
};
std::list<Job>& jobs() {
    static std::list<Job> j;
    return j;
}

bool isWebAddress(const std::string& url) {
    return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
}

void finish(Job* job, emscripten_fetch_t* f, bool ok, const char* error) {
    job->finished = true;
    job->code = f->status;
    bool fits = f->numBytes <= kMaxBody;
    job->succeeded = ok && fits && f->status >= 200 && f->status < 300;
    if (!job->succeeded) job->error = fits ? error : "body over the size limit";
    if (job->succeeded && f->data)
        job->data.assign(f->data, f->data + static_cast<size_t>(f->numBytes));
    job->fetch = nullptr;
    emscripten_fetch_close(f);
}

// The browser gives no way to cap a body, so a body past the cap is aborted from here: the
// aborted transfer raises no further event, and the fetch is closed at once.
EM_JS(void, abortXhr, (unsigned id), {
    var x = Fetch.xhrs[id - 1];
    if (x) x.abort();
});

void abortTransfer(emscripten_fetch_t* f) {
    abortXhr(f->id);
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
        abortTransfer(f);
        finish(job, f, false, "body over the size limit");
    }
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

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
    for (Job& j : jobs()) {
        if (j.fetch) {
            abortTransfer(j.fetch);
            emscripten_fetch_close(j.fetch);
        }
        j.response->release();
    }
    jobs().clear();
}

void HttpClient::setTimeouts(long connectSeconds, long totalSeconds) {
    connectTimeout_ = connectSeconds;
    totalTimeout_ = totalSeconds;
}

void HttpClient::send(HttpRequest* r) {
    if (!r) return;
    if (observer_) observer_(r->getUrl());
    jobs().push_back(Job{});
    Job& job = jobs().back();
    job.response = new HttpResponse(r);
    const std::string& url = r->getUrl();
    if (!isWebAddress(url)) {
        job.finished = true;
        job.error = "not an http or https address";
        return;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned>(totalTimeout_ * 1000);
    attr.onsuccess = onSuccess;
    attr.onerror = onError;
    attr.onprogress = onProgress;
    attr.userData = &job;
    job.fetch = emscripten_fetch(&attr, url.c_str());
    if (!job.fetch) {
        job.finished = true;
        job.error = "fetch refused";
    }
}

size_t HttpClient::pending() const {
    return jobs().size();
}

void HttpClient::work() {}

void HttpClient::perform(HttpResponse*) {}

void HttpClient::dispatchResponses() {
    // Answers that arrived before this frame's step, in the order they were sent.
    std::vector<HttpResponse*> ready;
    for (auto it = jobs().begin(); it != jobs().end();) {
        if (!it->finished) {
            ++it;
            continue;
        }
        HttpResponse* r = it->response;
        r->succeed_ = it->succeeded;
        r->code_ = it->code;
        r->data_ = std::move(it->data);
        r->error_ = std::move(it->error);
        ready.push_back(r);
        it = jobs().erase(it);
    }
    for (HttpResponse* r : ready) {
        const auto& cb = r->getHttpRequest()->getCallback();
        if (cb) cb(this, r);
        r->release();
    }
}

// A browser frame cannot wait for the network; answers come on a later frame.
void HttpClient::waitForAll() {}

} // namespace eng
