/*
 * Measures the phases of each desktop frame and keeps them in memory, writing the file only on
 * destruction. For each frame the calls run started, drawn, presenting, presented; without a path
 * every one does nothing.
 */
#include "core/FrameLog.h"
#include "eng/Log.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace eng::runtime {

namespace {
double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

FrameLog::FrameLog() {
    if (const char* p = std::getenv("SKYVOLT_FRAME_LOG")) path_ = p;
    if (!path_.empty()) frames_.reserve(60 * 600);
}

void FrameLog::started() {
    if (!path_.empty()) start_ = nowMs(), wait_ = 0, asked_ = 0;
}

void FrameLog::drawn() {
    if (!path_.empty()) drawn_ = nowMs();
}

void FrameLog::presenting(double askedSeconds) {
    if (path_.empty()) return;
    swapStart_ = nowMs();
    wait_ = swapStart_ - drawn_;
    asked_ = askedSeconds * 1e3;
}

void FrameLog::presented() {
    if (path_.empty()) return;
    double now = nowMs();
    // The first frame has no predecessor to measure from, so it only sets `last_`. Work leaves out
    // the wait: started at 0, drawn at 5, swap begun at 14 and done at 16 gives wait 9 and work 7.
    if (last_ >= 0)
        frames_.push_back({now - last_, now - start_ - wait_, wait_, asked_, now - swapStart_});
    last_ = now;
}

FrameLog::~FrameLog() {
    if (path_.empty()) return;
    FILE* f = std::fopen(path_.c_str(), "w");
    if (!f) {
        log("frame log: cannot write %s", path_.c_str());
        return;
    }
    for (const Frame& fr : frames_)
        std::fprintf(f, "%.3f %.3f %.3f %.3f %.3f\n", fr.interval, fr.work, fr.wait, fr.asked,
                     fr.swap);
    std::fclose(f);
}

} // namespace eng::runtime
