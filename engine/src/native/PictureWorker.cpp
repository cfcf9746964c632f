#include "eng/PictureWorker.h"
#include "core/Jobs.h"
#include <memory>

namespace eng {

namespace {
PictureWorker* g_worker = nullptr;
// Two: one slow picture never keeps the others of a screen waiting. The pictures are the icon
// strip's, hence the threads' name.
constexpr int kThreads = 2;
} // namespace

struct PictureWorker::Impl {
    Jobs jobs{"sv-icons", kThreads};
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

PictureWorker::~PictureWorker() = default;

void PictureWorker::decode(std::vector<char> bytes, const DecodeLimits& limits, Ref* keep,
                           Done done) {
    auto pixels = std::make_shared<Pixels>();
    auto decode = [bytes = std::move(bytes), limits, pixels](const std::atomic<bool>& cancelled) {
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        if (!decodePicture(data, bytes.size(), limits, *pixels, &cancelled)) *pixels = Pixels{};
    };
    // `keep` is released with the handover's captures, on the main loop.
    auto handOver = [pixels, keep = RefPtr<Ref>(keep), done = std::move(done)] {
        if (done) done(std::move(*pixels));
    };
    impl_->jobs.post(std::move(decode), std::move(handOver));
}

void PictureWorker::dispatchResults() {
    impl_->jobs.handOver();
}

void PictureWorker::waitForAll(const std::function<bool()>& stop) {
    impl_->jobs.waitForAll(stop);
}

size_t PictureWorker::pending() const {
    return impl_->jobs.pending();
}

} // namespace eng
