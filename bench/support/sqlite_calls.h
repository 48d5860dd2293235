// SQLite statements of the benchmarks' reference sides: a failure stops the
// program, since a reference that did not run measures nothing.
#pragma once

#include <sqlite3.h>

#include <cstdlib>

namespace bench {

inline void SqlExec(sqlite3* db, const char* text) {
  if (sqlite3_exec(db, text, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

// The caller finalizes the statement.
inline sqlite3_stmt* SqlPrepare(sqlite3* db, const char* text) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, text, -1, &st, nullptr) != SQLITE_OK) std::abort();
  return st;
}

}  // namespace bench
