// The SQLite side of the record-write benchmarks: a fresh table
// guests (id INTEGER PRIMARY KEY, name TEXT, sum INTEGER) in `root`, in WAL
// mode with synchronous=FULL, and the names both sides write.
#pragma once

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/sqlite_calls.h"

namespace bench {

// "Guest <i>" padded with blanks to 20 characters, the engine's NAME field.
inline std::string GuestName(int i) {
  std::string name = "Guest " + std::to_string(i);
  name.resize(20, ' ');
  return name;
}

class SqliteGuests {
 public:
  // `nameIndex`: "UNIQUE" makes name a unique column, "INDEX" gives it a
  // plain index, "" leaves it unindexed.
  SqliteGuests(const std::string& root, const std::string& nameIndex) {
    std::filesystem::create_directories(root);
    const std::string file = root + "/guests.db";
    std::filesystem::remove(file);
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) std::abort();
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
    const bool unique = nameIndex == "UNIQUE";
    Exec(unique ? "CREATE TABLE guests (id INTEGER PRIMARY KEY, name TEXT UNIQUE, sum INTEGER)"
                : "CREATE TABLE guests (id INTEGER PRIMARY KEY, name TEXT, sum INTEGER)");
    if (nameIndex == "INDEX") Exec("CREATE INDEX guests_name ON guests (name)");
    if (sqlite3_prepare_v2(db_, "INSERT INTO guests (name, sum) VALUES (?, ?)", -1, &insert_,
                           nullptr) != SQLITE_OK) {
      std::abort();
    }
  }
  ~SqliteGuests() {
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
  }
  SqliteGuests(const SqliteGuests&) = delete;
  SqliteGuests& operator=(const SqliteGuests&) = delete;

  void Exec(const char* sql) {
    bench::SqlExec(db_, sql);
  }
  // Inserts (GuestName(i), i).
  void Insert(int i) {
    const std::string name = GuestName(i);
    sqlite3_bind_text(insert_, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(insert_, 2, i);
    if (sqlite3_step(insert_) != SQLITE_DONE) std::abort();
    sqlite3_reset(insert_);
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
};

}  // namespace bench
