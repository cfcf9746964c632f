// Sounds decode on a thread of their own ("sv-sound"), in the order asked for.
#include "core/Jobs.h"
#include "sdl/SoundLoader.h"
#include <SDL.h>

namespace eng {

struct SoundWork {
    std::unique_ptr<Jobs> thread;
    size_t queued = 0; // files posted and not yet decoded, under mu
};

Audio::Impl::Impl() : work(std::make_unique<SoundWork>()) {}

Audio::Impl::~Impl() = default;

void Audio::Impl::submit(SoundJob job) {
    {
        std::lock_guard<std::mutex> lk(mu);
        job.turn = turn;
        ++unfinished[turn];
        ++work->queued;
    }
    work->thread->post([this, job = std::move(job)](const std::atomic<bool>&) mutable {
        run(job);
        bool dry;
        {
            std::lock_guard<std::mutex> lk(mu);
            if (--unfinished[job.turn] == 0) unfinished.erase(job.turn);
            dry = --work->queued == 0;
            if (job.measured) *job.measured = true;
        }
        idle.notify_all();
        // Headless, nothing is left open between files, so exit has nothing to close.
        if (dry && !withDevice) closeMixer();
    });
}

void Audio::Impl::startLoader() {
    if (work->thread) return;
    quit = false;
    work->queued = 0;
    work->thread = std::make_unique<Jobs>("sv-sound", 1, [this] {
        closeMixer();
        // SDL keeps per-thread state (its error text) for threads it did not make, and frees
        // it only when asked.
        SDL_TLSCleanup();
    });
}

void Audio::Impl::loadLibrary() {
    // Ahead of the first file, while the launch goes on; a failure is told with that file.
    std::lock_guard<std::mutex> lk(mu);
    if (work->thread) work->thread->post([](const std::atomic<bool>&) { mixerLib(nullptr); });
}

void Audio::Impl::handOver() {
    if (work->thread) work->thread->handOver();
}

void Audio::Impl::stopLoader() {
    std::unique_ptr<Jobs> ending;
    {
        std::lock_guard<std::mutex> lk(mu);
        quit = true;
        ending = std::move(work->thread);
    }
    idle.notify_all();
    // Files not yet begun are dropped: exit waits for one file at most.
    ending.reset();
}

} // namespace eng
