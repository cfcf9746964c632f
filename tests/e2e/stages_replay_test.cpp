// Every stage can be won: the recorded winning run of each stage, replayed by the real binary,
// clears it, moves on to the next screen and opens the next stage in the save.
#include "TestSupport.h"
#include <fstream>
#include <sqlite3.h>
#include <sstream>

namespace {

using testing_support::eventsOf;
using testing_support::Json;
using testing_support::runSkyvolt;
using testing_support::TempDir;

std::string runFile(int stage) {
    char name[32];
    std::snprintf(name, sizeof name, "/runs/stage%02d.txt", stage);
    return std::string(SKYVOLT_FIXTURES) + name;
}

// The last frame the script acts on.
long lastFrame(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    long last = -1, f = 0;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#' && std::istringstream(line) >> f) last = f;
    return last;
}

bool exec(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A save whose frontier is `no`, with launches far from a review prompt.
void writeSave(const std::string& path, int no) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_TRUE(exec(db, "create table user_table (id integer primary key, no integer, "
                         "visit_cnt integer)"));
    EXPECT_TRUE(exec(db, "insert into user_table values(1, " + std::to_string(no) + ", 20)"));
    sqlite3_close(db);
}

int savedNo(const std::string& path) {
    sqlite3* db = nullptr;
    int no = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "select no from user_table where id = 1", -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            no = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return no;
}

class StageReplay : public ::testing::TestWithParam<int> {};

TEST_P(StageReplay, RecordedRunClearsTheStageAndOpensTheNext) {
    const int stage = GetParam();
    const std::string script = runFile(stage);
    const long last = lastFrame(script);
    ASSERT_GE(last, 0) << "no recorded run at " << script;

    TempDir dir;
    writeSave(dir.file("tavuro.db"), stage);
    // Room for the clear's 1.7 s hand-over and the fade after the last input.
    auto r = runSkyvolt({"--headless", "--no-draw", "--stage", std::to_string(stage), "--script",
                         script, "--data-dir", dir.path(), "--frames", std::to_string(last + 240)});
    ASSERT_EQ(r.status, 0) << r.err;

    double clearFrame = -1;
    for (const Json& s : eventsOf(r.trace, "sound")) {
        EXPECT_NE(s["file"].str(), "fm007.wav") << "missed at frame " << s["frame"].num();
        if (s["file"].str() == "power32.wav" && clearFrame < 0) clearFrame = s["frame"].num();
    }
    ASSERT_GE(clearFrame, 0) << "never cleared";

    const std::string next = stage == 20 ? "ClearLayer" : "SelectLayer";
    bool movedOn = false;
    for (const Json& s : eventsOf(r.trace, "scene"))
        if (s["frame"].num() > clearFrame && s["layer"].str() == next) movedOn = true;
    EXPECT_TRUE(movedOn) << "no " << next << " after the clear at frame " << clearFrame;
    EXPECT_EQ(savedNo(dir.file("tavuro.db")), stage + 1);
}

INSTANTIATE_TEST_SUITE_P(AllStages, StageReplay, ::testing::Range(1, 21),
                         [](const auto& info) { return "Stage" + std::to_string(info.param); });

} // namespace
