#include "UserTable.h"
#include "DBWrapper.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include <charconv>
#include <climits>
#include <cmath>
#include <new>
#include <optional>
#include <set>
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

// What a stored value amounts to when deciding whether play has passed it: also text that
// spells a whole number ('7', left by a table made without the column's type).
std::optional<long long> numberColumn(sqlite3_stmt* stmt, int col) {
    if (sqlite3_column_type(stmt, col) != SQLITE_TEXT) return integerColumn(stmt, col);
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    const int size = sqlite3_column_bytes(stmt, col);
    long long n = 0;
    if (!text || size == 0) return std::nullopt;
    auto [end, ec] = std::from_chars(text, text + size, n);
    if (ec != std::errc() || end != text + size) return std::nullopt;
    return n;
}

const char* typeName(int type) {
    switch (type) {
    case SQLITE_TEXT:
        return "text";
    case SQLITE_BLOB:
        return "a blob";
    case SQLITE_NULL:
        return "NULL";
    default:
        return "not a number";
    }
}

// Said once a run for each save and column: every screen reads the record again.
void sayUnreadable(int col, int type, int playedAs) {
    static std::set<std::string> said;
    if (!said.insert(DBWrapper::savePath() + (col == 0 ? "#no" : "#visit_cnt")).second) return;
    eng::log("save: %s in %s is %s, not a number; play goes on from %d and the stored value is "
             "kept",
             col == 0 ? "no" : "visit_cnt", DBWrapper::savePath().c_str(), typeName(type),
             playedAs);
}

// The new value of a column in the transaction: `wanted` where play has moved past what is
// stored now (another copy of the game may have moved it meanwhile), or nothing.
std::optional<long long> raisedNo(std::optional<long long> stored, int wanted) {
    if (!stored || wanted <= *stored) return std::nullopt;
    return wanted;
}

// The launch count adds what this copy counted to what is stored now, so that two copies
// counting at once both count.
std::optional<long long> countedVisits(std::optional<long long> stored, long long counted) {
    if (!stored) return std::nullopt;
    long long base = *stored < 0 ? 0 : *stored;
    long long want = base + counted;
    if (want < 0) want = 0;
    if (want > INT_MAX) want = INT_MAX;
    if (want == *stored || (counted > 0 && want < *stored)) return std::nullopt;
    return want;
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
        DBWrapper::startStatement(db);
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::optional<long long> n = integerColumn(stmt, 0), v = integerColumn(stmt, 1);
            no = playableNo(n.value_or(1));
            visit_cnt = saturatedCount(v.value_or(0));
            if (!n) sayUnreadable(0, sqlite3_column_type(stmt, 0), no);
            if (!v) sayUnreadable(1, sqlite3_column_type(stmt, 1), visit_cnt);
            loaded_ = true;
        }
        // A read cut short (locked past the busy timeout, an I/O error) is not a read.
        if (rc != SQLITE_DONE) {
            readError_ = DBWrapper::errorText(db);
            eng::log("Select UserTable error. : %s", readError_.c_str());
            loaded_ = false;
        } else if (!loaded_) {
            readError_ = "user_table に id 1 の行がありません";
        }
        readNo_ = no;
        readVisitCnt_ = visit_cnt;
    } else {
        ENG_ASSERT(false, "Select UserTable error.");
        // After a failed set-up the missing table is only its consequence: name the cause.
        readError_ = !DBWrapper::setupFailure().empty() ? DBWrapper::setupFailure()
                     : db                               ? sqlite3_errmsg(db)
                                                        : DBWrapper::lastOpenError();
    }
    sqlite3_reset(stmt);
    sqlite3_finalize(stmt);
    dbw->closeDB(db);
}

namespace {
// The row as stored now, inside the save's transaction; false with `error` when it is gone.
bool readStored(sqlite3* db, std::optional<long long>& no, std::optional<long long>& visits,
                std::string& error) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "select no, visit_cnt from user_table where id == 1", -1, &stmt,
                           nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    DBWrapper::startStatement(db);
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        no = numberColumn(stmt, 0);
        visits = numberColumn(stmt, 1);
    } else if (rc == SQLITE_DONE) {
        // Without the row the update "succeeds" and the progress is silently dropped.
        error = "user_table に id 1 の行がありません";
    } else {
        error = DBWrapper::errorText(db);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_ROW;
}
} // namespace

void UserTable::save() {
    const bool noMoved = no != readNo_, visitMoved = visit_cnt != readVisitCnt_;
    const std::string what = noMoved && visitMoved ? "stage progress and the launch count"
                             : noMoved             ? "stage progress"
                                                   : "the launch count";
    // Writing values that were never read would replace saved progress with the defaults.
    if (!loaded_) {
        eng::log("UPDATE 失敗 : %s", readError_.c_str());
        if (noMoved || visitMoved) DBWrapper::reportUnsaved(what, readError_);
        return;
    }
    if (!noMoved && !visitMoved) return;
    DBWrapper* dbw = DBWrapper::getInstance();
    sqlite3* db = dbw->openDB();
    if (!db) {
        const std::string why = DBWrapper::lastOpenError();
        eng::log("UPDATE 失敗 : %s", why.c_str());
        DBWrapper::reportUnsaved(what, why);
        return;
    }
    // Read and write in one transaction: another copy of the game on the same save may count
    // its launch or clear a stage between this object's read and now.
    std::string err;
    std::optional<long long> storedNo, storedVisits;
    bool ok =
        DBWrapper::exec(db, "begin immediate", err) && readStored(db, storedNo, storedVisits, err);
    if (ok) {
        // A stored value the game could not read stays, unless play has passed its number.
        std::optional<long long> newNo = noMoved ? raisedNo(storedNo, no) : std::nullopt;
        std::optional<long long> newVisits =
            visitMoved
                ? countedVisits(storedVisits, static_cast<long long>(visit_cnt) - readVisitCnt_)
                : std::nullopt;
        // Integers only, so the formatted statement cannot be broken by its values.
        char* sql =
            newNo && newVisits
                ? sqlite3_mprintf("update user_table set no = %lld, visit_cnt = %lld where id = %d",
                                  *newNo, *newVisits, 1)
            : newNo ? sqlite3_mprintf("update user_table set no = %lld where id = %d", *newNo, 1)
            : newVisits ? sqlite3_mprintf("update user_table set visit_cnt = %lld where id = %d",
                                          *newVisits, 1)
                        : nullptr;
        if ((newNo || newVisits) && !sql) {
            err = sqlite3_errstr(SQLITE_NOMEM);
            ok = false;
        } else if (sql) {
            ok = DBWrapper::exec(db, sql, err);
        }
        sqlite3_free(sql);
        ok = ok && DBWrapper::exec(db, "commit", err);
    }
    if (ok) {
        readNo_ = no;
        readVisitCnt_ = visit_cnt;
    } else {
        eng::log("UPDATE 失敗 : %s", err.c_str());
        DBWrapper::reportUnsaved(what, err);
        std::string ignored;
        if (!sqlite3_get_autocommit(db)) DBWrapper::exec(db, "rollback", ignored);
    }
    dbw->closeDB(db);
    eng::FileUtils::getInstance().persistWritable();
}
