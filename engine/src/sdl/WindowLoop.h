// The window's frame loop, the desktop's and the phone's: real time, paced to the frame
// interval, with the mouse, fingers, keys and controllers as a phone's input.
#pragma once
#include "eng/Runtime.h"
#include <functional>
#include <vector>

struct SDL_Renderer;

namespace eng::runtime {

class Lifecycle;
class Session;

/// Runs until the game ends, the window closes, --frames are done, a script's quit line, or
/// `stopAsked` says so (asked at the top of every frame). Returns the exit status.
int runWindowLoop(const RunOptions& options, Session& session,
                  const std::vector<ScriptCommand>& script, Lifecycle& lifecycle,
                  const std::function<bool()>& stopAsked);

/// The loop's clock: seconds on the monotonic clock that waitUntil sleeps on.
double loopSeconds();

/// Returns at `due` on loopSeconds()'s clock, sleeping to it as a deadline, not for a span, so
/// that being put off before the call adds nothing. With `spin` > 0 the sleep ends that many
/// seconds early and the rest is spent awake, for a frame on time where the sleep wakes late.
void waitUntil(double due, double spin);

/// The awake end of the wait before a swap to `renderer`: none where the display paces the
/// frames (the swap waits for it) or on a phone (its battery), a millisecond elsewhere.
double awakeEndOfWait(SDL_Renderer* renderer);

} // namespace eng::runtime
