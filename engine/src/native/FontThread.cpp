// Font work on a thread of its own ("sv-fonts"), made once and idle until there is work: one
// made while another thread loads a library waits for the whole load.
#include "core/Jobs.h"
#include "sdl/FontWork.h"
#include <SDL.h>
#include <mutex>

namespace eng::font_work {

namespace {

std::mutex g_mu;
std::unique_ptr<Jobs> g_thread; // ended by stop(), or at exit after the job under way

Jobs& thread() {
    std::lock_guard<std::mutex> lock(g_mu);
    // A font error leaves SDL's message in the thread's storage.
    if (!g_thread) g_thread = std::make_unique<Jobs>("sv-fonts", 1, [] { SDL_TLSCleanup(); });
    return *g_thread;
}

} // namespace

void start() {
    thread();
}

void post(std::function<void()> job) {
    thread().post([job = std::move(job)](const std::atomic<bool>&) { job(); });
}

void postAhead(std::function<void()> job) {
    post(std::move(job));
}

void waitIdle() {
    Jobs* t;
    {
        std::lock_guard<std::mutex> lock(g_mu);
        t = g_thread.get();
    }
    if (!t) return;
    t->waitForAll();
    t->handOver(); // lets go of the finished jobs
}

void stop() {
    std::unique_ptr<Jobs> ending;
    {
        std::lock_guard<std::mutex> lock(g_mu);
        ending = std::move(g_thread);
    }
    // A thread left running at exit could be inside a library that the exit is tearing down:
    // the job under way is waited for, the rest dropped.
    ending.reset();
}

} // namespace eng::font_work
