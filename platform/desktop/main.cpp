// Desktop and headless entry: reads the command line, wires the runtime to the game.
#include "DesktopHost.h"
#include "GameApplication.h"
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
        std::fputs(eng::kUsage, stderr);
        return 2;
    }
    eng::log("main: skyvolt starting");
    declareSettings();
    eng::FileUtils::getInstance().setAssetRoot(findAssets(argv[0]));
    if (!options.headless) eng::Host::install(std::make_unique<DesktopHost>());
    GameApplication::setStartStage(options.stage);
    GameApplication app;
    return eng::runGame(options, app, nullptr);
}
