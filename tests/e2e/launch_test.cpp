// The real binary from launch to its first screens, and how it copes with a bad data folder.
#include "TestSupport.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// The -1 defaults mean that no row was read; they differ from the values the tests expect, so a
// failed read cannot pass.
struct Row {
    int id = -1, no = -1, visit = -1;
};

// Reads the first row of the save, and leaves the defaults if the file, the table or the row is
// not there. Opening read-only also keeps the check itself from creating a missing file.
Row readRow(const std::string& db) {
    Row r;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "select id, no, visit_cnt from user_table", -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            r = {sqlite3_column_int(st, 0), sqlite3_column_int(st, 1), sqlite3_column_int(st, 2)};
        // The statement must be finalized before the close, since SQLite refuses to close a
        // connection that still has one. Finalizing a null statement does nothing, so a failed
        // prepare needs no branch of its own.
        sqlite3_finalize(st);
    }
    // Stands outside the `if` because SQLite can hand back a connection even when the open fails,
    // and that one has to be closed too.
    sqlite3_close(h);
    return r;
}

std::vector<std::string> logLines(const RunResult& r) {
    std::vector<std::string> out;
    for (auto& e : eventsOf(r.trace, "log")) out.push_back(e["text"].str());
    return out;
}

// Matches the whole line; use hasPrefix where the end of the line varies, as with a database error
// or a path.
bool hasLine(const RunResult& r, const std::string& line) {
    for (auto& l : logLines(r))
        if (l == line) return true;
    return false;
}

bool hasPrefix(const RunResult& r, const std::string& prefix) {
    for (auto& l : logLines(r))
        if (l.rfind(prefix, 0) == 0) return true;
    return false;
}

// A short run of five frames, enough to reach the first screen. The extra options follow the fixed
// ones.
RunResult launch(const std::string& dataDir, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--headless", "--frames", "5", "--data-dir", dataDir};
    args.insert(args.end(), extra.begin(), extra.end());
    return runSkyvolt(args);
}

// Gives an empty string when no scene was traced, so the caller's comparison fails instead of
// reading past an empty list.
std::string firstScene(const RunResult& r) {
    auto scenes = eventsOf(r.trace, "scene");
    return scenes.empty() ? "" : scenes[0]["layer"].str();
}

} // namespace

TEST(Launch, FirstLaunchShowsHelpAndCreatesTheSaveSecondShowsTitle) {
    TempDir data;
    RunResult first = launch(data.path());
    ASSERT_EQ(first.status, 0) << first.err;
    auto scenes = eventsOf(first.trace, "scene");
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes[0]["layer"].str(), "HelpLayer");
    EXPECT_EQ(scenes[0]["fade"].num(), 0);
    EXPECT_TRUE(hasLine(first, "初期データ 設定"));
    Row row = readRow(data.file("tavuro.db"));
    EXPECT_EQ(row.id, 1);
    EXPECT_EQ(row.no, 1);
    EXPECT_EQ(row.visit, 1);

    // The same folder again. This launch tries to insert the first row once more, and the refused
    // duplicate id is how it learns that the save exists, so the UNIQUE message is expected here.
    // The visit count goes from 1 to 2 while `no` keeps its value.
    RunResult second = launch(data.path());
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(firstScene(second), "TitleLayer");
    EXPECT_TRUE(hasLine(second, "初期データ 設定済み : UNIQUE constraint failed: user_table.id"));
    row = readRow(data.file("tavuro.db"));
    EXPECT_EQ(row.no, 1);
    EXPECT_EQ(row.visit, 2);
}

// The pair 360x640 and 360x639 pins the limit: at the same width, a height of 640 takes the Retina
// folder and 639 the normal one.
TEST(Launch, FrameHeightPicksThePictureFolder) {
    struct Case {
        const char* size;
        const char* line;
    } cases[] = {{"360x640", "-- Retina --"},
                 {"360x639", "-- normal --"},
                 {"1080x1920", "-- Retina --"},
                 {"320x480", "-- normal --"}};
    for (auto& c : cases) {
        TempDir data;
        RunResult r = launch(data.path(), {"--frame-size", c.size});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(hasLine(r, c.line)) << c.size;
    }
}

