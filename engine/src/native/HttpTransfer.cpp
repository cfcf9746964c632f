// One transfer on the worker: how it is set up, filled within its limits, stopped and finished.
#include "native/HttpWorker.h"

#include <algorithm>
#include <cctype>

namespace eng {

namespace {

constexpr size_t kMaxBody = 8 * 1024 * 1024; // icon lists and icons are small; refuse floods

bool startsWithHttps(const std::string& url) {
    static const char kHttps[] = "https://";
    if (url.size() < sizeof kHttps - 1) return false;
    for (size_t i = 0; i < sizeof kHttps - 1; ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kHttps[i]) return false;
    return true;
}

size_t onData(char* ptr, size_t size, size_t n, void* user) {
    auto* job = static_cast<HttpJob*>(user);
    size_t bytes = size * n;
    if (job->cancelled.load(std::memory_order_relaxed)) return 0;
    if (job->data.size() + bytes > kMaxBody) return 0;
    job->data.insert(job->data.end(), ptr, ptr + bytes);
    return bytes;
}

// Called by curl while a transfer runs, even a stalled one: a cancelled transfer stops here.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<HttpJob*>(user)->cancelled.load(std::memory_order_relaxed) ? 1 : 0;
}

// The address and where it may lead, time limits, the trust store, and the callbacks that fill
// and stop the transfer.
void setUpTransfer(const CurlLib& curl, CURL* c, HttpJob& job, long connectTimeout,
                   long totalTimeout, const std::string& caFile, const std::string& caBlob) {
    curl.easy_setopt(c, CURLOPT_URL, job.url.c_str());
    curl.easy_setopt(c, CURLOPT_PRIVATE, &job);
    curl.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A secure address never ends up on a plain one.
    curl.easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR,
                     startsWithHttps(job.url) ? "https" : "http,https");
    curl.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
    curl.easy_setopt(c, CURLOPT_CONNECTTIMEOUT, connectTimeout);
    curl.easy_setopt(c, CURLOPT_TIMEOUT, totalTimeout);
    curl.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // A hanging name lookup is let go of with its transfer, never waited for: otherwise a
    // cancel or the exit holds the worker (and every later request) for as long as it hangs.
    curl.easy_setopt(c, CURLOPT_QUICK_EXIT, 1L);
    // Whatever encodings this libcurl decodes (gzip, deflate, maybe brotli and zstd); the cap on
    // the body in onData counts the decoded bytes, so a small bomb is refused all the same.
    curl.easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl.easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
    curl.easy_setopt(c, CURLOPT_WRITEDATA, &job);
    curl.easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl.easy_setopt(c, CURLOPT_XFERINFODATA, &job);
    curl.easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl.easy_setopt(c, CURLOPT_ERRORBUFFER, job.error);
    if (!caFile.empty()) curl.easy_setopt(c, CURLOPT_CAINFO, caFile.c_str());
    if (!caBlob.empty()) {
        // curl only reads it, and copies it at once.
        curl_blob pem{const_cast<char*>(caBlob.data()), caBlob.size(), CURL_BLOB_COPY};
        curl.easy_setopt(c, CURLOPT_CAINFO_BLOB, &pem);
    }
}

} // namespace

void HttpClient::Impl::start(HttpJob* job) {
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
    setUpTransfer(*curl, c, *job, connect, total, ca, blob);
    if (curl->multi_add_handle(multi, c) != CURLM_OK) {
        job->errorText = "curl multi refused the transfer";
        finish(job, CURLE_FAILED_INIT);
    }
}

void HttpClient::Impl::finish(HttpJob* job, CURLcode rc) {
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
        answered = true;
        --inFlight;
    }
    doneCv.notify_all();
}

} // namespace eng
