// The engine table dataset against SQLite on the same rows: 100,000 records
// of 20 fields (ID, NAME and CITY indexed, ROOM, eight texts and eight
// numbers).
// - open: the dataset opened with its fields, against a query prepared and
//   its first row read;
// - scroll: every record with 5 of its fields read, against the rows read
//   in rowid order;
// - locate: a partial, case-insensitive Locate of a name near the end,
//   against LIKE on a case-insensitive index;
// - requery: a requery under two requests (a city and a number limit) with
//   the records counted, against the same query.
// KALO_MDBTABLE_RECORDS sets another record count for a quick run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/bench_tables.h"
#include "bench/support/load_table.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "dblayer/startup/subd.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/engine_connection.h"
#include "uiframework/datasets/request_text.h"

namespace {

const int kRecords = bench::RecordCount("KALO_MDBTABLE_RECORDS", 100000);

std::string NameOf(int i) { return "Guest " + std::to_string(i); }
std::string CityOf(int i) { return "City " + std::to_string(i % 50); }
std::string TextOf(int i, int k) { return "T" + std::to_string(k) + "-" + std::to_string(i % 997); }
int32_t NumberOf(int i, int k) { return (i * (k + 3)) % 1000; }

void Describe(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  TSubSchema* t = dbtest::AddTable(d, "GUESTS", "", kSubKindEngine);
  dbtest::Use(t, field("ID", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(t, field("NAME", indASCII, 30), kSfKey);
  dbtest::Use(t, field("CITY", indASCII, 20), kSfKey);
  dbtest::Use(t, field("ROOM", indASCII, 6), kSfData);
  for (int k = 1; k <= 8; ++k)
    dbtest::Use(t, field("A0" + std::to_string(k), indASCII, 16), kSfData);
  for (int k = 1; k <= 8; ++k)
    dbtest::Use(t, field("N0" + std::to_string(k), indLongInt, 11), kSfData);
}

void PutText(char* at, const std::string& text) { std::memcpy(at, text.data(), text.size()); }

// Both sides, made once.
struct World {
  EngineConnection db{Describe};
  sqlite3* sql = nullptr;

  World() {
    TSubSchema* t = db.Connection()->DBMS()->Schema()->FindSubSchemaAddr("GUESTS");
    bench::LoadTable(t, kRecords, [](int i, const std::vector<char*>& at) {
      const int32_t id = i + 1;
      std::memcpy(at[0], &id, 4);
      PutText(at[1], NameOf(id));
      PutText(at[2], CityOf(id));
      PutText(at[3], std::to_string(id % 500));
      for (int k = 0; k < 8; ++k) {
        PutText(at[4 + k], TextOf(id, k));
        const int32_t n = NumberOf(id, k);
        std::memcpy(at[12 + k], &n, 4);
      }
    });
    const std::string file = db.Root() + "/guests.db";
    if (sqlite3_open(file.c_str(), &sql) != SQLITE_OK) std::abort();
    bench::SqlExec(sql, "PRAGMA journal_mode=WAL");
    std::string create =
        "CREATE TABLE guests (id INTEGER PRIMARY KEY, name TEXT, city TEXT, room TEXT";
    for (int k = 1; k <= 8; ++k) create += ", a0" + std::to_string(k) + " TEXT";
    for (int k = 1; k <= 8; ++k) create += ", n0" + std::to_string(k) + " INTEGER";
    bench::SqlExec(sql, (create + ")").c_str());
    bench::SqlExec(sql, "BEGIN");
    sqlite3_stmt* insert = bench::SqlPrepare(
        sql, "INSERT INTO guests VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (int id = 1; id <= kRecords; ++id) {
      const std::string name = NameOf(id), city = CityOf(id), room = std::to_string(id % 500);
      sqlite3_bind_int(insert, 1, id);
      sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, city.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 4, room.c_str(), -1, SQLITE_TRANSIENT);
      for (int k = 0; k < 8; ++k) {
        const std::string text = TextOf(id, k);
        sqlite3_bind_text(insert, 5 + k, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 13 + k, NumberOf(id, k));
      }
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    bench::SqlExec(sql, "COMMIT");
    bench::SqlExec(sql, "CREATE INDEX guests_name ON guests (name COLLATE NOCASE)");
    bench::SqlExec(sql, "CREATE INDEX guests_city ON guests (city)");
  }
  ~World() { sqlite3_close(sql); }

  Owned<TMeridDB_Table> Guests(bool open) {
    return Owned<TMeridDB_Table>(db.Connection()->OpenDataSet("GUESTS", open));
  }
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_DataSetOpen(benchmark::State& state) {
  Owned<TMeridDB_Table> guests = TheWorld().Guests(false);
  for (auto _ : state) {
    guests->Open();
    benchmark::DoNotOptimize(guests->FieldByName("NAME")->AsString());
    guests->Close();
  }
}
BENCHMARK(BM_DataSetOpen)->Unit(benchmark::kMillisecond);

void BM_SqliteOpen(benchmark::State& state) {
  for (auto _ : state) {
    sqlite3_stmt* st = bench::SqlPrepare(TheWorld().sql, "SELECT * FROM guests");
    sqlite3_step(st);
    benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
    sqlite3_finalize(st);
  }
}
BENCHMARK(BM_SqliteOpen)->Unit(benchmark::kMillisecond);
KALO_RATIO("mdb_table_open", "BM_DataSetOpen", "BM_SqliteOpen");

void BM_DataSetScroll(benchmark::State& state) {
  Owned<TMeridDB_Table> guests = TheWorld().Guests(true);
  TField* fields[] = {guests->FieldByName("ID"), guests->FieldByName("NAME"),
                      guests->FieldByName("CITY"), guests->FieldByName("ROOM"),
                      guests->FieldByName("N01")};
  for (auto _ : state) {
    for (guests->First(); !guests->Eof(); guests->Next()) {
      benchmark::DoNotOptimize(fields[0]->AsInteger());
      benchmark::DoNotOptimize(fields[1]->AsString());
      benchmark::DoNotOptimize(fields[2]->AsString());
      benchmark::DoNotOptimize(fields[3]->AsString());
      benchmark::DoNotOptimize(fields[4]->AsInteger());
    }
  }
}
BENCHMARK(BM_DataSetScroll)->Unit(benchmark::kMillisecond);

void BM_SqliteScroll(benchmark::State& state) {
  sqlite3_stmt* st = bench::SqlPrepare(
      TheWorld().sql, "SELECT id, name, city, room, n01 FROM guests ORDER BY rowid");
  for (auto _ : state) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_int(st, 0));
      benchmark::DoNotOptimize(
          std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
      benchmark::DoNotOptimize(
          std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))));
      benchmark::DoNotOptimize(
          std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))));
      benchmark::DoNotOptimize(sqlite3_column_int(st, 4));
    }
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}
BENCHMARK(BM_SqliteScroll)->Unit(benchmark::kMillisecond);
KALO_RATIO("mdb_table_scroll", "BM_DataSetScroll", "BM_SqliteScroll");

