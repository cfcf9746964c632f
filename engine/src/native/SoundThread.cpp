// Sounds decode on a thread of their own, in the order asked for.
#include "sdl/SoundLoader.h"
#include <SDL.h>
#include <thread>

namespace eng {

struct SoundWork {
    std::condition_variable wake;
    std::deque<SoundJob> queue;
    bool loadLib = false; // asked to load the mixer library ahead of the first file
    std::thread loader;
};

Audio::Impl::Impl() : work(std::make_unique<SoundWork>()) {}

Audio::Impl::~Impl() = default;

void Audio::Impl::loop() {
    bool libraryAsked = false;
    for (;;) {
        SoundJob job;
        bool loadLibrary = false;
        {
            std::unique_lock<std::mutex> lk(mu);
            work->wake.wait(lk, [&] {
                return quit || (work->loadLib && !libraryAsked) || !work->queue.empty();
            });
            if (quit) break;
            if (work->loadLib && !libraryAsked) {
                libraryAsked = loadLibrary = true;
            } else {
                job = std::move(work->queue.front());
                work->queue.pop_front();
            }
        }
        if (loadLibrary) {
            // Ahead of the first file, while the launch goes on; a failure is told with it.
            mixerLib(nullptr);
            continue;
        }
        run(job);
        bool dry;
        {
            std::lock_guard<std::mutex> lk(mu);
            if (--unfinished[job.turn] == 0) unfinished.erase(job.turn);
            dry = work->queue.empty();
            if (job.measured) *job.measured = true;
        }
        idle.notify_all();
        if (dry && !withDevice) closeMixer();
    }
    closeMixer();
    // SDL keeps per-thread state (its error text) for threads it did not make, and frees it
    // only when asked.
    SDL_TLSCleanup();
}

void Audio::Impl::submit(SoundJob job) {
    {
        std::lock_guard<std::mutex> lk(mu);
        job.turn = turn;
        ++unfinished[turn];
        work->queue.push_back(std::move(job));
    }
    work->wake.notify_one();
}

void Audio::Impl::startLoader() {
    if (work->loader.joinable()) return;
    quit = false;
    work->loader = std::thread([this] { loop(); });
}

void Audio::Impl::loadLibrary() {
    {
        std::lock_guard<std::mutex> lk(mu);
        work->loadLib = true;
    }
    work->wake.notify_all();
}

void Audio::Impl::stopLoader() {
    {
        // Files not yet begun are dropped: exit waits for one file at most.
        std::lock_guard<std::mutex> lk(mu);
        quit = true;
        work->queue.clear();
        work->loadLib = false;
    }
    work->wake.notify_all();
    idle.notify_all();
    if (work->loader.joinable()) work->loader.join();
}

} // namespace eng
