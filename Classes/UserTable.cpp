#include "UserTable.h"
#include "DBWrapper.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include <new>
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

void UserTable::select() {
    DBWrapper* dbw = DBWrapper::getInstance();
    sqlite3* db = dbw->openDB();
    sqlite3_stmt* stmt = nullptr;
    int rc = db ? sqlite3_prepare_v2(db, "select no, visit_cnt from user_table where id == 1", -1,
                                     &stmt, nullptr)
                : SQLITE_CANTOPEN;
    if (rc == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            no = sqlite3_column_int(stmt, 0);
            visit_cnt = sqlite3_column_int(stmt, 1);
        }
    } else {
        ENG_ASSERT(false, "Select UserTable error.");
    }
    sqlite3_reset(stmt);
    sqlite3_finalize(stmt);
    dbw->closeDB(db);
}

void UserTable::save() {
    DBWrapper* dbw = DBWrapper::getInstance();
    sqlite3* db = dbw->openDB();
    if (!db) {
        eng::log("UPDATE 失敗 : %s", sqlite3_errstr(SQLITE_CANTOPEN));
        return;
    }
    // Integers only, so the formatted statement cannot be broken by its values.
    char* sql = sqlite3_mprintf("update user_table set no = %d, visit_cnt = %d where id = %d", no,
                                visit_cnt, 1);
    char* err = nullptr;
    if (!sql) {
        eng::log("UPDATE 失敗 : %s", sqlite3_errstr(SQLITE_NOMEM));
    } else if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        eng::log("UPDATE 失敗 : %s", err ? err : sqlite3_errmsg(db));
    } else if (sqlite3_changes(db) == 0) {
        // Without the row the update "succeeds" and the progress is silently dropped.
        eng::log("UPDATE 失敗 : %s", "user_table に id 1 の行がありません");
    }
    sqlite3_free(err);
    sqlite3_free(sql);
    dbw->closeDB(db);
    eng::FileUtils::getInstance().persistWritable();
}
