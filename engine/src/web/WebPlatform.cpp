// The page's ways: the console's plain log, the save folder that IndexedDB keeps.
#include "core/Platform.h"
#include <cstdio>

namespace eng::platform {

void writeLogLine(const std::string& line) {
    // A page's stderr is the console's warnings; the game's lines are its plain log.
    std::printf("%s\n", line.c_str());
}

std::string defaultDataFolder(const std::string&) {
    return "/save/";
}

bool windowFillsScreen() {
    return false; // the page sizes its canvas itself
}

bool processEndsWithRun() {
    return false; // the page stays after its run
}

} // namespace eng::platform
