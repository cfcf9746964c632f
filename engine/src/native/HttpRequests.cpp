// The main loop's side of the requests: sending, cancelling, handing answers over, waiting.
#include "core/EarlierTurns.h"
#include "eng/Log.h"
#include "native/HttpWorker.h"

#include <chrono>

namespace eng {

void HttpClient::send(HttpRequest* r) {
    if (!r) return;
    if (observer_) observer_(r->getUrl());
    auto* job = new HttpJob();
    job->response = new HttpResponse(r);
    job->url = r->getUrl();
    job->parser = r->getBodyParser();
    {
        std::lock_guard<std::mutex> lk(impl_->mu);
        job->generation = impl_->generation;
        if (impl_->offline) {
            job->errorText = "offline";
            impl_->done.push_back(job);
            impl_->answered = true;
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
    for (HttpJob* j : impl_->active) n += !j->cancelled;
    for (HttpJob* j : impl_->done) n += !j->cancelled;
    return n;
}

void HttpClient::cancelIf(const std::function<bool(const HttpRequest&)>& match) {
    std::vector<HttpJob*> dropped;
    {
        std::lock_guard<std::mutex> lk(impl_->mu);
        auto take = [&](std::deque<HttpJob*>& list, bool counted) {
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
        for (HttpJob* j : impl_->active)
            if (match(*j->response->getHttpRequest())) j->cancelled = true;
    }
    impl_->wake();
    impl_->doneCv.notify_all();
    for (HttpJob* j : dropped) {
        j->response->release();
        delete j;
    }
}

void HttpClient::cancelAll() {
    cancelIf([](const HttpRequest&) { return true; });
}

void HttpClient::dispatchResponses() {
    if (!impl_->answered.load(std::memory_order_acquire)) {
        // Every frame, nearly always with no answer: no lock. One that comes meanwhile is
        // handed over next turn, as if it had come just after.
        ++impl_->generation;
        return;
    }
    std::deque<HttpJob*> ready;
    {
        std::lock_guard<std::mutex> lk(impl_->mu);
        uint64_t turn = impl_->generation;
        ready = takeFromEarlierTurns(impl_->done, turn);
        impl_->generation = turn;
        impl_->answered = !impl_->done.empty();
    }
    if (ready.empty()) return;
    for (HttpJob* j : ready) {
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
        for (HttpJob* j : impl_->active) live += !j->cancelled;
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
