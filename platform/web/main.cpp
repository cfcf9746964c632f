// Browser entry: the page passes the command line; settings come from the page, pictures and
// sounds from the preloaded data file, the save folder from IndexedDB. The game then runs on
// the page's animation frames after main has returned.
#include "Constants.h"
#include "Launch.h"
#include "WebHost.h"
#include "eng/Log.h"
#include <cstdlib>
#include <emscripten.h>
#include <memory>

namespace {

// The page's settings block, in the form of settings.ini.
EM_JS(char*, pageSettings, (), {
    var s = Module.skyvoltSettings || "";
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});

EM_JS(void, reportStartFailure, (), {
    if (Module.skyvoltFailed) Module.skyvoltFailed();
});

} // namespace

int main(int argc, char** argv) {
    eng::RunOptions options;
    options.stageCount = STAGE_COUNT;
    std::string error;
    if (!eng::parseCommandLine(argc, argv, options, error)) {
        eng::log("web: %s", error.c_str());
        reportStartFailure();
        return 2;
    }
    char* ini = pageSettings();
    options.settingsIni = ini ? ini : "";
    std::free(ini);
    // Recorded as headless runs record them, so the console shows what the game asked for.
    const int status =
        launchGame(options, "/assets", eng::Host::traced(std::make_unique<WebHost>()));
    if (status != 0) reportStartFailure();
    return status;
}
