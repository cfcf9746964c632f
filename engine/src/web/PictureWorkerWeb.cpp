// Pictures from outside in a page without threads: each turn of the main loop decodes one queued
// picture, within the same limits and budget as the desktop's workers, and hands it over on a
// later turn than the one it was queued in, as the workers do.
#include "eng/PictureWorker.h"
#include <cstdint>
#include <deque>

namespace eng {

namespace {
PictureWorker* g_worker = nullptr;
} // namespace

struct PictureWorker::Impl {
    struct Job {
        std::vector<char> bytes;
        DecodeLimits limits;
        Ref* keep = nullptr;
        Done done;
        uint64_t turn = 0;
    };
    std::deque<Job> queue;
    uint64_t turn = 0;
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

PictureWorker::PictureWorker() : impl_(std::make_unique<Impl>()) {}

PictureWorker::~PictureWorker() {
    for (auto& j : impl_->queue)
        if (j.keep) j.keep->release();
}

void PictureWorker::decode(std::vector<char> bytes, const DecodeLimits& limits, Ref* keep,
                           Done done) {
    if (keep) keep->retain();
    impl_->queue.push_back({std::move(bytes), limits, keep, std::move(done), impl_->turn});
}

void PictureWorker::dispatchResults() {
    const uint64_t now = impl_->turn++;
    if (impl_->queue.empty() || impl_->queue.front().turn >= now) return;
    Impl::Job job = std::move(impl_->queue.front());
    impl_->queue.pop_front();
    Pixels pixels;
    const auto* data = reinterpret_cast<const uint8_t*>(job.bytes.data());
    if (!decodePicture(data, job.bytes.size(), job.limits, pixels, nullptr)) pixels = Pixels{};
    if (job.done) job.done(std::move(pixels));
    if (job.keep) job.keep->release();
}

void PictureWorker::waitForAll(const std::function<bool()>&) {}

size_t PictureWorker::pending() const {
    return impl_->queue.size();
}

} // namespace eng
