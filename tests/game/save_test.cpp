// The save database and the user record, on a real SQLite file in a temporary data folder.
#include "DBWrapper.h"
#include "GameTest.h"
#include "UserTable.h"
#include "eng/Engine.h"
#include <array>
#include <filesystem>
#include <optional>
#include <sqlite3.h>

namespace fs = std::filesystem;
using testing_support::LogCapture;
using testing_support::readText;
using testing_support::TempDir;
using testing_support::writeText;

namespace {

using Row = std::array<int, 3>; // id, no, visit_cnt

class SaveTest : public testing_support::GameTest {
  protected:
    std::string dbPath() const { return data->file("tavuro.db"); }

    /// Every row of user_table as stored, read behind the game's back; nullopt if unreadable.
    std::optional<std::vector<Row>> rows() const {
        sqlite3* db = nullptr;
        std::optional<std::vector<Row>> out;
        if (sqlite3_open_v2(dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "select id, no, visit_cnt from user_table order by id", -1,
                                   &st, nullptr) == SQLITE_OK) {
                out.emplace();
                while (sqlite3_step(st) == SQLITE_ROW)
                    out->push_back({sqlite3_column_int(st, 0), sqlite3_column_int(st, 1),
                                    sqlite3_column_int(st, 2)});
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    }

    void execRaw(const char* sql) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    }

    static void saveRecord(int no, int visits) {
        UserTable* u = UserTable::create();
        ASSERT_NE(u, nullptr);
        u->setNo(no);
        u->setVisitCnt(visits);
        u->save();
    }

    /// The record as a fresh read sees it: {no, visit_cnt}.
    static std::pair<int, int> record() {
        UserTable* u = UserTable::create();
        return u ? std::pair{u->getNo(), u->getVisitCnt()} : std::pair{-1, -1};
    }

