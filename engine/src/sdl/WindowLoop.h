// The window's frame loop, the desktop's and the phone's: real time, paced to the frame
// interval, with the mouse, fingers, keys and controllers as a phone's input.
#pragma once
#include "eng/Runtime.h"
#include <functional>
#include <vector>

namespace eng::runtime {

class Lifecycle;
class Session;

/// Runs until the game ends, the window closes, --frames are done, a script's quit line, or
/// `stopAsked` says so (asked at the top of every frame). Returns the exit status.
int runWindowLoop(const RunOptions& options, Session& session,
                  const std::vector<ScriptCommand>& script, Lifecycle& lifecycle,
                  const std::function<bool()>& stopAsked);

} // namespace eng::runtime
