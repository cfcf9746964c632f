// Desktop and headless entry: reads the command line, wires the runtime to the game.
#include "Constants.h"
#include "DesktopHost.h"
#include "GameApplication.h"
#include "GameLayer.h"
#include "GameSettings.h"
#include "eng/FileUtils.h"
#include "eng/Host.h"
#include "eng/Log.h"
#include "eng/Runtime.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// A build runs from its source tree's assets; an installed copy keeps them beside itself.
std::string findAssets(const char* argv0) {
    // Tests point a run at a prepared asset folder.
    if (const char* env = std::getenv("SKYVOLT_ASSETS"); env && *env) return env;
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = argv0;
    for (auto dir : {self.parent_path() / "assets", self.parent_path() / "../share/skyvolt/assets"})
        if (std::filesystem::is_directory(dir, ec)) return dir.string();
#ifdef SKYVOLT_SOURCE_ASSETS
    return SKYVOLT_SOURCE_ASSETS;
#else
    return "assets";
#endif
}

} // namespace

int main(int argc, char** argv) {
    eng::RunOptions options;
    std::string error;
    if (!eng::parseCommandLine(argc, argv, options, error)) {
        std::fprintf(stderr, "skyvolt: %s\n", error.c_str());
        std::fprintf(
            stderr,
            "usage: skyvolt [--headless] [--no-draw] [--frames N] [--stage N] [--script FILE] "
            "[--trace FILE] [--data-dir DIR] [--frame-size WxH] [--set KEY=VALUE]...\n");
        return 2;
    }
    eng::log("main: skyvolt starting");
    declareSettings();
    eng::FileUtils::getInstance().setAssetRoot(findAssets(argv[0]));
    if (!options.headless) eng::Host::install(std::make_unique<DesktopHost>());
    GameApplication::setStartStage(options.stage);
    options.windowTitle = GAME_TITLE;
    options.windowIcon = "Retina/player_jump.png";
    // The arrow keys and a controller hold a thumb on a half of the control band, in a stage only.
    options.thumbs = {&GameLayer::isPlaying, {80, 60}, {240, 60}};
    // Our own games' icons, where the phone shows the host's banner.
    options.strip = {{"hoshi_catch.png", "kumo_jump.png", "sakana_swim.png", "yuki_run.png"},
                     {24, 32, 64, 255},
                     50};
    GameApplication app;
    return eng::runGame(options, app, nullptr);
}
