// A signal or a closed window ends the program at once, whatever the network is doing: a server
// that never answers, or a host name whose lookup hangs.
#include "Spawn.h"
#include "StallingServer.h"
#include "TestSupport.h"
#include <csignal>
#include <cstdlib>

using namespace testing_support;

namespace {

constexpr const char* kListPath = "/icon/txt/list_android.txt";

// Lookups of ".hang.test" names hang in the child for a minute, far longer than it may take.
Child::Environment hangingLookups(const TempDir& dir) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The preloaded library comes before the sanitizer's runtime; that order is meant.
    return {{"LD_PRELOAD", SKYVOLT_HANGING_LOOKUP},
            {"SKYVOLT_HANG_MARK", dir.file("hanging")},
            {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0"}};
}

// Until `ready` holds, at most ten seconds.
template <class F> bool waitFor(F ready) {
    for (int i = 0; i < 2000 && !ready(); ++i) sleepMicros(5000);
    return ready();
}

// The second launch opens the title, which asks for its list at once.
void firstLaunch(const TempDir& dir) {
    ASSERT_EQ(
        runSkyvolt({"--headless", "--no-draw", "--frames", "2", "--data-dir", dir.path()}).status,
        0);
}

TEST(ExitWhileStalled, TermEndsAHeadlessRunWhileItsListHangs) {
    StallingServer stall;
    struct Case {
        const char* name;
        std::string url;
    } cases[] = {{"server never answers", stall.url(kListPath)},
                 {"lookup hangs", std::string("http://icons.hang.test") + kListPath}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        firstLaunch(dir);
        const std::string trace = dir.file("t.jsonl");
        // Each frame waits for the answers of the one before: here, for the list.
        Child child({"--headless", "--no-draw", "--frames", "100000", "--data-dir", dir.path(),
                     "--set", "icon_list_url=" + c.url, "--trace", trace},
                    dir.file("out"), hangingLookups(dir));
        // Frames running (the signal's handler in place) and the list under way.
        ASSERT_TRUE(waitFor([&] {
            return readText(trace).find("\"scene\"") != std::string::npos &&
                   (stall.accepted() > 0 || !readText(dir.file("hanging")).empty());
        })) << readText(dir.file("out"));
        child.signal(SIGTERM);
        // Far less than the transfer's time-out (20 s) or the lookup's hang (60 s).
        EXPECT_EQ(child.wait(5), 0) << readText(dir.file("out"));
        auto events = readJsonLines(trace);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back()["type"].str(), "quit");
    }
}

TEST(ExitWhileStalled, TermEndsTheDesktopGameWhileALookupHangs) {
    TempDir dir;
    firstLaunch(dir);
    const std::string trace = dir.file("t.jsonl");
    // The window on SDL's dummy video driver (the test's environment): SIGTERM closes it, as a
    // desktop session's logout does.
    Child child({"--data-dir", dir.path(), "--set",
                 std::string("icon_list_url=http://icons.hang.test") + kListPath, "--trace", trace},
                dir.file("out"), hangingLookups(dir));
    ASSERT_TRUE(waitFor([&] { return !readText(dir.file("hanging")).empty(); }))
        << readText(dir.file("out"));
    child.signal(SIGTERM);
    EXPECT_EQ(child.wait(5), 0) << readText(dir.file("out"));
    auto events = readJsonLines(trace);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["type"].str(), "quit");
}

} // namespace
