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

  private:
    DBWrapper() = default;
};
