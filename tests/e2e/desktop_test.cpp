// The desktop runtime in a real window on a virtual display.
#include "TestSupport.h"
#include <SDL.h>
#include <SDL_image.h>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace testing_support;

TEST(Desktop, WindowRunsTheLaunchAndEndsCleanly) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    TempDir io;
    std::string cmd = "SDL_VIDEODRIVER=x11 xvfb-run -a -s '-screen 0 800x1000x24' '" +
                      std::string(SKYVOLT_BINARY) + "' --frames 30 --data-dir '" + io.path() +
                      "' --trace '" + io.file("t.jsonl") + "' >'" + io.file("out") + "' 2>&1";
    int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st)) << readText(io.file("out"));
    EXPECT_EQ(WEXITSTATUS(st), 0) << readText(io.file("out"));
    auto trace = readJsonLines(io.file("t.jsonl"));
    auto scenes = eventsOf(trace, "scene");
    ASSERT_FALSE(scenes.empty()) << readText(io.file("out"));
    EXPECT_EQ(scenes[0]["layer"].str(), "HelpLayer");
    ASSERT_FALSE(eventsOf(trace, "quit").empty());
    EXPECT_EQ(eventsOf(trace, "quit")[0]["frame"].num(), 30);
}

namespace {
// Colour of a screenshot's pixel (x, y from the top-left), as 0xRRGGBB.
unsigned pixelAt(const std::string& png, int x, int y) {
    SDL_Surface* raw = IMG_Load(png.c_str());
    if (!raw) return 0xFFFFFFFFu;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return 0xFFFFFFFFu;
    const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    unsigned rgb = (p[0] << 16) | (p[1] << 8) | p[2];
    SDL_FreeSurface(s);
    return rgb;
}
} // namespace

// The phone shows the host's banner around the result screen; the desktop shows a strip of ours
// below the game area, and its host calls go to the trace too.
TEST(Desktop, ResultScreenShowsOurStripBelowTheGameAndLeavingHidesIt) {
    setenv("SDL_VIDEODRIVER", "dummy", 0); // a window with no display
    TempDir dir;
    const std::string script = "10 down 0 200 60\n11 up 0 200 60\n"
                               "240 screenshot " +
                               dir.file("result.png") + "\n" +
                               "241 key 6\n"
                               "290 screenshot " +
                               dir.file("title.png") + "\n" + "291 quit\n";
    writeText(dir.file("s.txt"), script);
    // No --headless: the desktop runtime, in SDL's dummy video driver.
    RunResult r = runSkyvolt({"--stage", "1", "--frame-size", "320x618", "--data-dir", dir.path(),
                              "--script", dir.file("s.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> host;
    for (const Json& e : eventsOf(r.trace, "host")) host.push_back(e["method"].str());
    EXPECT_EQ(host, (std::vector<std::string>{"showAllJNI", "hideAllJNI"}));

    // 320 x 618: the game area takes the top 568 rows, the strip the 50 below.
    EXPECT_EQ(pixelAt(dir.file("result.png"), 2, 600), 0x182040u) << "the strip's colour";
    EXPECT_NE(pixelAt(dir.file("result.png"), 2, 560), 0x182040u) << "the game area above it";
    EXPECT_NE(pixelAt(dir.file("title.png"), 2, 600), 0x182040u) << "gone with the result screen";
}

// A window's renderer lost and made anew (as a phone's graphics context can be): the game's
// textures and the strip's own pictures come back, and the frame is the same as before.
TEST(Desktop, TheWindowsRendererMadeAnewDrawsTheSameFrameStripIncluded) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    TempDir dir;
    const std::string before = dir.file("before.png"), after = dir.file("after.png");
    writeText(dir.file("s.txt"), "10 down 0 200 60\n11 up 0 200 60\n240 screenshot " + before +
                                     "\n241 device-reset\n241 screenshot " + after +
                                     "\n242 quit\n");
    RunResult r = runSkyvolt({"--stage", "1", "--frame-size", "320x618", "--data-dir", dir.path(),
                              "--script", dir.file("s.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pixelAt(after, 2, 600), 0x182040u) << "the strip is drawn";
    const std::string shot = readText(before);
    ASSERT_FALSE(shot.empty());
    EXPECT_TRUE(shot == readText(after)) << "the frame after the reset differs";
}
