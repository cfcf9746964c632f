// Files the player's system hands us that are not plain files: a FIFO, a device, a folder, a
// file far too big. None may hang or kill the launch.
#include "Spawn.h"
#include "TestSupport.h"
#include <filesystem>
#include <sys/stat.h>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

struct Odd {
    const char* name;
    void (*make)(const std::string& path);
    const char* why; // what the game says of it
};

const Odd kOddFiles[] = {
    {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "is a FIFO"},
    {"link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
     "is a character device"},
    {"folder", [](const std::string& p) { fs::create_directory(p); }, "is a folder"},
    // Sparse: takes no room, yet says it holds 4 GB.
    {"huge file",
     [](const std::string& p) {
         writeText(p, "");
         fs::resize_file(p, 4ull << 30);
     },
     "is larger than"},
};

struct Finished {
    int status;
    std::string err;
    std::vector<Json> trace;
};

// Bounded: a run that blocks on the file is killed and fails the test instead of hanging it.
Finished run(const TempDir& dir, std::vector<std::string> args) {
    const std::string trace = dir.file("trace.jsonl"), out = dir.file("out.txt");
    args.insert(args.end(), {"--trace", trace});
    Child child(args, out);
    Finished f{child.wait(60), readText(out), {}};
    if (fs::exists(trace)) f.trace = readJsonLines(trace);
    return f;
}

TEST(OutsideFiles, SettingsThatAreNotAFileAreSaidOnceAndTheGamePlaysOnDefaults) {
    for (const Odd& odd : kOddFiles) {
        SCOPED_TRACE(odd.name);
        TempDir dir;
        odd.make(dir.file("settings.ini"));
        Finished r =
            run(dir, {"--headless", "--no-draw", "--frames", "3", "--data-dir", dir.path()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("settings: " + dir.file("settings.ini") + " " + odd.why),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("the built-in settings are used"), std::string::npos);
        EXPECT_FALSE(eventsOf(r.trace, "scene").empty()) << "the first screen opened";
    }
}

TEST(OutsideFiles, ScriptThatIsNotAFileIsABadArgument) {
    for (const Odd& odd : kOddFiles) {
        SCOPED_TRACE(odd.name);
        TempDir dir;
        odd.make(dir.file("s.txt"));
        Finished r = run(dir, {"--headless", "--no-draw", "--data-dir", dir.path(), "--script",
                               dir.file("s.txt")});
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("cannot read script " + dir.file("s.txt") + ": " + odd.why),
                  std::string::npos)
            << r.err;
        EXPECT_TRUE(eventsOf(r.trace, "scene").empty());
    }
}

TEST(OutsideFiles, SaveOrJournalThatIsNotAFileIsSaidAndPlayGoesOnWithoutIt) {
    for (const char* name : {"tavuro.db", "tavuro.db-journal"}) {
        for (const Odd& odd : kOddFiles) {
            SCOPED_TRACE(std::string(name) + ": " + odd.name);
            TempDir dir;
            odd.make(dir.file(name));
            Finished r =
                run(dir, {"--headless", "--no-draw", "--frames", "3", "--data-dir", dir.path()});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_NE(r.err.find("save: " + dir.file(name) + " " + odd.why), std::string::npos)
                << r.err;
            EXPECT_NE(r.err.find("DB OPEN 失敗"), std::string::npos);
            EXPECT_FALSE(eventsOf(r.trace, "scene").empty()) << "the first screen opened";
        }
    }
}

TEST(OutsideFiles, SettingsErrorsReachTheTerminalPrintableAndCapped) {
    struct Case {
        const char* name;
        std::string key;
        std::string shown; // how stderr names the key (a prefix of it for the long one)
    };
    const Case cases[] = {
        {"escape sequences", "a\x1b]0;title\x07\x1b[2Jb", "'a\\x1b]0;title\\x07\\x1b[2Jb'"},
        {"nul inside", std::string("share\0_url", 10), "'share\\x00_url'"},
        // as long as a settings file may be
        {"60 KB", std::string(60000, 'k'), "'kkkkkkkk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeText(dir.file("settings.ini"), c.key + " = 1\n");
        Finished r = run(dir, {"--headless", "--frames", "1", "--data-dir", dir.path()});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("settings.ini line 1: unknown setting " + c.shown), std::string::npos)
            << r.err.substr(0, 300);
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
        EXPECT_EQ(r.err.find('\0'), std::string::npos);
        EXPECT_LT(r.err.size(), 4000u);
    }
}

} // namespace
