// Browser entry: the page passes the command line; settings come from the page, pictures and
// sounds from the preloaded data file, the save folder from IndexedDB.
#include "Constants.h"
#include "GameApplication.h"
#include "GameLayer.h"
#include "GameSettings.h"
#include "WebHost.h"
#include "eng/FileUtils.h"
#include "eng/Host.h"
#include "eng/Log.h"
#include "eng/WebRuntime.h"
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
    eng::log("main: skyvolt starting");
    declareSettings();
    eng::FileUtils::getInstance().setAssetRoot("/assets");
    // Recorded as headless runs record them, so the console shows what the game asked for.
    eng::Host::install(eng::Host::traced(std::make_unique<WebHost>()));
    GameApplication::setStartStage(options.stage);
    // The arrow keys and a controller hold a thumb on a half of the control band, in a stage only.
    options.thumbs = {&GameLayer::isPlaying, {80, 60}, {240, 60}};
    static GameApplication app; // the page keeps running after main returns
    char* ini = pageSettings();
    std::string settings = ini ? ini : "";
    std::free(ini);
    if (!eng::runGameWeb(options, settings, app, nullptr)) {
        reportStartFailure();
        return 1;
    }
    return 0;
}
