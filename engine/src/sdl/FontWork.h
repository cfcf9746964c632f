// Where font work runs: a thread of its own where the platform has threads, the main thread on
// a page. One thread at a time works on the fonts: that one, or the main thread once it waited.
#pragma once
#include <functional>

namespace eng::font_work {

/// Makes the thread now (the first post makes it otherwise); it waits idle for work.
void start();
/// Runs `job` after the work posted before it; at once where there is no thread.
void post(std::function<void()> job);
/// Work that only saves later labels time (opening fonts ahead): dropped where there is no
/// thread, as it would only hold up the main thread now instead of later.
void postAhead(std::function<void()> job);
/// Returns once everything posted is done.
void waitIdle();
/// Drops the work not yet begun and ends the thread once the job under way is done; a later
/// post makes it again.
void stop();

} // namespace eng::font_work
