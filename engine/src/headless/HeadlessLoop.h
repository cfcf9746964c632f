// The headless frame loop: fixed 1/60 s frames, as fast as they run, each ending once the
// requests and decodings it started are answered, so every run of a script is the same run.
#pragma once
#include "eng/Runtime.h"
#include <vector>

namespace eng::runtime {

class Session;

/// How many frames the run has: --frames, none when a quit line ends it (-1), or else the last
/// script line plus the grace.
long headlessFrameBound(const RunOptions& options, const std::vector<ScriptCommand>& script);

/// Plays `script` to its end, a quit, the bound, or SIGTERM, SIGINT or SIGHUP (after the frame
/// in progress). Returns the exit status.
int runHeadlessLoop(const RunOptions& options, Session& session,
                    const std::vector<ScriptCommand>& script);

} // namespace eng::runtime