    /// Lines of a failed select: the assertion message, then the place in Classes/UserTable.
    static bool loggedSelectAssertion(const LogCapture& log) {
        if (!log.contains("Assert failed: Select UserTable error.")) return false;
        for (auto& l : log.lines())
            if (l.rfind("[error] Classes/UserTable.cpp function:select line:", 0) == 0) return true;
        return false;
    }
};

TEST_F(SaveTest, FirstLaunchCreatesTheRowAndLaterLaunchesKeepIt) {
    {
        LogCapture log;
        DBWrapper::getInstance()->createTable();
        EXPECT_TRUE(log.contains("初期データ 設定"));
        EXPECT_FALSE(log.containsPrefix("テーブル作成失敗"));
    }
    EXPECT_TRUE(fs::exists(dbPath()));
    EXPECT_EQ(rows(), (std::vector<Row>{{1, 1, 0}}));
    EXPECT_EQ(record(), (std::pair{1, 0}));

    saveRecord(7, 3);
    LogCapture log;
    DBWrapper::getInstance()->createTable();
    // The script runs again cleanly; only the insert is refused, on the existing id.
    EXPECT_TRUE(log.contains("初期データ 設定済み : UNIQUE constraint failed: user_table.id"))
        << (log.lines().empty() ? "" : log.lines().back());
    EXPECT_FALSE(log.contains("初期データ 設定"));
    EXPECT_FALSE(log.containsPrefix("テーブル作成失敗"));
    EXPECT_EQ(rows(), (std::vector<Row>{{1, 7, 3}}));
}

TEST_F(SaveTest, OnlySaveWritesTheRow) {
    DBWrapper::getInstance()->createTable();
    UserTable* u = UserTable::create();
    ASSERT_NE(u, nullptr);
    u->setNo(4);
    u->setVisitCnt(9);
    EXPECT_EQ(record(), (std::pair{1, 0})) << "a setter alone reached the disk";
    EXPECT_EQ(u->getNo(), 4);

    LogCapture log;
    u->save();
    EXPECT_FALSE(log.containsPrefix("UPDATE 失敗"));
    EXPECT_EQ(record(), (std::pair{4, 9}));
    EXPECT_EQ(rows(), (std::vector<Row>{{1, 4, 9}}));
}

TEST_F(SaveTest, SaveWritesRowOneOnly) {
    DBWrapper::getInstance()->createTable();
    execRaw("insert into user_table values(2, 15, 40)");
    saveRecord(3, 5);
    EXPECT_EQ(rows(), (std::vector<Row>{{1, 3, 5}, {2, 15, 40}}));
}

TEST_F(SaveTest, TwoConnectionsAreIndependent) {
    DBWrapper::getInstance()->createTable();
    DBWrapper* w = DBWrapper::getInstance();
    sqlite3* a = w->openDB();
    sqlite3* b = w->openDB();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_TRUE(w->closeDB(a));
    EXPECT_EQ(
        sqlite3_exec(b, "update user_table set no = 2 where id = 1", nullptr, nullptr, nullptr),
        SQLITE_OK);
    EXPECT_TRUE(w->closeDB(b));
    EXPECT_EQ(record(), (std::pair{2, 0}));
    EXPECT_TRUE(w->closeDB(nullptr));
}

// A missing, empty or broken script must never be reported as a prepared database.
TEST_F(SaveTest, BadScriptLogsCreationFailureAndInsertsNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> script; // nullopt: no file at all
        std::string expected;              // the whole line, or a prefix ending in ": "
    };
    const Case cases[] = {
        {"missing", std::nullopt, "テーブル作成失敗 : res/createTable.sql がありません"},
        {"empty", "", "テーブル作成失敗 : res/createTable.sql がありません"},
        {"blank", " \n\t\n", "テーブル作成失敗 : res/createTable.sql がありません"},
        {"broken", "create tabel user_table(id);", "テーブル作成失敗 : near "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir assets, dataDir;
        if (c.script) {
            fs::create_directories(assets.path() + "/res");
            writeText(assets.path() + "/res/createTable.sql", *c.script);
        }
        eng::FileUtils::getInstance().setAssetRoot(assets.path());
        eng::FileUtils::getInstance().setWritablePath(dataDir.path());

        LogCapture log;
        DBWrapper::getInstance()->createTable();
        EXPECT_TRUE(log.containsPrefix(c.expected)) << (log.lines().empty() ? "" : log.lines()[0]);
        EXPECT_FALSE(log.containsPrefix("初期データ"));

        // No table, so the record falls back to the initial values.
        EXPECT_EQ(record(), (std::pair{1, 0}));
        EXPECT_TRUE(loggedSelectAssertion(log));
    }
}

TEST_F(SaveTest, FileThatIsNotADatabaseIsReportedAndLeftAlone) {
    const std::string garbage(4096, '\x5a');
    writeText(dbPath(), garbage);

    LogCapture log;
    DBWrapper::getInstance()->createTable();
    EXPECT_TRUE(log.contains("テーブル作成失敗 : file is not a database"))
        << (log.lines().empty() ? "" : log.lines()[0]);
    EXPECT_FALSE(log.containsPrefix("初期データ"));

    EXPECT_EQ(record(), (std::pair{1, 0}));
    EXPECT_TRUE(loggedSelectAssertion(log));

    saveRecord(5, 5);
    EXPECT_TRUE(log.containsPrefix("UPDATE 失敗 : "));
    // Whatever is in there may still be someone's progress: never overwritten.
    EXPECT_EQ(readText(dbPath()), garbage);
}

TEST_F(SaveTest, UnopenableDataFolderLogsEveryFailureAndTheGameGoesOn) {
    // Tests run as root, so permissions would not stop SQLite: a folder path under a plain
    // file cannot exist at all.
    writeText(data->file("afile"), "x");
    eng::FileUtils::getInstance().setWritablePath(data->file("afile") + "/");

    LogCapture log;
    DBWrapper::getInstance()->createTable();
    EXPECT_TRUE(log.contains("DB OPEN 失敗"));
    EXPECT_TRUE(log.contains("テーブル作成失敗 : unable to open database file"));
    EXPECT_FALSE(log.containsPrefix("初期データ"));
    EXPECT_FALSE(log.contains("DB CLOSE 失敗"));

    EXPECT_EQ(record(), (std::pair{1, 0}));
    EXPECT_TRUE(loggedSelectAssertion(log));
    saveRecord(2, 2);
    EXPECT_TRUE(log.contains("UPDATE 失敗 : unable to open database file"));
    EXPECT_EQ(DBWrapper::getInstance()->openDB(), nullptr);
}

TEST_F(SaveTest, SaveWithoutTheRowIsReportedNotSilentlyDropped) {
    DBWrapper::getInstance()->createTable();
    execRaw("delete from user_table");

    LogCapture log;
    EXPECT_EQ(record(), (std::pair{1, 0}));
    EXPECT_FALSE(log.containsPrefix("Assert failed")) << "no row is not an error of select";
    saveRecord(3, 1);
    EXPECT_TRUE(log.containsPrefix("UPDATE 失敗 : "));
    EXPECT_EQ(rows(), std::vector<Row>{});

    // The next launch puts the row back.
    DBWrapper::getInstance()->createTable();
    EXPECT_EQ(rows(), (std::vector<Row>{{1, 1, 0}}));
}

} // namespace
