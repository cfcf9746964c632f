// The phone's ways: the system log, the app's private folder, a window that is the whole screen.
#include "core/Platform.h"
#include "eng/Log.h"
#include <SDL.h>
#include <SDL_system.h>
#include <android/log.h>

namespace eng::platform {

void writeLogLine(const std::string& line) {
    // A phone's stderr goes nowhere: its log is the system's.
    __android_log_write(ANDROID_LOG_DEBUG, "skyvolt", line.c_str());
}

std::string defaultDataFolder(const std::string&) {
    // The app's private folder; the game's name is not needed inside it.
    const char* internal = SDL_AndroidGetInternalStoragePath();
    if (internal && *internal) return std::string(internal) + "/";
    log("no internal storage: %s", SDL_GetError());
    return "./";
}

bool windowFillsScreen() {
    // Fullscreen makes SDL hide the system bars (immersive); a resizable window would keep the
    // navigation bar.
    return true;
}

bool processEndsWithRun() {
    return false; // the activity and its process stay; the next launch reuses them
}

} // namespace eng::platform