// A name near the end, typed in other letters.
std::string LocateKey() { return "gUEST " + std::to_string(kRecords - 3); }

void BM_DataSetLocate(benchmark::State& state) {
  Owned<TMeridDB_Table> guests = TheWorld().Guests(true);
  const std::vector<Variant> key = {Variant(LocateKey())};
  for (auto _ : state) {
    guests->First();
    if (!guests->Locate("NAME", key, loPartialKey | loCaseInsensitive)) std::abort();
  }
}
BENCHMARK(BM_DataSetLocate)->Unit(benchmark::kMillisecond);

void BM_SqliteLocate(benchmark::State& state) {
  sqlite3_stmt* st =
      bench::SqlPrepare(TheWorld().sql, "SELECT rowid FROM guests WHERE name LIKE ? LIMIT 1");
  const std::string pattern = LocateKey() + "%";
  for (auto _ : state) {
    sqlite3_bind_text(st, 1, pattern.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(st) != SQLITE_ROW) std::abort();
    benchmark::DoNotOptimize(sqlite3_column_int(st, 0));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}
BENCHMARK(BM_SqliteLocate)->Unit(benchmark::kMillisecond);
KALO_RATIO("mdb_table_locate", "BM_DataSetLocate", "BM_SqliteLocate");

void BM_DataSetRequery(benchmark::State& state) {
  Owned<TMeridDB_Table> guests = TheWorld().Guests(false);
  AddReqStr(guests.get(), GetSelectStr("CITY", slEqual, CityOf(7)));
  AddReqStr(guests.get(), GetSelectStr("N01", slGreat, 500));
  guests->Open();
  for (auto _ : state) {
    guests->Requery();
    benchmark::DoNotOptimize(guests->RecordCount());
  }
}
BENCHMARK(BM_DataSetRequery)->Unit(benchmark::kMillisecond);

void BM_SqliteRequery(benchmark::State& state) {
  sqlite3_stmt* st = bench::SqlPrepare(
      TheWorld().sql, "SELECT id, name, city, room, n01 FROM guests WHERE city = ? AND n01 > ?");
  const std::string city = CityOf(7);
  for (auto _ : state) {
    sqlite3_bind_text(st, 1, city.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int(st, 2, 500);
    int count = 0;
    while (sqlite3_step(st) == SQLITE_ROW) ++count;
    benchmark::DoNotOptimize(count);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}
BENCHMARK(BM_SqliteRequery)->Unit(benchmark::kMillisecond);
KALO_RATIO("mdb_table_requery", "BM_DataSetRequery", "BM_SqliteRequery");

}  // namespace
