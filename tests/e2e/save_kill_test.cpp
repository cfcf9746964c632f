// Saves through SIGKILL: the real binary clears stages from recorded runs and counts launches,
// and is killed at random moments, hundreds of times. After each kill the save is whole and its
// values are ones that were saved, never lower than before.
#include "Spawn.h"
#include "TestSupport.h"
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sqlite3.h>

using namespace testing_support;

namespace {

struct Save {
    bool exists = false, whole = true;
    long long no = 1, visits = 0;
};

Save inspect(const std::string& path) {
    Save s;
    if (!std::filesystem::exists(path)) return s;
    sqlite3* db = nullptr;
    s.whole = false;
    // Read-write, as the next launch opens it: a journal left by the kill is rolled back.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "pragma integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            s.whole =
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
        sqlite3_finalize(st);
        st = nullptr;
        int rc = sqlite3_prepare_v2(db, "select no, visit_cnt from user_table where id = 1", -1,
                                    &st, nullptr);
        if (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            s.exists = true;
            s.no = sqlite3_column_int64(st, 0);
            s.visits = sqlite3_column_int64(st, 1);
            s.whole = s.whole && sqlite3_column_type(st, 0) == SQLITE_INTEGER &&
                      sqlite3_column_type(st, 1) == SQLITE_INTEGER;
        } else {
            // A file with a table but no row, or no table, is half a first launch.
            bool empty = rc != SQLITE_OK && std::filesystem::file_size(path) == 0;
            s.whole = s.whole && empty;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return s;
}

std::string runFile(long long stage) {
    char name[32];
    std::snprintf(name, sizeof name, "/runs/stage%02lld.txt", stage);
    return std::string(SKYVOLT_FIXTURES) + name;
}

// A kill leaves no sanitizer report to read, so the slower sanitizer build makes fewer of them.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRounds = 100;
#else
constexpr int kRounds = 300;
#endif

TEST(SaveKill, KilledAtRandomMomentsTheSaveStaysWholeAndNeverGoesBack) {
    const std::string stage1 = runFile(1);
    ASSERT_TRUE(std::filesystem::exists(stage1)) << "missing fixture " << stage1;
    TempDir dir;
    const std::string db = dir.file("tavuro.db");
    std::mt19937 rng(424242);

    // One uncut run sets the window in which kills land (a sanitizer build is slower).
    auto run = [&](long long stage) {
        return std::vector<std::string>{
            "--headless",          "--no-draw", "--data-dir",   dir.path(), "--stage",
            std::to_string(stage), "--script",  runFile(stage), "--frames", "1800"};
    };
    TempDir scratch;
    std::filesystem::copy(dir.path(), scratch.path(), std::filesystem::copy_options::recursive);
    auto t0 = std::chrono::steady_clock::now();
    {
        std::vector<std::string> args = run(1);
        args[3] = scratch.path();
        Child c(args);
        ASSERT_EQ(c.wait(120), 0);
    }
    auto micros = [](auto since) {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - since)
            .count();
    };
    // The window follows the machine's load: a run that ends before its kill narrows it.
    long windowUs = micros(t0);

    Save before = inspect(db);
    int kills = 0, finished = 0, advanced = 0;
    for (int i = 0; i < kRounds; ++i) {
        long long stage = std::min<long long>(before.exists ? before.no : 1, 20);
        auto started = std::chrono::steady_clock::now();
        Child c(run(stage));
        sleepMicros(std::uniform_int_distribution<long>(0, windowUs)(rng));
        c.signal(SIGKILL);
        int status = c.wait(60);
        windowUs = status == 0 ? micros(started) * 9 / 10 : windowUs * 51 / 50;
        kills += status == 128 + SIGKILL;
        finished += status == 0;
        ASSERT_TRUE(status == 0 || status == 128 + SIGKILL) << "exit " << status;

        Save after = inspect(db);
        ASSERT_TRUE(after.whole) << "kill " << i << " left a broken save";
        if (!after.exists) {
            ASSERT_FALSE(before.exists) << "kill " << i << " lost the save";
            continue;
        }
        if (!before.exists) before = {true, true, 1, 0};
        ASSERT_GE(after.no, before.no) << "kill " << i;
        ASSERT_LE(after.no, std::min<long long>(before.no + 1, 21)) << "kill " << i;
        ASSERT_GE(after.visits, before.visits) << "kill " << i;
        ASSERT_LE(after.visits, before.visits + 1) << "kill " << i;
        advanced += after.no > before.no;
        before = after;
    }
    std::printf("killed saves: %d kills, %d runs ended before their kill, %d stages advanced, "
                "save at no %lld, visit_cnt %lld\n",
                kills, finished, advanced, before.no, before.visits);
    EXPECT_GE(kills, kRounds / 2);
    EXPECT_GT(advanced, 0);
}

} // namespace
