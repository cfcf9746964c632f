#include "DBWrapper.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/OutsideFile.h"
#include <map>
#include <set>
#include <sqlite3.h>
#include <string>

namespace {
const char* const kDbFile = "tavuro.db";
const char* const kScript = "res/createTable.sql";

// Why the last open failed, so that createTable can say more than "no connection".
int g_lastOpenCode = SQLITE_OK;
// What was wrong with the file itself when openDB refused it ("" otherwise).
std::string g_openProblem;
std::string g_setupFailure;

// Another process (a backup, a second copy of the game) may hold the file for a moment.
constexpr int kBusyTimeoutMs = 3000;

// A save is a few pages; a file far larger is not ours to open.
constexpr size_t kMaxSaveBytes = 64 * 1024 * 1024;

// A statement may run this many of SQLite's virtual machine steps (counted, so the bound is the
// same on every machine): our own statements take under a hundred, while a trigger or a view put
// into the file by someone else could run for ever on the main loop. 100,000 steps are a few
// milliseconds.
constexpr int kStepsPerCheck = 1000;
constexpr long kChecksPerStatement = 100;

struct Budget {
    long checksLeft = kChecksPerStatement;
    bool ranOut = false;
};
std::map<sqlite3*, Budget>& budgets() {
    static std::map<sqlite3*, Budget> b;
    return b;
}

int onProgress(void* arg) {
    auto* b = static_cast<Budget*>(arg);
    if (--b->checksLeft > 0) return 0;
    b->ranOut = true;
    return 1; // SQLite stops the statement with SQLITE_INTERRUPT
}

// A rollback journal (the default) suits a file opened and closed per operation. EXTRA syncs
// the folder after the journal is deleted, so a commit that returned survives a power cut.
std::string g_syncMode = "EXTRA";

bool onlyBlank(const std::string& s) {
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

void sayOnce(const std::string& line) {
    static std::set<std::string> said;
    if (said.insert(line).second) eng::log("%s", line.c_str());
}

// The save or its journal that is not a plain file of a save's size: SQLite would block on a
// FIFO or read a device for ever.
std::string fileProblem(const std::string& path) {
    for (const char* suffix : {"", "-journal"}) {
        std::string why = eng::outsideFileProblem(path + suffix, kMaxSaveBytes);
        if (!why.empty()) return path + suffix + " " + why;
    }
    return "";
}
} // namespace

DBWrapper* DBWrapper::getInstance() {
    static DBWrapper* instance = new DBWrapper();
    return instance;
}

std::string DBWrapper::savePath() {
    return eng::FileUtils::getInstance().getWritablePath() + kDbFile;
}

sqlite3* DBWrapper::openDB() {
    std::string path = savePath();
    g_openProblem = fileProblem(path);
    if (!g_openProblem.empty()) {
        g_lastOpenCode = SQLITE_CANTOPEN;
        eng::log("DB OPEN 失敗");
        sayOnce("save: " + g_openProblem + "; play goes on without the save");
        return nullptr;
    }
    sqlite3* db = nullptr;
    g_lastOpenCode = sqlite3_open(path.c_str(), &db);
    if (g_lastOpenCode != SQLITE_OK) {
        eng::log("DB OPEN 失敗");
        // SQLite hands back a handle even when the open fails; it must still be closed.
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    Budget& budget = budgets()[db];
    sqlite3_progress_handler(db, kStepsPerCheck, onProgress, &budget);
    // The pragma reads the file's schema, so a locked or broken file shows up here. A
    // connection without its syncing is not used: its commits might not survive a power cut.
    std::string pragma = "pragma synchronous=" + g_syncMode, err;
    if (!exec(db, pragma, err)) {
        g_lastOpenCode = sqlite3_errcode(db);
        eng::log("DB OPEN 失敗"); // the callers name the reason in their own lines
        closeDB(db);
        return nullptr;
    }
    return db;
}

bool DBWrapper::closeDB(sqlite3* db) {
    if (!db) return true;
    if (sqlite3_close(db) != SQLITE_OK) {
        eng::log("DB CLOSE 失敗");
        return false;
    }
    budgets().erase(db);
    return true;
}

void DBWrapper::startStatement(sqlite3* db) {
    auto it = budgets().find(db);
    if (it != budgets().end()) it->second = Budget{};
}

std::string DBWrapper::errorText(sqlite3* db) {
    auto it = budgets().find(db);
    if (it != budgets().end() && it->second.ranOut && sqlite3_errcode(db) == SQLITE_INTERRUPT)
        return "a statement ran too long and was stopped (a trigger or view in the file?)";
    return sqlite3_errmsg(db);
}

bool DBWrapper::exec(sqlite3* db, const std::string& sql, std::string& error) {
    startStatement(db);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK)
        error = rc == SQLITE_INTERRUPT ? errorText(db) : err ? err : sqlite3_errmsg(db);
    sqlite3_free(err);
    return rc == SQLITE_OK;
}

void DBWrapper::reportUnsaved(const std::string& what, const std::string& reason) {
    eng::log("save: could not write %s to %s: %s; play goes on, but it is not saved", what.c_str(),
             savePath().c_str(), reason.c_str());
}

const std::string& DBWrapper::setupFailure() {
    return g_setupFailure;
}

void DBWrapper::createTable() {
    g_setupFailure.clear();
    auto failed = [](const std::string& why) {
        eng::log("テーブル作成失敗 : %s", why.c_str());
        g_setupFailure = why;
        reportUnsaved("the new save", why);
    };
    sqlite3* db = openDB();
    if (!db) {
        failed(lastOpenError());
        return;
    }

    // Running an empty script "succeeds" in SQLite and would leave no table behind.
    std::string script = eng::FileUtils::getInstance().getStringFromFile(kScript);
    if (onlyBlank(script)) {
        eng::log("テーブル作成失敗 : %s がありません", kScript);
        g_setupFailure = std::string(kScript) + " is missing";
        closeDB(db);
        return;
    }

    // Table and row in one transaction: a first launch leaves a whole save or none.
    std::string err;
    if (!exec(db, "begin immediate", err) || !exec(db, script, err)) {
        failed(err);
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
        failed(commitErr);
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

std::string DBWrapper::lastOpenError() {
    return g_openProblem.empty() ? sqlite3_errstr(g_lastOpenCode) : g_openProblem;
}

void DBWrapper::setSyncMode(const std::string& mode) {
    g_syncMode = mode;
}
