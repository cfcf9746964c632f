// Several copies of the game on one save at once, as two windows or a script and a player make.
#include "Spawn.h"
#include "TestSupport.h"
#include <memory>
#include <sqlite3.h>

using namespace testing_support;

namespace {

// Opened read-only without the create flag, so checking can neither alter the save nor make one.
// Any step that fails, on a missing file or row too, leaves {-1, -1}, which no expected value
// matches.
std::pair<long long, long long> storedRow(const std::string& db) {
    std::pair<long long, long long> row{-1, -1};
    sqlite3* h = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(h, "select no, visit_cnt from user_table where id = 1", -1, &st,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        row = {sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1)};
    sqlite3_finalize(st);
    sqlite3_close(h);
    return row;
}

TEST(SaveCopies, LaunchesAtOnceEachCountOnceAndAClearAmongThemIsKept) {
    TempDir data;
    const std::string clear1 = fixture("runs/stage01.txt");
    ASSERT_FALSE(HasFailure());
    constexpr int kLaunches = 96, kAtOnce = 8;
    int failed = 0;
    for (int wave = 0; wave < kLaunches / kAtOnce; ++wave) {
        std::vector<std::unique_ptr<Child>> copies;
        for (int i = 0; i < kAtOnce; ++i) {
            // One copy a wave clears stage 1, the rest only launch.
            std::vector<std::string> args = {"--headless", "--no-draw", "--data-dir", data.path()};
            if (i == 0)
                args.insert(args.end(), {"--stage", "1", "--script", clear1, "--frames", "500"});
            else
                args.insert(args.end(), {"--frames", "2"});
            copies.push_back(std::make_unique<Child>(args));
        }
        // All eight copies must have ended before the save is read, or the counts below would not
        // be final.
        for (auto& c : copies) failed += c->wait(120) != 0;
        const auto row = storedRow(data.file("tavuro.db"));
        // Stage 1 is cleared again in each wave, yet the frontier goes from 1 to 2 once and stays.
        // A launch that wrote back the value it had read earlier would show here as 1.
        EXPECT_EQ(row.first, 2) << "after wave " << wave;
        // Expected are 8, 16 and so on up to 96. Two copies that both read 8 and both wrote 9
        // would leave the count short.
        EXPECT_EQ(row.second, (wave + 1) * kAtOnce) << "after wave " << wave;
    }
    EXPECT_EQ(failed, 0);
}

} // namespace
