// The export lock asked for 10,000 of 100,000 foreign guests' registrations,
// over 50,000 send records and 50,000 protocol rows (half of them
// answered), against SQLite answering the same three conditions (the state
// system's id, an exported record in an unprocessed send, an unanswered
// protocol row of type 2 awaiting processing) with EXISTS over the same
// rows, the link keys indexed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/records/record_locks.h"
#include "bench/support/load_table.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "platform/rtl/coding.h"
#include "tests/app/records/lock_tables.h"
#include "tests/support/batch_rows.h"
#include "tests/support/engine_connection.h"
#include "tests/support/table_rows.h"

namespace {

constexpr int kRegistrations = 100000;
constexpr int kSendRows = 50000;
constexpr int kSends = 1000;
constexpr int kProtocols = 500;
constexpr int kAsked = 10000;
constexpr int kStep = kRegistrations / kAsked;

// The fixture, the same in both databases: every 7th registration is
// accepted; send records belong to the even registrations (every 5th
// failed), sends alternate types 2 and 3 and every 3rd is processed;
// protocol rows belong to the odd ones, protocols alternate types 2 and 3,
// every 4th row is processed and every 2nd answered.
struct Fixture {
  std::vector<TBatchRow> registry, sends, records, protocols, rows, answers;
  Fixture() {
    for (int i = 1; i <= kRegistrations; ++i) {
      TBatchRow row{{"КодРегистр", i}};
      if (i % 7 == 0) row.push_back({"КодРегТер", "T" + std::to_string(i)});
      registry.push_back(row);
    }
    for (int s = 1; s <= kSends; ++s) {
      sends.push_back({{"КодПрВыгр", s}, {"ТипВыгруз", 2 + s % 2}, {"Обработана", s % 3 == 0}});
    }
    for (int p = 1; p <= kProtocols; ++p)
      protocols.push_back({{"КодПроток", p}, {"ТипВыгруз", 2 + p % 2}});
    for (int i = 1; i <= kSendRows; ++i) {
      records.push_back({{"КодПрВыгИГ", i},
                         {"КодПрВыгр", 1 + i % kSends},
                         {"КодРегистр", (2 * i) % kRegistrations},
                         {"КодЗагруз", i % 5 == 0 ? 2 : 1}});
      TBatchRow row{{"КодЗаписи", i},
                    {"КодПроток", 1 + i % kProtocols},
                    {"КодРегистр", (2 * i - 1) % kRegistrations}};
      if (i % 4 == 0) row.push_back({"ДатаОбраб", 45000});  // a day number
      rows.push_back(row);
      if (i % 2 == 0) answers.push_back({{"КодОтвИГ", i}, {"КодЗаписи", i}, {"КодЗагруз", 1}});
    }
  }
};

// Writes a row's values into the engine's record image of table T, each at
// its field's element in the layout the image keeps (int_record.h).
void PutRow(TSubSchema* T, const TBatchRow& Row, const std::vector<char*>& At) {
  for (const auto& [name, value] : Row) {
    const int n = T->FindField(name);
    if (n < 1) {
      std::fprintf(stderr, "no field %s in %s\n", name, T->GetSubSchemaName().c_str());
      std::abort();
    }
    char* at = At[n - 1];
    if (value.IsString()) {
      const std::string text = VarToStr(value);
      std::memcpy(at, text.data(), text.size());
      continue;
    }
    switch (T->GetSchFieldFN(n - 1)->GetFieldType()) {
      case indBoolean:
      case indByte:
        *at = static_cast<char>(value.ToInt64());
        break;
      case indDate:
        EncodeFixed16(at, static_cast<uint16_t>(value.ToInt64()));
        break;
      default:
        EncodeFixed32(at, static_cast<uint32_t>(value.ToInt64()));
    }
  }
}

struct World {
  World() {
    Fixture f;
    TSchemaDef* schema = db.Connection()->DBMS()->Schema();
    // Loaded into the tables' permanent parts with their indexes, as the
    // tables stand after maintenance.
    for (auto [table, rows] : {std::pair{"REGISTRY", &f.registry}, {"PRJ_RGIG", &f.records},
                               {"PROTOCOL", &f.protocols}, {"REG_PROT", &f.rows},
                               {"TER_ANSW", &f.answers}}) {
      TSubSchema* t = schema->FindSubSchemaAddr(table);
      bench::LoadTable(t, static_cast<int>(rows->size()),
                       [&](int i, const std::vector<char*>& at) { PutRow(t, (*rows)[i], at); });
    }
    // The engine's loader refuses the sends' Boolean index: they go through a
    // dataset (a thousand rows).
    for (const TBatchRow& row : f.sends) {
      testsupport::AddRow(db.Connection(), "PRJ_PROT",
                          {row[0], row[1], {"Обработана", row[2].second.ToBoolean()}});
    }

    if (sqlite3_open((db.Root() + "/locks.db").c_str(), &sql) != SQLITE_OK) std::abort();
    bench::SqlExec(sql,
                   "CREATE TABLE registry (id INTEGER PRIMARY KEY, accepted TEXT);"
                   "CREATE TABLE prj_prot (id INTEGER PRIMARY KEY, type INTEGER, done INTEGER);"
                   "CREATE TABLE prj_rgig (id INTEGER PRIMARY KEY, send INTEGER, reg INTEGER,"
                   " load INTEGER);"
                   "CREATE TABLE protocol (id INTEGER PRIMARY KEY, type INTEGER);"
                   "CREATE TABLE reg_prot (id INTEGER PRIMARY KEY, protocol INTEGER, reg INTEGER,"
                   " processed INTEGER);"
                   "CREATE TABLE ter_answ (id INTEGER PRIMARY KEY, record INTEGER, load INTEGER);"
                   "CREATE INDEX rgig_reg ON prj_rgig(reg);"
                   "CREATE INDEX prot_reg ON reg_prot(reg);"
                   "CREATE INDEX answ_record ON ter_answ(record);"
                   "BEGIN");
    Load("INSERT INTO registry VALUES (?, ?)", f.registry, {"КодРегистр", "КодРегТер"});
    Load("INSERT INTO prj_prot VALUES (?, ?, ?)", f.sends,
         {"КодПрВыгр", "ТипВыгруз", "Обработана"});
    Load("INSERT INTO prj_rgig VALUES (?, ?, ?, ?)", f.records,
         {"КодПрВыгИГ", "КодПрВыгр", "КодРегистр", "КодЗагруз"});
    Load("INSERT INTO protocol VALUES (?, ?)", f.protocols, {"КодПроток", "ТипВыгруз"});
    Load("INSERT INTO reg_prot VALUES (?, ?, ?, ?)", f.rows,
         {"КодЗаписи", "КодПроток", "КодРегистр", "ДатаОбраб"});
    Load("INSERT INTO ter_answ VALUES (?, ?, ?)", f.answers,
         {"КодОтвИГ", "КодЗаписи", "КодЗагруз"});
    bench::SqlExec(sql, "COMMIT");
  }
  ~World() { sqlite3_close(sql); }

