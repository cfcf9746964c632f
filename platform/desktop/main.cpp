// Desktop and headless entry: reads the command line, wires the runtime to the game.
#include "Constants.h"
#include "DesktopHost.h"
#include "Launch.h"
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
    for (auto dir : {self.parent_path() / "assets", self.parent_path() / SKYVOLT_INSTALLED_ASSETS})
        if (std::filesystem::is_directory(dir, ec)) return dir.string();
#ifdef SKYVOLT_SOURCE_ASSETS
    return SKYVOLT_SOURCE_ASSETS;
#else
    return "assets";
#endif
}

const char* const kOptions =
    "\nPlays the game in a window; --headless runs it without one, for tests and tools.\n"
    "  --headless          no window or sound, a fixed 1/60 s a frame\n"
    "  --no-draw           draw only the frames a script takes a screenshot of\n"
    "  --frames N          quit after N frames\n"
    "  --stage N           open stage N at once after the launch\n"
    "  --script FILE       input lines, FRAME VERB ARGS\n"
    "  --trace FILE        log lines, sounds, scenes, host calls and requests as JSON Lines\n"
    "  --data-dir DIR      where the save and settings.ini live\n"
    "                      (default $XDG_DATA_HOME/skyvolt or ~/.local/share/skyvolt)\n"
    "  --frame-size WxH    the window's first size, or the headless frame (default 640x1136)\n"
    "  --set KEY=VALUE     override a setting\n"
    "  --help, --version   print this help or the version, and exit\n";

} // namespace

int main(int argc, char** argv) {
    eng::RunOptions options;
    options.stageCount = STAGE_COUNT;
    std::string error;
    if (!eng::parseCommandLine(argc, argv, options, error)) {
        std::fprintf(stderr, "skyvolt: %s\n", error.c_str());
        std::fputs(eng::kUsage, stderr);
        return 2;
    }
    if (options.help) {
        std::fputs(eng::kUsage, stdout);
        std::fputs(kOptions, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("skyvolt %s\n", SKYVOLT_VERSION);
        return 0;
    }
    // Our own games' icons, where the phone shows the host's banner.
    options.strip = {{"hoshi_catch.png", "kumo_jump.png", "sakana_swim.png", "yuki_run.png"},
                     {24, 32, 64, 255},
                     50};
    std::unique_ptr<eng::Host> host;
    if (!options.headless) host = std::make_unique<DesktopHost>();
    return launchGame(options, findAssets(argv[0]), std::move(host));
}
