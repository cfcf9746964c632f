// The libraries a launch loads off the main thread, and the worker threads it needs first.
#pragma once

namespace eng::runtime {

/// Makes every worker thread the launch needs, then starts the library loads, one after
/// another in the order the launch needs them. Returns at once.
void startWorkersAndLibraryLoads();

} // namespace eng::runtime
