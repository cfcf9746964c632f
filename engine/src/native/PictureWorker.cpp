#include "eng/PictureWorker.h"
#include "core/EarlierTurns.h"
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace eng {

namespace {
PictureWorker* g_worker = nullptr;
// Two: one slow picture never keeps the others of a screen waiting.
constexpr int kThreads = 2;
} // namespace

struct PictureJob {
    std::vector<char> bytes;
    DecodeLimits limits;
    Ref* keep = nullptr; // retained and released on the main loop only
    PictureWorker::Done done;
    Pixels pixels;
    uint64_t generation = 0;
};

struct PictureWorker::Impl {
    mutable std::mutex mu;
    std::condition_variable wake, finished;
    std::deque<PictureJob*> queue, done;
    size_t inFlight = 0;
    // A picture is handed over on a later turn of the main loop than the one it was queued in,
    // however fast it decodes, so that headless runs fill their tiles on a fixed frame.
    uint64_t generation = 0;
    std::atomic<bool> quit{false};
    std::vector<std::thread> threads;

    void work() {
        for (;;) {
            PictureJob* job = nullptr;
            {
                std::unique_lock<std::mutex> lk(mu);
                wake.wait(lk, [this] { return quit || !queue.empty(); });
                if (quit) return;
                job = queue.front();
                queue.pop_front();
            }
            const auto* data = reinterpret_cast<const uint8_t*>(job->bytes.data());
            if (!decodePicture(data, job->bytes.size(), job->limits, job->pixels, &quit))
                job->pixels = Pixels{};
            job->bytes = {};
            {
                std::lock_guard<std::mutex> lk(mu);
                done.push_back(job);
                --inFlight;
            }
            finished.notify_all();
        }
    }
};

PictureWorker* PictureWorker::getInstance() {
    if (!g_worker) g_worker = new PictureWorker();
    return g_worker;
}

PictureWorker* PictureWorker::existing() {
    return g_worker;
}

void PictureWorker::destroyInstance() {
    delete g_worker;
    g_worker = nullptr;
}

PictureWorker::PictureWorker() : impl_(std::make_unique<Impl>()) {
    for (int i = 0; i < kThreads; ++i) impl_->threads.emplace_back([this] { impl_->work(); });
}

PictureWorker::~PictureWorker() {
    {
        std::lock_guard<std::mutex> lk(impl_->mu);
        impl_->quit = true;
    }
    impl_->wake.notify_all();
    for (auto& t : impl_->threads) t.join();
    for (auto* list : {&impl_->queue, &impl_->done})
        for (PictureJob* j : *list) {
            if (j->keep) j->keep->release();
            delete j;
        }
}

void PictureWorker::decode(std::vector<char> bytes, const DecodeLimits& limits, Ref* keep,
                           Done done) {
    auto* job = new PictureJob{std::move(bytes), limits, keep, std::move(done), {}, 0};
    if (keep) keep->retain();
    {
        std::lock_guard<std::mutex> lk(impl_->mu);
        job->generation = impl_->generation;
        impl_->queue.push_back(job);
        ++impl_->inFlight;
    }
    impl_->wake.notify_one();
}

void PictureWorker::dispatchResults() {
    std::deque<PictureJob*> ready;
    {
        std::lock_guard<std::mutex> lk(impl_->mu);
        ready = takeFromEarlierTurns(impl_->done, impl_->generation);
    }
    for (PictureJob* j : ready) {
        if (j->done) j->done(std::move(j->pixels));
        if (j->keep) j->keep->release();
        delete j;
    }
}

void PictureWorker::waitForAll(const std::function<bool()>& stop) {
    std::unique_lock<std::mutex> lk(impl_->mu);
    auto decoded = [this] { return impl_->inFlight == 0; };
    if (!stop)
        impl_->finished.wait(lk, decoded);
    else
        while (!impl_->finished.wait_for(lk, std::chrono::milliseconds(5), decoded) && !stop()) {
        }
    ++impl_->generation;
}

size_t PictureWorker::pending() const {
    std::lock_guard<std::mutex> lk(impl_->mu);
    return impl_->inFlight + impl_->done.size();
}

} // namespace eng
