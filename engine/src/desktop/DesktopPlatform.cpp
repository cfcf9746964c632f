// The desktop's ways: a terminal's log, the XDG data folder, a window the player sizes.
#include "core/Platform.h"
#include <cstdio>
#include <cstdlib>

namespace eng::platform {

void writeLogLine(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::string defaultDataFolder(const std::string& app) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/" + app + "/";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/" + app + "/";
    return "./";
}

bool windowFillsScreen() {
    return false;
}

bool processEndsWithRun() {
    return true;
}

} // namespace eng::platform
