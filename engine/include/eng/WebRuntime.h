// The browser runtime: the same frame loop as the desktop, driven by the page's animation frames.
#pragma once
#include "eng/Runtime.h"
#include <functional>
#include <string>

namespace eng {

class Application;

/// Sets the game up as `runGame` does, with settings in ini form from the page, then hands the
/// frame loop to the browser and returns. Frames advance with the clock in steps of the frame
/// interval; while an input script has lines left, every animation frame is exactly one step,
/// so a recorded run plays as it does headless. A `screenshot` line holds the game on its frame
/// until the page calls skyvolt_resume(). False when the settings or the script are refused.
bool runGameWeb(const RunOptions& options, const std::string& settingsIni, Application& app,
                const std::function<void(int)>& openStage);

} // namespace eng
