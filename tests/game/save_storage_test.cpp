// Broken storage under the save: a disk that fills during a save, reads that fail, a save held
// by another process. The game logs its line and goes on; the file keeps the old row or the new.
#include "DBWrapper.h"
#include "FaultVfs.h"
#include "GameTest.h"
#include "UserTable.h"
#include "VisitUtil.h"
#include "eng/Engine.h"
#include <chrono>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::FaultVfs;
using testing_support::LogCapture;

namespace {

class SaveStorageTest : public testing_support::GameTest {
  protected:
    std::string dbPath() const { return data->file("tavuro.db"); }

    /// {no, visit_cnt} as the next launch finds them (a journal left behind is rolled back),
    /// or {-1, -1} when the file is not whole.
    std::pair<long long, long long> stored() const {
        sqlite3* db = nullptr;
        std::pair<long long, long long> out{-1, -1};
        if (sqlite3_open_v2(dbPath().c_str(), &db, SQLITE_OPEN_READWRITE, "unix") == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            bool ok =
                sqlite3_prepare_v2(db, "pragma integrity_check", -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW &&
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
            sqlite3_finalize(st);
            st = nullptr;
            if (ok &&
                sqlite3_prepare_v2(db, "select no, visit_cnt from user_table where id = 1", -1, &st,
                                   nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                out = {sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1)};
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    }

    /// The select's failure: its assertion, or the line for a read cut short.
    static bool loggedSelectError(const LogCapture& log) {
        return log.contains("Assert failed: Select UserTable error.") ||
               log.containsPrefix("Select UserTable error. : ");
    }

    static void clearFrontier() {
        UserTable* u = UserTable::create();
        u->setNo(u->getNo() + 1);
        u->save();
    }
};

TEST_F(SaveStorageTest, DiskThatFillsDuringASaveKeepsTheOldRowOrTheNew) {
    // Every write of the save in turn is the first that finds the disk full.
    for (long at = 1; at <= 12; ++at) {
        SCOPED_TRACE(at);
        std::remove(dbPath().c_str());
        DBWrapper::getInstance()->createTable();
        VisitUtil::countUp(1);
        LogCapture log;
        {
            FaultVfs vfs;
            vfs.fullFromWrite(at);
            clearFrontier();
            if (vfs.writes() >= at) {
                EXPECT_TRUE(log.containsPrefix("UPDATE 失敗 : ")) << "a failed save went unlogged";
            }
        }
        auto row = stored();
        EXPECT_TRUE(row == std::pair(1LL, 1LL) || row == std::pair(2LL, 1LL))
            << row.first << "/" << row.second;
        // Space again: the next launch counts as usual.
        VisitUtil::countUp(1);
        EXPECT_EQ(stored().second, 2);
    }
}

TEST_F(SaveStorageTest, FirstLaunchOnAFullDiskLeavesNoSaveOrAWholeOne) {
    for (long at = 1; at <= 8; ++at) {
        SCOPED_TRACE(at);
        std::remove(dbPath().c_str());
        std::remove((dbPath() + "-journal").c_str());
        LogCapture log;
        {
            FaultVfs vfs;
            vfs.fullFromWrite(at);
            DBWrapper::getInstance()->createTable();
            VisitUtil::countUp(1);
            EXPECT_EQ(UserTable::create()->getNo(), 1);
        }
        auto row = stored();
        // No table at all (nothing was committed), or the whole first row.
        bool none = row == std::pair(-1LL, -1LL);
        EXPECT_TRUE(none || row == std::pair(1LL, 0LL) || row == std::pair(1LL, 1LL))
            << row.first << "/" << row.second;
        if (none) {
            EXPECT_TRUE(log.containsPrefix("テーブル作成失敗 : "));
        }
    }
}

TEST_F(SaveStorageTest, FullDiskAtFirstLaunchIsSaidInPlainWordsAndNeverAsAMissingTable) {
    LogCapture log;
    {
        FaultVfs vfs;
        vfs.fullFromWrite(1);
        DBWrapper::getInstance()->createTable();
        VisitUtil::countUp(1);
        UserTable* u = UserTable::create();
        u->setNo(2);
        u->save();
    }
    const std::string where = " to " + dbPath() + ": database or disk is full";
    EXPECT_TRUE(log.contains("テーブル作成失敗 : database or disk is full"));
    EXPECT_TRUE(log.containsPrefix("save: could not write the new save" + where));
    EXPECT_TRUE(log.containsPrefix("save: could not write the launch count" + where));
    EXPECT_TRUE(log.containsPrefix("save: could not write stage progress" + where));
    EXPECT_EQ(log.count("UPDATE 失敗 : database or disk is full"), 2u);
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.find("no such table"), std::string::npos) << line;
}

TEST_F(SaveStorageTest, ReadErrorsAreLoggedAndNeverOverwriteTheRow) {
    DBWrapper::getInstance()->createTable();
    {
        UserTable* u = UserTable::create();
        u->setNo(6);
        u->setVisitCnt(9);
        u->save();
    }
    for (long at = 1; at <= 4; ++at) {
        SCOPED_TRACE(at);
        LogCapture log;
        {
            FaultVfs vfs;
            vfs.failReadsFrom(at);
            UserTable* u = UserTable::create();
            // Unreadable: play falls back to the first stage rather than guessing.
            EXPECT_EQ(u->getNo(), 1);
            u->setVisitCnt(u->getVisitCnt() + 1);
            u->save();
        }
        EXPECT_TRUE(loggedSelectError(log));
        EXPECT_TRUE(log.containsPrefix("UPDATE 失敗 : "));
        EXPECT_EQ(stored(), std::pair(6LL, 9LL));
    }
}

// Another process holds the save in an exclusive transaction for `holdMs`.
class Holder {
  public:
    Holder(const std::string& path, int holdMs) {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            sqlite3* db = nullptr;
            sqlite3_open(path.c_str(), &db);
            sqlite3_exec(db, "begin exclusive", nullptr, nullptr, nullptr);
            char c = 1;
            (void)!write(ready[1], &c, 1);
            usleep(static_cast<useconds_t>(holdMs) * 1000);
            sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            _exit(0);
        }
        char c;
        (void)!read(ready[0], &c, 1);
        close(ready[0]);
        close(ready[1]);
    }
    ~Holder() {
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }

  private:
    pid_t pid_ = -1;
};

TEST_F(SaveStorageTest, SaveHeldByAnotherProcessIsWaitedForAFewSeconds) {
    DBWrapper::getInstance()->createTable();
    VisitUtil::countUp(1);
    {
        // Held briefly: the busy timeout waits, and the launch is counted.
        Holder other(dbPath(), 500);
        LogCapture log;
        VisitUtil::countUp(1);
        EXPECT_FALSE(log.containsPrefix("UPDATE 失敗"));
        EXPECT_FALSE(loggedSelectError(log));
    }
    EXPECT_EQ(stored(), std::pair(1LL, 2LL));
    {
        // Held past the timeout: logged, the game goes on, and the row keeps its values.
        Holder other(dbPath(), 4500);
        LogCapture log;
        auto t0 = std::chrono::steady_clock::now();
        VisitUtil::countUp(1);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(4));
        EXPECT_TRUE(loggedSelectError(log));
        EXPECT_TRUE(log.containsPrefix("UPDATE 失敗 : database is locked"))
            << (log.lines().empty() ? "" : log.lines().back());
    }
    EXPECT_EQ(stored(), std::pair(1LL, 2LL));
}

} // namespace
