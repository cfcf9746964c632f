// What every runtime reads before its first frame: the data folder, the input script, the
// settings and the trace. The same on every platform, so a run refused on one is refused on all.
#pragma once
#include "eng/Runtime.h"
#include <string>
#include <vector>

namespace eng {

/// Points the data folder at --data-dir (or the platform's own), reads and orders the script,
/// loads the settings (the program's ini text when it gives one, else the data folder's
/// settings.ini), applies --set and opens the trace. False with what is wrong in `error`: the
/// run must not start.
bool prepareRun(const RunOptions& options, std::vector<ScriptCommand>& script, std::string& error);

} // namespace eng
