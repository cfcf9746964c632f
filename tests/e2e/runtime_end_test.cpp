// How a headless run ends: signals after the frame in progress, and a bound when nothing gives one.
#include "Spawn.h"
#include "TestSupport.h"
#include <csignal>
#include <filesystem>

using namespace testing_support;

namespace {

// Headless, and in the window (SDL's dummy video driver here): there SDL makes SIGTERM and
// SIGINT its quit event, and the runtime catches SIGHUP itself.
TEST(RuntimeEnd, TermIntAndHangUpEndTheRunCleanlyWithTheTraceClosed) {
    for (bool headless : {true, false})
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(headless ? "headless" : "window") + ", signal " +
                         std::to_string(sig));
            TempDir dir;
            std::string trace = dir.file("trace.jsonl");
            // No bound at all but the quit line far away: only the signal ends this run soon.
            writeText(dir.file("s.txt"), "1000000000 quit\n");
            std::vector<std::string> args = {"--data-dir",      dir.path(), "--script",
                                             dir.file("s.txt"), "--trace",  trace};
            if (headless) args.insert(args.begin(), {"--headless", "--no-draw"});
            Child child(args);
            // Wait until frames are running, so the signal lands mid-run.
            for (int i = 0; i < 2000 && readText(trace).find("\"scene\"") == std::string::npos; ++i)
                sleepMicros(5000);
            sleepMicros(100000);
            child.signal(sig);
            EXPECT_EQ(child.wait(20), 0);
            auto events = readJsonLines(trace);
            ASSERT_FALSE(events.empty());
            EXPECT_EQ(events.back()["type"].str(), "quit");
            EXPECT_LT(events.back()["frame"].num(), 1e9);
        }
}

TEST(RuntimeEnd, RunWithoutFramesOrQuitEndsAGraceAfterTheLastLine) {
    TempDir dir;
    writeText(dir.file("s.txt"), "3 tap 10 10\n40 move 1 50 50\n");
    RunResult r = runSkyvolt(
        {"--headless", "--no-draw", "--data-dir", dir.path(), "--script", dir.file("s.txt")});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(r.trace.empty());
    EXPECT_EQ(r.trace.back()["type"].str(), "quit");
    // Frames 0..40 and the grace after them; the quit event counts the frames run.
    EXPECT_EQ(r.trace.back()["frame"].num(), 41 + eng::kHeadlessGraceFrames);

    RunResult bad = runSkyvolt({"--headless", "--frames"}, false);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("600 frames after the script's last line"), std::string::npos)
        << bad.err;
}

} // namespace