  // Binds each row's values of Names in order (missing ones as NULL).
  void Load(const char* insert, const std::vector<TBatchRow>& rows,
            const std::vector<std::string>& names) {
    sqlite3_stmt* st = bench::SqlPrepare(sql, insert);
    for (const TBatchRow& row : rows) {
      for (size_t k = 0; k < names.size(); ++k) {
        const int at = static_cast<int>(k) + 1;
        sqlite3_bind_null(st, at);
        for (const auto& [name, value] : row) {
          if (names[k] != name) continue;
          if (value.IsString()) {
            sqlite3_bind_text(st, at, VarToStr(value).c_str(), -1, SQLITE_TRANSIENT);
          } else {
            sqlite3_bind_int64(st, at, value.ToInt64());
          }
        }
      }
      if (sqlite3_step(st) != SQLITE_DONE) std::abort();
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
  }

  EngineConnection db{&DescribeLockTables};
  sqlite3* sql = nullptr;
};

World& TheWorld() {
  static World world;
  return world;
}

int OursLocked() {
  int locked = 0;
  for (int key = kStep; key <= kRegistrations; key += kStep) {
    locked += IsRegistrationExportLocked(TheWorld().db.Connection(), key) ? 1 : 0;
  }
  return locked;
}

int SqliteLocked() {
  sqlite3_stmt* st = bench::SqlPrepare(
      TheWorld().sql,
      "SELECT coalesce(r.accepted, '') <> ''"
      " OR EXISTS (SELECT 1 FROM prj_rgig g JOIN prj_prot p ON p.id = g.send"
      "            WHERE g.reg = r.id AND g.load = 1 AND p.done = 0)"
      " OR EXISTS (SELECT 1 FROM reg_prot x JOIN protocol t ON t.id = x.protocol"
      "            WHERE x.reg = r.id AND x.processed IS NULL AND t.type = 2"
      "              AND NOT EXISTS (SELECT 1 FROM ter_answ a WHERE a.record = x.id))"
      " FROM registry r WHERE r.id = ?");
  int locked = 0;
  for (int key = kStep; key <= kRegistrations; key += kStep) {
    sqlite3_bind_int(st, 1, key);
    if (sqlite3_step(st) == SQLITE_ROW) locked += sqlite3_column_int(st, 0);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  return locked;
}

void Run(benchmark::State& state, int (*Count)()) {
  if (OursLocked() != SqliteLocked()) {
    std::fprintf(stderr, "the two sides lock different registrations: %d and %d\n", OursLocked(),
                 SqliteLocked());
    std::abort();
  }
  int locked = 0;
  for (auto _ : state) locked += Count();
  benchmark::DoNotOptimize(locked);
}

void BM_ExportLock(benchmark::State& state) { Run(state, &OursLocked); }
BENCHMARK(BM_ExportLock)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportLockSqlite(benchmark::State& state) { Run(state, &SqliteLocked); }
BENCHMARK(BM_ExportLockSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

KALO_RATIO("export_lock_vs_sqlite", "BM_ExportLock/iterations:3",
           "BM_ExportLockSqlite/iterations:3");

}  // namespace
