#include "sdl/DecodingPool.h"
#include "sdl/AssetFiles.h"
#include <SDL.h>
#include <algorithm>
#include <thread>
#include <vector>

namespace eng {

// A decoding error leaves SDL's message in the thread's own storage.
DecodingPool::DecodingPool()
    : workers_(std::make_unique<Jobs>("sv-decode", workerCount(), [] { SDL_TLSCleanup(); })) {}

DecodingPool::~DecodingPool() {
    workers_.reset();
    for (Job& j : jobs_)
        if (j.image) j.image->release();
}

int DecodingPool::workerCount() {
    unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 3u));
}

// The size from the file's header, so the budget counts a picture before decoding it.
size_t DecodingPool::headerBytes(const std::string& path) {
    unsigned char head[24];
    const size_t n = assets::readHead(path, head, sizeof head);
    unsigned w = 0, h = 0;
    return Image::peekSize(head, n, w, h) ? size_t(w) * size_t(h) * 4 : 0;
}

// The next job to give a place in the budget: the urgent one first, else the oldest, if it fits.
DecodingPool::Job* DecodingPool::nextToReserve() {
    Job* first = nullptr;
    for (Job& j : jobs_) {
        if (j.reserved) continue;
        if (j.file == urgent_) return &j;
        if (!first) first = &j;
    }
    if (held_) return nullptr;
    if (first && (heldBytes_ == 0 || heldBytes_ + first->bytes <= kBudgetBytes)) return first;
    return nullptr;
}

// Whenever the budget, the hold or the urgent one changes: what fits now goes to the workers.
void DecodingPool::feed() {
    std::vector<std::pair<std::string, std::string>> posted;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        while (Job* job = nextToReserve()) {
            job->reserved = true;
            heldBytes_ += job->bytes;
            posted.emplace_back(job->file, job->path);
        }
    }
    for (const auto& job : posted)
        workers_->post([this, file = job.first, path = job.second](const std::atomic<bool>&) {
            decode(file, path);
        });
}

// On a worker. A reserved job stays until it is finished and taken, or the workers are gone.
void DecodingPool::decode(const std::string& file, const std::string& path) {
    Image* img = Image::create();
    if (!img->initWithImageFile(path)) img->release(), img = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(jobs_.begin(), jobs_.end(),
                           [&](const Job& j) { return j.file == file && j.reserved; });
    it->image = img;
    it->finished = true;
    changed_.notify_all();
}

void DecodingPool::add(const std::string& file, const std::string& path) {
    Job j;
    j.file = file, j.path = path;
    j.bytes = headerBytes(path);
    asked_.insert(file);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(j));
    }
    feed();
}

RefPtr<Image> DecodingPool::take(const std::string& file) {
    auto find = [&] {
        return std::find_if(jobs_.begin(), jobs_.end(),
                            [&](const Job& j) { return j.file == file; });
    };
    {
        std::lock_guard<std::mutex> lock(mutex_);
        urgent_ = file;
    }
    feed(); // it may not have had its place in the budget yet
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return find()->finished; });
    return pop(lock, find());
}

std::pair<std::string, RefPtr<Image>> DecodingPool::takeOldest(bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (jobs_.empty() || (!wait && !jobs_.front().finished)) return {};
    std::string file = jobs_.front().file;
    lock.unlock();
    RefPtr<Image> img = take(file);
    return {file, std::move(img)};
}

RefPtr<Image> DecodingPool::pop(std::unique_lock<std::mutex>& lock, std::deque<Job>::iterator it) {
    RefPtr<Image> out(it->image);
    if (it->image) it->image->release(); // out holds the only reference
    handedBytes_ = it->bytes;
    asked_.erase(it->file);
    if (urgent_ == it->file) urgent_.clear();
    jobs_.erase(it);
    lock.unlock();
    return out;
}

void DecodingPool::made() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        heldBytes_ -= handedBytes_;
        handedBytes_ = 0;
    }
    workers_->handOver(); // the facility's record of the finished job goes
    feed();               // the budget has room again
}

void DecodingPool::hold(bool on) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = on;
    }
    feed();
}

size_t DecodingPool::budgetedBytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return heldBytes_;
}

} // namespace eng
