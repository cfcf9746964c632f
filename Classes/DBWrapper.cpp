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

// Another process (a backup, a second copy of the game) may hold the file for a moment.
constexpr int kBusyTimeoutMs = 3000;

// A rollback journal (the default) suits a file opened and closed per operation. EXTRA syncs
// the folder after the journal is deleted, so a commit that returned survives a power cut.
std::string g_syncMode = "EXTRA";

bool exec(sqlite3* db, const char* sql, std::string& error) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) error = err ? err : sqlite3_errmsg(db);
    sqlite3_free(err);
    return rc == SQLITE_OK;
}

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
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // The pragma reads the file's schema, so a locked or broken file shows up here. A
    // connection without its syncing is not used: its commits might not survive a power cut.
    std::string pragma = "pragma synchronous=" + g_syncMode;
    g_lastOpenCode = sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr);
    if (g_lastOpenCode != SQLITE_OK) {
        eng::log("DB OPEN 失敗"); // the callers name the reason in their own lines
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

    // Table and row in one transaction: a first launch leaves a whole save or none.
    std::string err;
    if (!exec(db, "begin immediate", err) || !exec(db, script.c_str(), err)) {
        eng::log("テーブル作成失敗 : %s", err.c_str());
        std::string ignored;
        exec(db, "rollback", ignored);
        closeDB(db);
        return;
    }

    char* sql = sqlite3_mprintf("insert into user_table values(%d, %d, %d)", 1, 1, 0);
    bool inserted = false;
    if (!sql) {
        err = sqlite3_errstr(SQLITE_NOMEM);
    } else {
        // Refused on every launch after the first: the row exists and keeps its values.
        inserted = exec(db, sql, err);
    }
    sqlite3_free(sql);
    std::string commitErr;
    if (!exec(db, "commit", commitErr)) {
        eng::log("テーブル作成失敗 : %s", commitErr.c_str());
        std::string ignored;
        exec(db, "rollback", ignored);
    } else if (inserted) {
        eng::log("初期データ 設定");
    } else {
        eng::log("初期データ 設定済み : %s", err.c_str());
    }
    closeDB(db);
    eng::FileUtils::getInstance().persistWritable();
}

int DBWrapper::lastOpenCode() {
    return g_lastOpenCode;
}

void DBWrapper::setSyncMode(const std::string& mode) {
    g_syncMode = mode;
}
