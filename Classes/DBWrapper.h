// The save database "tavuro.db" in the writable folder: connections and the launch-time set-up.
#pragma once
#include <string>

struct sqlite3;

class DBWrapper {
  public:
    /// The one instance, made on first use and kept for the life of the process.
    static DBWrapper* getInstance();
    /// A new connection to the save file, or null (logged). The caller hands it to closeDB.
    sqlite3* openDB();
    /// Closes a connection (null is accepted and does nothing); false (logged) on failure.
    bool closeDB(sqlite3* db);
    /// Makes sure the table and its single row exist; never resets saved values.
    void createTable();
    /// The connections' `pragma synchronous` (EXTRA). Only the power-cut test's control run,
    /// which must show that the harness sees damage, turns it OFF.
    static void setSyncMode(const std::string& mode);
    /// SQLite's code for why the last openDB failed (SQLITE_OK after a success).
    static int lastOpenCode();
    /// Why the last openDB failed, in words: what is wrong with the file, or SQLite's text.
    static std::string lastOpenError();

    /// The save file's full path.
    static std::string savePath();
    /// Runs one statement of SQL on a connection from openDB, within the statement bound; false
    /// with `error` filled (SQLite's text, or that the bound stopped it).
    static bool exec(sqlite3* db, const std::string& sql, std::string& error);
    /// Starts the bound afresh before stepping a prepared statement.
    static void startStatement(sqlite3* db);
    /// Why the last failure on `db` happened: SQLite's text, or that the bound stopped it.
    static std::string errorText(sqlite3* db);
    /// Why this launch's set-up of the save failed, "" when it did not: a later "no such
    /// table" is only its consequence.
    static const std::string& setupFailure();
    /// The one clear line for progress that could not be saved: what, where and why.
    static void reportUnsaved(const std::string& what, const std::string& reason);

  private:
    DBWrapper() = default;
};
