// Pictures from outside in a page: decoded by the browser in workers of their own (pictures.js
// and picture-worker.js), never on the main loop, within the same limits and budget as the
// desktop's workers. A picture is handed over on a later turn than the one it was queued in,
// as the workers do.
#include "eng/PictureWorker.h"
#include <cstdint>
#include <emscripten.h>
#include <list>

namespace eng {

namespace {
PictureWorker* g_worker = nullptr;

// One copy of the bytes, into a buffer the worker takes over.
EM_JS(void, postPicture,
      (int id, const uint8_t* data, size_t len, unsigned maxSide, unsigned maxScans,
       unsigned fitSide, double budgetMs),
      {
          var bytes = HEAPU8.slice(data, data + len).buffer;
          Module.skyvoltPictures.post(
              id, bytes,
              {maxSide : maxSide, maxScans : maxScans, fitSide : fitSide, budgetMs : budgetMs});
      });

// 0 under way, 1 decoded (its size in size[0], size[1]), -1 refused.
EM_JS(int, pollPicture, (int id, int* size), {
    var r = Module.skyvoltPictures.poll(id);
    if (r.state == 1) {
        HEAP32[size >> 2] = r.w;
        HEAP32[(size >> 2) + 1] = r.h;
    }
    return r.state;
});

EM_JS(void, takePicture, (int id, uint8_t* out), {
    var px = Module.skyvoltPictures.take(id);
    if (px) HEAPU8.set(px, out);
});

EM_JS(void, dropPicture, (int id), { Module.skyvoltPictures.drop(id); });

// What cannot be a picture within the limits is refused before any copy leaves.
bool worthSending(const std::vector<char>& bytes, const DecodeLimits& limits) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    return !bytes.empty() && bytes.size() <= limits.maxInputBytes &&
           sniffPicture(data, bytes.size()) != PictureFormat::Unknown;
}
} // namespace

struct PictureWorker::Impl {
    struct Job {
        int id = 0; // 0: refused at once
        Ref* keep = nullptr;
        Done done;
        uint64_t turn = 0;
    };
    std::list<Job> jobs;
    uint64_t turn = 0;
    int nextId = 0;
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
    for (auto& j : impl_->jobs) {
        if (j.id) dropPicture(j.id);
        if (j.keep) j.keep->release();
    }
}

void PictureWorker::decode(std::vector<char> bytes, const DecodeLimits& limits, Ref* keep,
                           Done done) {
    if (keep) keep->retain();
    Impl::Job job{0, keep, std::move(done), impl_->turn};
    if (worthSending(bytes, limits)) {
        job.id = ++impl_->nextId;
        postPicture(job.id, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                    limits.maxSide, limits.maxJpegScans, limits.fitSide,
                    limits.budgetSeconds * 1000.0);
    }
    impl_->jobs.push_back(std::move(job));
}

void PictureWorker::dispatchResults() {
    const uint64_t now = impl_->turn++;
    for (auto it = impl_->jobs.begin(); it != impl_->jobs.end();) {
        int size[2] = {0, 0};
        const int state = it->turn >= now ? 0 : it->id ? pollPicture(it->id, size) : -1;
        if (state == 0) {
            ++it;
            continue;
        }
        Pixels pixels;
        if (state == 1 && size[0] > 0 && size[1] > 0) {
            pixels.width = size[0];
            pixels.height = size[1];
            pixels.rgba.resize(size_t(size[0]) * size_t(size[1]) * 4);
            takePicture(it->id, pixels.rgba.data());
        } else if (it->id) {
            dropPicture(it->id);
        }
        Impl::Job job = std::move(*it);
        it = impl_->jobs.erase(it);
        if (job.done) job.done(std::move(pixels));
        if (job.keep) job.keep->release();
    }
}

void PictureWorker::waitForAll(const std::function<bool()>&) {}

size_t PictureWorker::pending() const {
    return impl_->jobs.size();
}

} // namespace eng
