#include "sdl/FontWork.h"
#include <SDL.h>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace eng::font_work {

namespace {

// The thread is made once and waits for work: one made while another thread loads a library
// waits for the whole load.
class FontThread {
  public:
    void start() {
        std::lock_guard<std::mutex> lock(mutex_);
        startLocked();
    }
    void post(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(std::move(job));
            startLocked();
        }
        wake_.notify_one();
    }
    void waitIdle() {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }
    // A thread left running at exit could be inside a library that the exit is tearing down.
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!thread_.joinable()) return;
            quit_ = true;
            jobs_.clear();
        }
        wake_.notify_one();
        thread_.join();
    }

  private:
    void startLocked() {
        if (thread_.joinable() && !quit_) return;
        if (thread_.joinable()) {
            // Stopped while busy: wait for it before a second thread touches the fonts.
            mutex_.unlock();
            thread_.join();
            mutex_.lock();
        }
        quit_ = false;
        thread_ = std::thread([this] { run(); });
    }
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
            if (quit_) break;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            lock.unlock();
            job();
            lock.lock();
            busy_ = false;
            if (jobs_.empty()) idle_.notify_all();
        }
        lock.unlock();
        SDL_TLSCleanup(); // a font error left SDL's message in this thread's storage
    }
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false, quit_ = false;
    std::thread thread_;
};

// Never freed, so a job still running at exit touches nothing that is gone.
FontThread& thread() {
    static auto& t = *new FontThread;
    return t;
}

} // namespace

void start() {
    thread().start();
}

void post(std::function<void()> job) {
    thread().post(std::move(job));
}

void postAhead(std::function<void()> job) {
    thread().post(std::move(job));
}

void waitIdle() {
    thread().waitIdle();
}

void stop() {
    thread().stop();
}

} // namespace eng::font_work
