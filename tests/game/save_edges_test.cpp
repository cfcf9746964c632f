// Stored save values at and beyond their edges: what the game plays, and what the file holds after.
#include "DBWrapper.h"
#include "GameTest.h"
#include "UserTable.h"
#include "VisitUtil.h"
#include "eng/FileUtils.h"
#include <climits>
#include <sqlite3.h>

using testing_support::LogCapture;

namespace {

class SaveEdgesTest : public testing_support::GameTest {
  protected:
    std::string dbPath() const { return data->file("tavuro.db"); }

    void execRaw(const std::string& sql) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    }

    /// One column of row 1 as stored: "TYPE QUOTED", e.g. "integer 5" or "text 'abc'".
    std::string stored(const char* column) const {
        sqlite3* db = nullptr;
        std::string out = "unreadable";
        sqlite3_open_v2(dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        std::string sql = std::string("select typeof(") + column + "), quote(" + column +
                          ") from user_table where id = 1";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            out = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + " " +
                  reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }

    /// What start-up does with the save: prepare, count the launch, read the record.
    static std::pair<int, int> launch() {
        DBWrapper::getInstance()->createTable();
        VisitUtil::countUp(1);
        UserTable* u = UserTable::create();
        return {u->getNo(), u->getVisitCnt()};
    }

    /// What clearing the frontier stage does (the game screen's clear).
    static void clearFrontier() {
        UserTable* u = UserTable::create();
        if (u->getNo() <= 20) {
            u->setNo(u->getNo() + 1);
            u->save();
        }
    }
};

TEST_F(SaveEdgesTest, StoredStageNumbersPlayInRangeAndAreNeverRewrittenWrapped) {
    struct Case {
        const char* sqlValue; // as written into the file by someone else
        int played;           // the frontier stage the game uses
        const char* afterLaunch;
        const char* afterClear; // once the player clears the played frontier (if any)
    };
    const Case cases[] = {
        {"2147483647", 21, "integer 2147483647", "integer 2147483647"},
        {"99999999999", 21, "integer 99999999999", "integer 99999999999"},
        {"22", 21, "integer 22", "integer 22"},
        {"21", 21, "integer 21", "integer 21"},
        {"20", 20, "integer 20", "integer 21"},
        {"1", 1, "integer 1", "integer 2"},
        {"0", 1, "integer 0", "integer 2"},
        {"-5", 1, "integer -5", "integer 2"},
        {"-99999999999", 1, "integer -99999999999", "integer 2"},
        // What the game cannot read it plays from the default, and never writes over.
        {"'abc'", 1, "text 'abc'", "text 'abc'"},
        {"'7'", 7, "integer 7", "integer 8"}, // the column's integer affinity converts it
        {"NULL", 1, "null NULL", "null NULL"},
        {"5.5", 5, "real 5.5", "integer 6"},
        {"1e300", 21, "real 1.0e+300", "real 1.0e+300"},
        {"x'00ff'", 1, "blob X'00FF'", "blob X'00FF'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sqlValue);
        std::remove(dbPath().c_str());
        DBWrapper::getInstance()->createTable();
        execRaw(std::string("update user_table set no = ") + c.sqlValue + ", visit_cnt = 5");

        EXPECT_EQ(launch(), (std::pair{c.played, 6}));
        EXPECT_EQ(stored("no"), c.afterLaunch);
        EXPECT_EQ(stored("visit_cnt"), "integer 6");
        clearFrontier();
        EXPECT_EQ(stored("no"), c.afterClear);
    }
}

TEST_F(SaveEdgesTest, LaunchCountSaturatesAndIsReadAsSixtyFourBits) {
    struct Case {
        const char* sqlValue;
        int played; // the count start-up sees after counting this launch
        const char* afterLaunch;
    };
    const Case cases[] = {
        {"2147483646", INT_MAX, "integer 2147483647"},
        {"2147483647", INT_MAX, "integer 2147483647"},
        {"99999999999", INT_MAX, "integer 99999999999"},
        {"4294967297", INT_MAX, "integer 4294967297"}, // truncated to 32 bits this would be 1
        {"-5", 1, "integer 1"},
        // Unreadable: counted from the default in play, the stored value left as it is.
        {"'abc'", 0, "text 'abc'"},
        {"NULL", 0, "null NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sqlValue);
        std::remove(dbPath().c_str());
        DBWrapper::getInstance()->createTable();
        execRaw(std::string("update user_table set no = 3, visit_cnt = ") + c.sqlValue);
        EXPECT_EQ(launch(), (std::pair{3, c.played}));
        EXPECT_EQ(stored("visit_cnt"), c.afterLaunch);
        EXPECT_EQ(stored("no"), "integer 3");
    }
}

TEST_F(SaveEdgesTest, RecordThatWasNotReadIsNeverWrittenBack) {
    DBWrapper::getInstance()->createTable();
    execRaw("update user_table set no = 9, visit_cnt = 30");
    // Renaming the table makes the read fail; the record keeps its initial values.
    execRaw("alter table user_table rename to other");
    LogCapture log;
    UserTable* u = UserTable::create();
    EXPECT_EQ(u->getNo(), 1);
    u->setVisitCnt(u->getVisitCnt() + 1);
    execRaw("alter table other rename to user_table");
    u->save();
    EXPECT_TRUE(log.containsPrefix("UPDATE 失敗 : no such table"));
    EXPECT_EQ(stored("no"), "integer 9");
    EXPECT_EQ(stored("visit_cnt"), "integer 30");
}

} // namespace

namespace {

// A save made by something else, with columns of no declared type: SQLite keeps what it is
// given, text and NULL included.
class UntypedSaveTest : public SaveEdgesTest {
  protected:
    void make(const std::string& no, const std::string& visits) const {
        std::remove(dbPath().c_str());
        execRaw("create table user_table (id integer primary key, no, visit_cnt);"
                "insert into user_table values (1, " +
                no + ", " + visits + ")");
    }
};

TEST_F(UntypedSaveTest, ProgressTheGameCannotReadIsSaidOncePlayedFromTheDefaultAndKept) {
    struct Case {
        const char* no;
        const char* visits;
        std::pair<int, int> played; // after the launch is counted
        const char* noAfterClear;   // once stage 1 is cleared
        const char* visitsAfter;
    };
    const Case cases[] = {
        // Text that spells a number counts as that number: play never lowers it.
        {"'7'", "10", {1, 11}, "text '7'", "integer 11"},
        {"'0'", "'10'", {1, 11}, "integer 2", "integer 11"},
        {"NULL", "NULL", {1, 0}, "null NULL", "null NULL"},
        {"'seven'", "x'0a'", {1, 0}, "text 'seven'", "blob X'0A'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.no) + "|" + c.visits);
        make(c.no, c.visits);
        LogCapture log;
        EXPECT_EQ(launch(), c.played);
        clearFrontier();
        UserTable::create();
        EXPECT_EQ(stored("no"), c.noAfterClear);
        EXPECT_EQ(stored("visit_cnt"), c.visitsAfter);
        size_t said = 0;
        for (const std::string& line : log.lines())
            said += line.rfind("save: no in " + dbPath(), 0) == 0;
        EXPECT_EQ(said, 1u) << "once, however often it is read";
        // Another save file is another story.
        data = std::make_unique<testing_support::TempDir>();
        eng::FileUtils::getInstance().setWritablePath(data->path());
    }
}

TEST_F(SaveEdgesTest, CopiesOfTheGameSavingOverEachOtherLoseNoLaunchAndNeverLowerTheStage) {
    DBWrapper::getInstance()->createTable();
    execRaw("update user_table set no = 3, visit_cnt = 5");
    // Each of these read the record before any of the others saved.
    UserTable* countA = UserTable::create();
    UserTable* countB = UserTable::create();
    UserTable* clearLate = UserTable::create();
    UserTable* clear3 = UserTable::create();
    countA->setVisitCnt(countA->getVisitCnt() + 1);
    countB->setVisitCnt(countB->getVisitCnt() + 1);
    clear3->setNo(4);
    clearLate->setNo(4);
    countA->save();
    clear3->save();
    clearFrontier(); // stage 4, in a copy that read after the first clear
    countB->save();
    clearLate->save(); // its clear of stage 3 is older news
    EXPECT_EQ(stored("no"), "integer 5");
    EXPECT_EQ(stored("visit_cnt"), "integer 7");
}

TEST_F(SaveEdgesTest, HostileSqlInTheFileIsStoppedAndPlayGoesOn) {
    // Tens of millions of rows: seconds of the main loop if nothing stopped it.
    const std::string slow = "with recursive c(x) as (select 1 union all select x + 1 from c "
                             "where x < 30000000) select count(*) from c";
    struct Case {
        const char* name;
        std::string sql;
        const char* line; // what the game logs
        std::pair<int, int> played;
    };
    const Case cases[] = {
        {"trigger on the update",
         "create trigger t after update on user_table begin " + slow + "; end",
         "UPDATE 失敗 : a statement ran too long",
         {4, 8}},
        {"view in place of the table",
         "drop table user_table; create view user_table as select 1 as id, 4 as no, "
         "(" +
             slow + ") as visit_cnt",
         "Select UserTable error. : a statement ran too long",
         {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(dbPath().c_str());
        DBWrapper::getInstance()->createTable();
        execRaw("update user_table set no = 4, visit_cnt = 8");
        execRaw(c.sql);
        LogCapture log;
        EXPECT_EQ(launch(), c.played);
        EXPECT_TRUE(log.containsPrefix(c.line));
        EXPECT_TRUE(log.containsPrefix("save: could not write the launch count to " + dbPath()));
        execRaw("drop trigger if exists t");
        if (std::string(c.name) == "trigger on the update") {
            EXPECT_EQ(stored("visit_cnt"), "integer 8") << "the stopped update was rolled back";
        }
    }
}

} // namespace
