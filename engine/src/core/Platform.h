// What each platform does its own way. Every platform defines these in a file of its own
// (desktop/, android/, web/), which engine/sources.cmake picks: no conditional in shared code.
#pragma once
#include <string>

namespace eng::platform {

/// Writes one log line, already made safe for a terminal, where the platform keeps its log.
void writeLogLine(const std::string& line);

/// The folder for the save and settings.ini when the command line names none.
std::string defaultDataFolder(const std::string& app);

/// True where the game's window is the whole screen (a phone's), not one the player sizes.
bool windowFillsScreen();

/// True where the process ends when the run does (a desktop or headless program), so that a
/// quitting run may leave its memory, threads and devices to the system; false where the
/// process outlives the run (a phone's app, a page).
bool processEndsWithRun();

} // namespace eng::platform
