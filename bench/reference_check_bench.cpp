// The integrity check's list of broken references over 1,000,000 records in
// 20 tables (a table of 50,000 guests and 19 tables of 50,000 records that
// refer to them, 1% of those references broken), written into the check's
// protocol, against SQLite finding the same broken values with their counts
// through LEFT JOIN ... IS NULL over indexed keys.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/integrity/integrity_log.h"
#include "app/integrity/reference_repair.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/batch_rows.h"
#include "tests/support/engine_connection.h"
#include "tests/support/temp_dir.h"

namespace {

// The guest table counts as number 0, so loops over the referring tables run n from 1 to 19.
constexpr int kTables = 20;
constexpr int kRows = 50000;
constexpr int kBrokenEvery = 100;  // 1%

// Describe and Fill both build table and key names from this, so the schema and the inserted rows
// agree: n = 3 gives table REF3 with key КодREF3.
std::string Referrer(int n) { return "REF" + std::to_string(n); }

void Describe(TSchemaDef* d) {
  using ksttest::demo::AddDemoTable;
  constexpr uint32_t kKey = kSfPrimaryKey | kSfShowInDetails;
  AddDemoTable(d, "GUEST", "Гости",
               {{"КодГостя", "Код гостя", indLongInt, 11, kKey},
                {"ИмяГостя", "Имя гостя", indASCII, 20, ksttest::demo::kData}});
  for (int n = 1; n < kTables; ++n) {
    const std::string name = Referrer(n);
    const std::string key = "Код" + name;
    AddDemoTable(d, name.c_str(), name.c_str(),
                 {{key.c_str(), "Код", indLongInt, 11, kKey},
                  {"КодГостя", "Гость", indLongInt, 11, ksttest::demo::kLink}});
  }
}

// The guest a referring record names: every hundredth one no guest has.
int64_t GuestOf(int Row) { return Row % kBrokenEvery == 0 ? kRows + Row : 1 + Row % kRows; }

void Fill(tASubd* Database) {
  std::vector<TBatchRow> guests;
  for (int i = 1; i <= kRows; ++i) guests.push_back({{"КодГостя", i}, {"ИмяГостя", "Гость"}});
  InsertRows(Database, "GUEST", guests);
  for (int n = 1; n < kTables; ++n) {
    const std::string key = "Код" + Referrer(n);
    std::vector<TBatchRow> rows;
    // Row 1 names guest 2 and row 49999 names guest 50000, while row 100 names 50100, past the
    // last guest. Each table so gets 500 broken values, all different. The key string is declared
    // outside this loop, so the pointers put into the rows stay valid until InsertRows returns.
    for (int i = 1; i <= kRows; ++i) rows.push_back({{key.c_str(), i}, {"КодГостя", GuestOf(i)}});
    InsertRows(Database, Referrer(n), rows);
  }
}

void BM_ReferenceCheck(benchmark::State& state) {
  // Declared before the connection, so the folders are destroyed after it.
  TempDir root, logs;
  EngineConnection db{root.path(), Describe, "ST1"};
  Fill(db.Connection()->DBMS());
  for (auto _ : state) {
    // Opening and closing the log inside the loop counts the writing of the protocol in the
    // measured time; filling the tables stays outside it.
    OpenIntegrityLog(logs / "SFCHECK.LOG");
    Owned<tRepareReferenses> repair = CreateReferenceRepair(db.Connection()->DBMS());
    bool found = false;
    // The data always holds broken references, so a run that finds none is as wrong as one that
    // fails.
    if (!repair->Run(kRepairList, found) || !found) std::abort();
    CloseIntegrityLog();
  }
}

void BM_SQLiteLeftJoin(benchmark::State& state) {
  TempDir dir;
  sqlite3* db = nullptr;
  if (sqlite3_open((dir / "refs.db").c_str(), &db) != SQLITE_OK) std::abort();
  // One transaction spans the whole load, up to the COMMIT before the timed loop, so rows are not
  // committed one by one.
  bench::SqlExec(db, "BEGIN; CREATE TABLE guest(id INTEGER PRIMARY KEY, name TEXT);");
  sqlite3_stmt* guest = bench::SqlPrepare(db, "INSERT INTO guest VALUES(?, 'Гость')");
  for (int i = 1; i <= kRows; ++i) {
    sqlite3_bind_int(guest, 1, i);
    if (sqlite3_step(guest) != SQLITE_DONE) std::abort();
    // A stepped statement has to be reset before new values can be bound to it.
    sqlite3_reset(guest);
  }
  sqlite3_finalize(guest);
  std::vector<sqlite3_stmt*> finds;
  for (int n = 1; n < kTables; ++n) {
    const std::string t = "ref" + std::to_string(n);
    bench::SqlExec(db, ("CREATE TABLE " + t + "(id INTEGER PRIMARY KEY, guest INT); CREATE INDEX " +
                        t + "_guest ON " + t + "(guest);")
                           .c_str());
    sqlite3_stmt* row = bench::SqlPrepare(db, ("INSERT INTO " + t + " VALUES(?, ?)").c_str());
    for (int i = 1; i <= kRows; ++i) {
      sqlite3_bind_int(row, 1, i);
      sqlite3_bind_int64(row, 2, GuestOf(i));
      if (sqlite3_step(row) != SQLITE_DONE) std::abort();
      sqlite3_reset(row);
    }
    sqlite3_finalize(row);
    // Prepared once per table, so the loop times execution alone. Grouping returns one row for
    // each distinct broken value.
    finds.push_back(bench::SqlPrepare(
        db, ("SELECT r.guest, COUNT(*) FROM " + t +
             " r LEFT JOIN guest g ON g.id = r.guest WHERE g.id IS NULL AND r.guest <> 0 GROUP BY "
             "r.guest ORDER BY r.guest")
                .c_str()));
  }
  bench::SqlExec(db, "COMMIT");
  for (auto _ : state) {
    int broken = 0;
    for (sqlite3_stmt* find : finds) {
      while (sqlite3_step(find) == SQLITE_ROW) ++broken;
      sqlite3_reset(find);
    }
    // This compares groups, not records; the two agree because no broken value repeats within a
    // table: 19 * (50000 / 100) = 9500.
    if (broken != (kTables - 1) * (kRows / kBrokenEvery)) std::abort();
  }
  // SQLite refuses to close a connection that still has unfinalized statements.
  for (sqlite3_stmt* find : finds) sqlite3_finalize(find);
  sqlite3_close(db);
}

// The iteration count becomes part of the reported name, so changing it here means changing the
// names given to KALO_RATIO too.
BENCHMARK(BM_ReferenceCheck)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SQLiteLeftJoin)->Unit(benchmark::kMillisecond)->Iterations(3);
KALO_RATIO("reference_check_vs_sqlite", "BM_ReferenceCheck/iterations:1",
           "BM_SQLiteLeftJoin/iterations:3");

}  // namespace