// The title scene is traced at frame 2, the frame of the tap, with a fade of 0.5 s. That is 30
// frames, over by about frame 32, so the 45 frames run past it and would show a second click or
// scene.
TEST(Launch, TapOnHelpClicksOnceAndFadesToTitle) {
    TempDir data;
    writeText(data.file("s.txt"), "2 tap 160 284\n");
    RunResult r = runSkyvolt({"--headless", "--frames", "45", "--data-dir", data.path(), "--script",
                              data.file("s.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    auto sounds = eventsOf(r.trace, "sound");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]["file"].str(), "cursor27.wav");
    auto scenes = eventsOf(r.trace, "scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1]["layer"].str(), "TitleLayer");
    EXPECT_EQ(scenes[1]["fade"].num(), 0.5);
    EXPECT_EQ(scenes[1]["frame"].num(), 2);
}

TEST(Launch, ScreenshotAndDumpShowTheFrameAsDrawn) {
    TempDir data;
    writeText(data.file("s.txt"),
              "1 screenshot " + data.file("shot.png") + "\n1 dump " + data.file("d.json") + "\n");
    RunResult r = runSkyvolt({"--headless", "--no-draw", "--frames", "3", "--data-dir", data.path(),
                              "--script", data.file("s.txt"), "--frame-size", "480x800"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fs::exists(data.file("shot.png")));
    std::string png = readText(data.file("shot.png"));
    ASSERT_GT(png.size(), 24u);
    // Reads a big-endian number from the PNG header: 8 signature bytes, 4 of length and 4 of chunk
    // type put the width at byte 16 and the height at 20. A width of 480 is stored as 00 00 01 E0,
    // or 256 + 224. The casts matter where char is signed, as E0 would otherwise turn negative and
    // spoil the upper bits.
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) |
               (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) |
               static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 480u);
    EXPECT_EQ(be32(20), 800u);
    Json dump = Json::parse(readText(data.file("d.json")));
    EXPECT_EQ(dump["frame"].num(), 1);
    EXPECT_EQ(dump["scene"].str(), "HelpLayer");
    const Json& layer = dump["root"]["children"][0];
    EXPECT_EQ(layer["class"].str(), "HelpLayer");
    EXPECT_EQ(layer["children"][0]["image"].str(), "help_back.png");
    // Half of a 320-wide game area, not half of the 480-pixel frame, which would be 240: dumps
    // give positions in the game's own units whatever the frame size.
    EXPECT_EQ(layer["children"][0]["wx"].num(), 160);
}

TEST(Launch, BadOptionOrScriptStopsBeforeTheFirstFrame) {
    TempDir data;
    RunResult bad = runSkyvolt({"--headless", "--colour", "blue"}, false);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--colour"), std::string::npos) << bad.err;
    writeText(data.file("s.txt"), "0 tap 1 2\n1 jump 3\n");
    RunResult script =
        runSkyvolt({"--headless", "--data-dir", data.path(), "--script", data.file("s.txt")});
    EXPECT_EQ(script.status, 2);
    EXPECT_NE(script.err.find("line 2"), std::string::npos) << script.err;
    EXPECT_TRUE(eventsOf(script.trace, "scene").empty());
    EXPECT_FALSE(fs::exists(data.file("tavuro.db"))) << "nothing ran";
    RunResult setting =
        runSkyvolt({"--headless", "--frames", "1", "--set", "no_such_key=1"}, false);
    EXPECT_EQ(setting.status, 2);
    EXPECT_NE(setting.err.find("no_such_key"), std::string::npos) << setting.err;
    // The real binary knows how many stages there are: 21 opened an empty field with no goal.
    RunResult stage = runSkyvolt({"--headless", "--frames", "1", "--stage", "21"}, false);
    EXPECT_EQ(stage.status, 2);
    EXPECT_NE(stage.err.find("no stage 21"), std::string::npos) << stage.err;
    // The trace's parent folder does not exist. The run has to stop there and not go on without a
    // trace, so it must not have made a save in `data` either.
    RunResult trace = runSkyvolt({"--headless", "--frames", "1", "--data-dir", data.path(),
                                  "--trace", data.file("no-such-folder/trace.jsonl")},
                                 false);
    EXPECT_EQ(trace.status, 2);
    EXPECT_NE(trace.err.find("cannot write trace"), std::string::npos) << trace.err;
    EXPECT_FALSE(fs::exists(data.file("tavuro.db"))) << "nothing ran";
}

// --help and --version answer on stdout and run nothing, wherever they stand after good options.
TEST(Launch, HelpAndVersionAnswerAndExit) {
    TempDir data;
    // What follows the answering option is not looked at: the unknown --bogus and the --frames
    // without a value would otherwise be errors, yet these runs end with status 0 and nothing on
    // stderr.
    struct Case {
        std::vector<std::string> args;
        std::string out; // what stdout starts with
    } cases[] = {
        {{"--version"}, std::string("skyvolt ") + SKYVOLT_VERSION + "\n"},
        {{"--headless", "--data-dir", data.path(), "--version", "--bogus"}, "skyvolt "},
        {{"--help"}, "usage: skyvolt "},
        {{"--headless", "--data-dir", data.path(), "-h", "--frames"}, "usage: skyvolt "},
    };
    for (const Case& c : cases) {
        RunResult r = runSkyvolt(c.args);
        EXPECT_EQ(r.status, 0) << c.args[0] << ": " << r.err;
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(r.trace.empty());
    }
    EXPECT_NE(runSkyvolt({"--help"}).out.find("--data-dir DIR"), std::string::npos);
    EXPECT_FALSE(fs::exists(data.file("tavuro.db"))) << "nothing ran";
}

// The data folder and the save file may be anything; the game logs and reaches its first screen.
TEST(LaunchFaults, UnwritableDataFolder) {
    TempDir tmp;
    writeText(tmp.file("plainfile"), "x");
    // A folder below a plain file can be neither made nor written, whoever runs the test.
    RunResult r = launch(tmp.file("plainfile/data"));
    // A save that cannot be opened is no reason to stop: the open, the table and the select each
    // log their failure, and the player gets the help screen as on a first launch.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(hasLine(r, "DB OPEN 失敗"));
    EXPECT_TRUE(hasPrefix(r, "テーブル作成失敗 : "));
    EXPECT_TRUE(hasLine(r, "Assert failed: Select UserTable error."));
    EXPECT_EQ(firstScene(r), "HelpLayer");
}

// The kernel refuses every byte written (a file size limit of 0 stands in for a full disk):
// the first launch says in plain words that nothing is saved, where, and why.
TEST(LaunchFaults, FirstLaunchWhereNothingCanBeWrittenSaysSoOnceForEachSave) {
    TempDir data, io;
    const std::string trace = io.file("trace.jsonl");
    // The trace goes through a pipe, which the limit does not touch.
    const std::string cmd = "(ulimit -f 0; trap '' XFSZ; exec '" + std::string(SKYVOLT_BINARY) +
                            "' --headless --no-draw --frames 5 --data-dir '" + data.path() +
                            "' --trace /dev/stdout 2>/dev/null) | cat > '" + trace + "'";
    // This is the status of `cat`, the last command in the pipe, and says nothing about the game;
    // the trace lines below do that.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // Filled by hand with the trace alone, so that the log and scene helpers can be used on a run
    // not started through runSkyvolt.
    RunResult r;
    r.trace = readJsonLines(trace);
    EXPECT_TRUE(hasPrefix(r, "テーブル作成失敗 : "));
    EXPECT_TRUE(
        hasPrefix(r, "save: could not write the new save to " + data.file("tavuro.db") + ": "));
    EXPECT_TRUE(
        hasPrefix(r, "save: could not write the launch count to " + data.file("tavuro.db") + ": "));
    // A table that was never made must not bring a second, puzzling error when the game comes to
    // use it.
    for (const std::string& line : logLines(r))
        EXPECT_EQ(line.find("no such table"), std::string::npos) << line;
    EXPECT_EQ(firstScene(r), "HelpLayer");
}

TEST(LaunchFaults, SaveFileThatIsNotADatabaseIsLeftAlone) {
    TempDir data;
    // Bytes without SQLite's file header, so SQLite itself rejects the file. The same string is
    // compared with the file after the run, which catches even a partial write.
    std::string junk(4096, '\x5a');
    writeText(data.file("tavuro.db"), junk);
    RunResult r = launch(data.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(hasLine(r, "テーブル作成失敗 : file is not a database"));
    EXPECT_FALSE(eventsOf(r.trace, "scene").empty());
    EXPECT_EQ(readText(data.file("tavuro.db")), junk)
        << "a save we cannot read is never overwritten";
}

TEST(LaunchFaults, MissingTableScript) {
    TempDir data, assets;
    for (const char* d : {"Retina", "normal"})
        fs::create_directory_symlink(fs::path(SKYVOLT_SOURCE_ASSETS) / d, assets.file(d));
    for (auto& e : fs::directory_iterator(SKYVOLT_SOURCE_ASSETS))
        if (e.is_regular_file())
            fs::create_symlink(e.path(), assets.file(e.path().filename().string()));
    // The child process inherits this variable. It is unset straight after the run and before the
    // checks, so that later tests in this process do not start with the reduced folder, which is
    // deleted with `assets`.
    setenv("SKYVOLT_ASSETS", assets.path().c_str(), 1);
    RunResult r = launch(data.path());
    unsetenv("SKYVOLT_ASSETS");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(hasPrefix(r, "テーブル作成失敗 : ")) << r.err;
    // Without the table there is nowhere to put the first row, so the line that reports it must be
    // absent.
    EXPECT_FALSE(hasLine(r, "初期データ 設定"));
    EXPECT_EQ(firstScene(r), "HelpLayer");
}
