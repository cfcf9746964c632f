// A page has no threads: font work runs where it is asked for, and nothing is done ahead.
#include "sdl/FontWork.h"

namespace eng::font_work {

void start() {}

void post(std::function<void()> job) {
    job();
}

void postAhead(std::function<void()>) {}

void waitIdle() {}

void stop() {}

} // namespace eng::font_work
