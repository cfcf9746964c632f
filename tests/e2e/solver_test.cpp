// The stage solver, run as a developer runs it: stages solved in parallel worker processes,
// reported in the order asked for, and runs written that the real binary plays to a clear.
#include "TestSupport.h"
#include <sys/wait.h>

namespace {

using testing_support::eventsOf;
using testing_support::Json;
using testing_support::readText;
using testing_support::runSkyvolt;
using testing_support::TempDir;

TEST(SolverTest, SolvesStagesInParallelAndTheirRunsClearInTheGame) {
    TempDir dir;
    // Stage 2 is asked for before stage 1, so a report sorted by stage number fails the order
    // check below. Standard error goes into the report as well, and a failed assertion can then
    // print what the solver said.
    const std::string cmd = std::string("'") + SKYVOLT_SOLVER + "' --stage 2 --stage 1 --jobs 2" +
                            " --out '" + dir.path() + "' >'" + dir.file("report") + "' 2>&1";
    const int st = std::system(cmd.c_str());
    const std::string report = readText(dir.file("report"));
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << report;
    const size_t two = report.find("stage  2: cleared"), one = report.find("stage  1: cleared");
    ASSERT_NE(two, std::string::npos) << report;
    ASSERT_NE(one, std::string::npos) << report;
    EXPECT_LT(two, one) << report;
    EXPECT_NE(report.find("2 stages in"), std::string::npos) << report;

    for (int stage : {1, 2}) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        const std::string script = dir.file("stage0" + std::to_string(stage) + ".txt");
        ASSERT_FALSE(readText(script).empty());
        // A fresh data directory for each stage keeps the save of one run out of the next.
        TempDir data;
        auto r = runSkyvolt({"--headless", "--no-draw", "--stage", std::to_string(stage),
                             "--script", script, "--data-dir", data.path(), "--frames", "900"});
        ASSERT_EQ(r.status, 0) << r.err;
        bool cleared = false;
        // An exit status of 0 does not tell a clear from a miss, so the trace decides: fm007.wav
        // marks a miss and power32.wav the clear.
        for (const Json& s : eventsOf(r.trace, "sound")) {
            EXPECT_NE(s["file"].str(), "fm007.wav") << "missed at frame " << s["frame"].num();
            cleared = cleared || s["file"].str() == "power32.wav";
        }
        EXPECT_TRUE(cleared);
    }
}

TEST(SolverTest, RefusesBadArguments) {
    // In turn: no arguments, a negative job count, a zero beam and an unknown option.
    for (const char* args : {"", "--stage 1 --jobs -1", "--stage 1 --beam 0", "--bogus"}) {
        SCOPED_TRACE(args);
        const std::string cmd =
            std::string("'") + SKYVOLT_SOLVER + "' " + args + " >/dev/null 2>&1";
        const int st = std::system(cmd.c_str());
        // Exactly 2 is required, so a solver the shell cannot find, which gives 127, does not pass
        // for a refusal.
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 2);
    }
}

} // namespace
