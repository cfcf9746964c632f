// A page has no threads: sounds decode on the main loop, one file a frame, so that the seven
// files asked for when the stages' files arrive (the first one opening the page's sound output)
// are seven frames' work instead of one long frame. A measurement decodes where it is asked for.
#include "eng/Log.h"
#include "sdl/SoundLoader.h"
#include <deque>

namespace eng {

struct SoundWork {
    std::deque<SoundJob> queued;
};

namespace {

void logNotes(std::deque<std::pair<uint64_t, std::string>>& notes) {
    std::deque<std::pair<uint64_t, std::string>> lines;
    lines.swap(notes);
    for (auto& [turn, line] : lines) log("%s", line.c_str());
}

} // namespace

Audio::Impl::Impl() : work(std::make_unique<SoundWork>()) {}

Audio::Impl::~Impl() = default;

void Audio::Impl::submit(SoundJob job) {
    if (!job.measured) {
        work->queued.push_back(std::move(job));
        return;
    }
    run(job);
    *job.measured = true;
    logNotes(notes);
    if (!withDevice) closeMixer();
}

void Audio::Impl::startLoader() {}

void Audio::Impl::loadLibrary() {}

void Audio::Impl::handOver() {
    if (work->queued.empty()) return;
    SoundJob job = std::move(work->queued.front());
    work->queued.pop_front();
    run(job);
    logNotes(notes);
    if (!withDevice && work->queued.empty()) closeMixer();
}

void Audio::Impl::stopLoader() {
    work->queued.clear();
    closeMixer();
}

} // namespace eng
