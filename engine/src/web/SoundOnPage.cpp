// A page has no threads: a sound decodes where it is asked for, and its line is logged at once,
// as this is the main loop.
#include "eng/Log.h"
#include "sdl/SoundLoader.h"

namespace eng {

struct SoundWork {};

Audio::Impl::Impl() = default;

Audio::Impl::~Impl() = default;

void Audio::Impl::submit(SoundJob job) {
    run(job);
    if (job.measured) *job.measured = true;
    std::deque<std::pair<uint64_t, std::string>> lines;
    lines.swap(notes);
    for (auto& [g, line] : lines) log("%s", line.c_str());
    if (!withDevice) closeMixer();
}

void Audio::Impl::startLoader() {}

void Audio::Impl::loadLibrary() {}

void Audio::Impl::handOver() {}

void Audio::Impl::stopLoader() {
    closeMixer();
}

} // namespace eng
