// The desktop game quits at once while its icon downloads hang, instead of waiting for them.
#include "StallingServer.h"
#include "TestSupport.h"
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace testing_support;

TEST(DesktopStall, QuitDoesNotWaitForAStalledIconList) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    StallingServer stall;
    TempDir io;
    // Launch count 2 first, so that the real run opens the title and asks for its list.
    ASSERT_EQ(
        runSkyvolt({"--headless", "--no-draw", "--frames", "2", "--data-dir", io.path()}).status,
        0);
    std::string cmd = "SDL_VIDEODRIVER=x11 xvfb-run -a -s '-screen 0 800x1000x24' '" +
                      std::string(SKYVOLT_BINARY) + "' --frames 60 --data-dir '" + io.path() +
                      "' --set icon_list_url=" + stall.url("/icon/txt/list_android.txt") +
                      " --trace '" + io.file("t.jsonl") + "' >'" + io.file("out") + "' 2>&1";
    auto start = std::chrono::steady_clock::now();
    int st = std::system(cmd.c_str());
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(WIFEXITED(st)) << readText(io.file("out"));
    EXPECT_EQ(WEXITSTATUS(st), 0) << readText(io.file("out"));
    auto trace = readJsonLines(io.file("t.jsonl"));
    ASSERT_FALSE(eventsOf(trace, "http").empty()) << "the title never asked for its list";
    EXPECT_EQ(stall.accepted(), 1);
    ASSERT_FALSE(eventsOf(trace, "quit").empty());
    // A second of frames and the display's start-up, far from the transfer's 20 s time-out.
    EXPECT_LT(seconds, 10.0);
}
