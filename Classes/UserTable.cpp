#include "UserTable.h"
#include "DBWrapper.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include <climits>
#include <cmath>
#include <new>
#include <optional>
#include <sqlite3.h>

UserTable::UserTable() {
    select();
}

UserTable* UserTable::create() {
    auto* u = new (std::nothrow) UserTable();
    if (u && u->init()) {
        u->autorelease();
        return u;
    }
    delete u;
    return nullptr;
}

int UserTable::playableNo(long long stored) {
    return stored < 1 ? 1 : stored > 21 ? 21 : static_cast<int>(stored);
}

int UserTable::saturatedCount(long long stored) {
    return stored < 0 ? 0 : stored > INT_MAX ? INT_MAX : static_cast<int>(stored);
}

namespace {
// A column as a whole number, its type checked: text, blobs and NULL are unreadable (nullopt);
// a real counts by its whole part, so 1e30 is "above" and -1.5 "below".
std::optional<long long> integerColumn(sqlite3_stmt* stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(stmt, col);
    case SQLITE_FLOAT: {
        double d = sqlite3_column_double(stmt, col);
        if (std::isnan(d)) return std::nullopt;
        if (d >= 9.2e18) return LLONG_MAX;
        if (d <= -9.2e18) return LLONG_MIN;
        return static_cast<long long>(d);
    }
    default:
        return std::nullopt;
    }
}
} // namespace

void UserTable::select() {
    DBWrapper* dbw = DBWrapper::getInstance();
    sqlite3* db = dbw->openDB();
    sqlite3_stmt* stmt = nullptr;
    int rc = db ? sqlite3_prepare_v2(db, "select no, visit_cnt from user_table where id == 1", -1,
                                     &stmt, nullptr)
                : DBWrapper::lastOpenCode();
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::optional<long long> n = integerColumn(stmt, 0), v = integerColumn(stmt, 1);
            no = playableNo(n.value_or(1));
            visit_cnt = saturatedCount(v.value_or(0));
            loaded_ = true;
        }
        // A read cut short (locked past the busy timeout, an I/O error) is not a read.
        if (rc != SQLITE_DONE) {
            eng::log("Select UserTable error. : %s", sqlite3_errmsg(db));
            loaded_ = false;
            readError_ = sqlite3_errmsg(db);
        } else if (!loaded_) {
            readError_ = "user_table に id 1 の行がありません";
        }
        readNo_ = no;
        readVisitCnt_ = visit_cnt;
    } else {
        ENG_ASSERT(false, "Select UserTable error.");
        readError_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    }
    sqlite3_reset(stmt);
    sqlite3_finalize(stmt);
    dbw->closeDB(db);
}

void UserTable::save() {
    // Writing values that were never read would replace saved progress with the defaults.
    if (!loaded_) {
        eng::log("UPDATE 失敗 : %s", readError_.c_str());
        return;
    }
    const bool noMoved = no != readNo_, visitMoved = visit_cnt != readVisitCnt_;
    if (!noMoved && !visitMoved) return;
    DBWrapper* dbw = DBWrapper::getInstance();
    sqlite3* db = dbw->openDB();
    if (!db) {
        eng::log("UPDATE 失敗 : %s", sqlite3_errstr(DBWrapper::lastOpenCode()));
        return;
    }
    // Integers only, so the formatted statement cannot be broken by its values.
    char* sql = noMoved && visitMoved
                    ? sqlite3_mprintf("update user_table set no = %d, visit_cnt = %d where id = %d",
                                      no, visit_cnt, 1)
                : noMoved ? sqlite3_mprintf("update user_table set no = %d where id = %d", no, 1)
                          : sqlite3_mprintf("update user_table set visit_cnt = %d where id = %d",
                                            visit_cnt, 1);
    char* err = nullptr;
    if (!sql) {
        eng::log("UPDATE 失敗 : %s", sqlite3_errstr(SQLITE_NOMEM));
    } else if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        eng::log("UPDATE 失敗 : %s", err ? err : sqlite3_errmsg(db));
    } else if (sqlite3_changes(db) == 0) {
        // Without the row the update "succeeds" and the progress is silently dropped.
        eng::log("UPDATE 失敗 : %s", "user_table に id 1 の行がありません");
    } else {
        readNo_ = no;
        readVisitCnt_ = visit_cnt;
    }
    sqlite3_free(err);
    sqlite3_free(sql);
    dbw->closeDB(db);
    eng::FileUtils::getInstance().persistWritable();
}
