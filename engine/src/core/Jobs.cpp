#include "core/Jobs.h"
#include "eng/Log.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <vector>

namespace eng {

namespace {

struct Job {
    Jobs::Work work; // emptied by the thread that runs it
    Jobs::Done done;
    uint64_t turn = 0; // the main loop's turn when it was posted
    std::atomic<bool> cancelled{false};
    bool running = false, finished = false;
};

} // namespace

struct Jobs::Impl {
    mutable std::mutex mu;
    std::condition_variable wake;     // a job is queued, or the end
    std::condition_variable finished; // a job has finished
    // Every job in the order posted, until handed over or dropped; a running one is never
    // dropped, so a thread's pointer to it stays valid.
    std::deque<std::unique_ptr<Job>> jobs;
    std::deque<Job*> queue; // not yet started
    // Finished jobs still in `jobs`: changed under mu, read without it by handOver, which
    // nearly always finds none. The turn is the main loop's own, read under mu by post.
    std::atomic<size_t> finishedHeld{0};
    std::atomic<uint64_t> turn{0};
    bool quit = false;
    std::function<void()> atThreadEnd;
    std::vector<std::thread> threads;

    void serve(const std::string& name);
    void runHere(Job* job);
    bool allFinished() const;
    std::vector<std::unique_ptr<Job>> takeIf(bool (*drop)(const Job&, uint64_t turn));
};

void nameThisThread(const std::string& name) {
    // The kernel keeps 16 bytes with the terminating zero, and refuses a longer name outright.
    const std::string cut = name.substr(0, 15);
    pthread_setname_np(pthread_self(), cut.c_str());
}

void Jobs::Impl::serve(const std::string& name) {
    nameThisThread(name);
    std::unique_lock<std::mutex> lk(mu);
    for (;;) {
        wake.wait(lk, [this] { return quit || !queue.empty(); });
        if (quit) break;
        Job* job = queue.front();
        queue.pop_front();
        job->running = true;
        Work work = std::move(job->work);
        lk.unlock();
        work(job->cancelled);
        work = nullptr;
        lk.lock();
        job->running = false;
        job->finished = true;
        ++finishedHeld;
        finished.notify_all();
    }
    lk.unlock();
    if (atThreadEnd) atThreadEnd();
}

// Without threads the work is done at once, and still handed over on a later turn.
void Jobs::Impl::runHere(Job* job) {
    Work work = std::move(job->work);
    work(job->cancelled);
    std::lock_guard<std::mutex> lk(mu);
    job->finished = true;
    ++finishedHeld;
}

bool Jobs::Impl::allFinished() const {
    for (const auto& j : jobs)
        if (!j->finished && !j->cancelled) return false;
    return true;
}

// Moves out, in order, the jobs `drop` picks; running ones always stay.
std::vector<std::unique_ptr<Job>> Jobs::Impl::takeIf(bool (*drop)(const Job&, uint64_t turn)) {
    std::vector<std::unique_ptr<Job>> taken;
    for (auto it = jobs.begin(); it != jobs.end();) {
        if (!(*it)->running && drop(**it, turn)) {
            if ((*it)->finished) --finishedHeld;
            taken.push_back(std::move(*it));
            it = jobs.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

Jobs::Jobs(const std::string& name, int threads, std::function<void()> atThreadEnd)
    : impl_(std::make_unique<Impl>()) {
    impl_->atThreadEnd = std::move(atThreadEnd);
    for (int i = 1; i <= threads; ++i) {
        std::string own = threads > 1 ? name + "-" + std::to_string(i) : name;
        try {
            impl_->threads.emplace_back([this, own] { impl_->serve(own); });
        } catch (const std::system_error& e) {
            log("jobs: no thread %s (%s)", own.c_str(), e.what());
            break;
        }
    }
}

Jobs::~Jobs() {
    {
        std::lock_guard<std::mutex> lk(impl_->mu);
        impl_->quit = true;
        impl_->queue.clear();
        for (const auto& j : impl_->jobs) j->cancelled = true;
    }
    impl_->wake.notify_all();
    for (std::thread& t : impl_->threads) t.join();
    // Every `done` left goes here, on the thread that ends the facility.
    impl_->jobs.clear();
}

void Jobs::post(Work work, Done done) {
    auto job = std::make_unique<Job>();
    job->work = std::move(work);
    job->done = std::move(done);
    Job* raw = job.get();
    {
        std::lock_guard<std::mutex> lk(impl_->mu);
        job->turn = impl_->turn;
        impl_->jobs.push_back(std::move(job));
        if (!impl_->threads.empty()) impl_->queue.push_back(raw);
    }
    if (impl_->threads.empty())
        impl_->runHere(raw);
    else
        impl_->wake.notify_one();
}

void Jobs::handOver() {
    // Called every frame, nearly always with nothing to hand over: then without the lock. A job
    // that finishes meanwhile is handed over next turn, as if it had finished just after.
    if (impl_->finishedHeld.load(std::memory_order_acquire) == 0) {
        ++impl_->turn;
        return;
    }
    // A vector allocates nothing until a job is taken (a deque allocates as it is made).
    std::vector<std::unique_ptr<Job>> ready;
    {
        std::lock_guard<std::mutex> lk(impl_->mu);
        ready =
            impl_->takeIf([](const Job& j, uint64_t now) { return j.finished && j.turn < now; });
        ++impl_->turn;
    }
    for (auto& j : ready) {
        if (!j->cancelled && j->done) j->done();
        j.reset();
    }
}

void Jobs::waitForAll(const std::function<bool()>& stop) {
    std::unique_lock<std::mutex> lk(impl_->mu);
    auto done = [this] { return impl_->allFinished(); };
    if (!stop)
        impl_->finished.wait(lk, done);
    else
        while (!impl_->finished.wait_for(lk, std::chrono::milliseconds(5), done) && !stop()) {
        }
    ++impl_->turn;
}

void Jobs::cancel() {
    std::vector<std::unique_ptr<Job>> dropped;
    {
        std::lock_guard<std::mutex> lk(impl_->mu);
        impl_->queue.clear();
        for (const auto& j : impl_->jobs) j->cancelled = true;
        dropped = impl_->takeIf([](const Job&, uint64_t) { return true; });
    }
    // A waitForAll no longer waits for the running ones.
    impl_->finished.notify_all();
}

size_t Jobs::pending() const {
    std::lock_guard<std::mutex> lk(impl_->mu);
    size_t n = 0;
    for (const auto& j : impl_->jobs) n += !j->cancelled;
    return n;
}

} // namespace eng
