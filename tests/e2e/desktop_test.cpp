// The desktop runtime in a real window on a virtual display.
#include "TestSupport.h"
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
