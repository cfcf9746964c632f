#include "DBWrapper.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include <sqlite3.h>
#include <string>

namespace {
const char* const kDbFile = "tavuro.db";
const char* const kScript = "res/createTable.sql";

// Why the last open failed, so that createTable can say more than "no connection".
int g_lastOpenCode = SQLITE_OK;

bool onlyBlank(const std::string& s) {
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}
} // namespace

DBWrapper* DBWrapper::getInstance() {
    static DBWrapper* instance = new DBWrapper();
    return instance;
}

sqlite3* DBWrapper::openDB() {
    std::string path = eng::FileUtils::getInstance().getWritablePath() + kDbFile;
    sqlite3* db = nullptr;
    g_lastOpenCode = sqlite3_open(path.c_str(), &db);
    if (g_lastOpenCode != SQLITE_OK) {
        eng::log("DB OPEN 失敗");
        // SQLite hands back a handle even when the open fails; it must still be closed.
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

bool DBWrapper::closeDB(sqlite3* db) {
    if (sqlite3_close(db) != SQLITE_OK) {
        eng::log("DB CLOSE 失敗");
        return false;
    }
    return true;
}

void DBWrapper::createTable() {
    sqlite3* db = openDB();
    if (!db) {
        eng::log("テーブル作成失敗 : %s", sqlite3_errstr(g_lastOpenCode));
        return;
    }

    // Running an empty script "succeeds" in SQLite and would leave no table behind.
    std::string script = eng::FileUtils::getInstance().getStringFromFile(kScript);
    if (onlyBlank(script)) {
        eng::log("テーブル作成失敗 : %s がありません", kScript);
        closeDB(db);
        return;
    }

    char* err = nullptr;
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        eng::log("テーブル作成失敗 : %s", err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        closeDB(db);
        return;
    }

    char* sql = sqlite3_mprintf("insert into user_table values(%d, %d, %d)", 1, 1, 0);
    if (!sql) {
        eng::log("テーブル作成失敗 : %s", sqlite3_errstr(SQLITE_NOMEM));
        closeDB(db);
        return;
    }
    // Refused on every launch after the first: the row exists and keeps its values.
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        eng::log("初期データ 設定済み : %s", err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
    } else {
        eng::log("初期データ 設定");
    }
    sqlite3_free(sql);
    closeDB(db);
    eng::FileUtils::getInstance().persistWritable();
}
