// A module reading three fields (two long integers and a text) of every one
// of 100,000 records of an engine table through the database functions
// (record by number, then each field by number), against a sqlite3_step
// loop reading the same three columns of the same rows.
// KALO_PROCLANG_DBMS_RECORDS sets another record count for a quick run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <string>

#include "bench/support/bench_tables.h"
#include "bench/support/data_layer_start.h"
#include "bench/support/load_table.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "dblayer/startup/subd.h"
#include "dbui/proclang/app_proc.h"
#include "platform/rtl/coding.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/dbui/proclang/module_asm.h"

namespace {

using namespace proclang_test;

const int kRecords = bench::RecordCount("KALO_PROCLANG_DBMS_RECORDS", 100000);
constexpr int kNameWidth = 20;
constexpr uint16_t kTableSlot = 4 * 32;
constexpr uint16_t kCounter = 600;
constexpr uint16_t kId = 604, kRoom = 608, kName = 640;

struct World {
  std::string root = bench::WorkFolder("proclangdbms");
  bench::DataLayerStart start{root};
  TSubd* db = nullptr;
  sqlite3* sql = nullptr;

  World() {
    auto* d = new TSchemaDef;
    d->PutDataBaseName("HOTEL");
    d->PutDataBasePath(root + "/db");
    auto field = dbtest::FieldAdder(d);
    TSubSchema* guests = dbtest::AddTable(d, "GUESTS", "", kSubKindEngine);
    dbtest::Use(guests, field("ID", indLongInt, 11), kSfMain | kSfUnique);
    dbtest::Use(guests, field("ROOM", indLongInt, 11), kSfData);
    dbtest::Use(guests, field("NAME", indASCII, kNameWidth), kSfData);
    guests->PutModeOpen(3);
    if (CreateTable(true, guests) != 0) std::abort();
    bench::LoadTable(guests, kRecords, [](int i, const std::vector<char*>& at) {
      EncodeFixed32(at[0], static_cast<uint32_t>(i + 1));
      EncodeFixed32(at[1], static_cast<uint32_t>(100 + i % 400));
      const std::string n = "Guest" + std::to_string(i + 1);
      std::memset(at[2], 0, kNameWidth);
      std::memcpy(at[2], n.data(), n.size());
    });
    db = ProjectOpenBySchema(d, true, "", 0);
    if (db == nullptr) std::abort();

    if (sqlite3_open((root + "/guests.db").c_str(), &sql) != SQLITE_OK) std::abort();
    bench::SqlExec(sql, "CREATE TABLE guests (id INTEGER PRIMARY KEY, room INTEGER, name TEXT)");
    bench::SqlExec(sql, "BEGIN");
    sqlite3_stmt* insert = bench::SqlPrepare(sql, "INSERT INTO guests VALUES (?, ?, ?)");
    for (int i = 0; i < kRecords; ++i) {
      const std::string n = "Guest" + std::to_string(i + 1);
      sqlite3_bind_int(insert, 1, i + 1);
      sqlite3_bind_int(insert, 2, 100 + i % 400);
      sqlite3_bind_text(insert, 3, n.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    bench::SqlExec(sql, "COMMIT");
  }
  ~World() { sqlite3_close(sql); }
};

World& TheWorld() {
  static World world;
  return world;
}

// i := i + 1; read record i; its fields 1, 2 and 3; again while i < n.
std::vector<uint8_t> ReadAllCode() {
  Asm a;
  a.Label("again").Op(kIncLong, kCounter);
  a.Op(kLoad, kTableSlot, 4).Op(kLoad, kCounter, 4).Call(59);
  const std::pair<uint16_t, uint8_t> vars[] = {{kId, kVtLongInt}, {kRoom, kVtLongInt},
                                               {kName, kVtString}};
  uint16_t number = 1;
  for (auto [offset, type] : vars) {
    a.Op(kLoad, kTableSlot, 4).Byte(kVtTable).Word(number++).Byte(0).Var(offset, type).Call(56);
  }
  a.Op(kLoad, kCounter, 4).Long(kRecords).Op(kComp, 0x10, kVtLongInt);
  a.JumpTo(kJumpTrue, "again").End();
  const std::string bytes = a.Bytes();
  std::vector<uint8_t> code(bytes.begin(), bytes.end());
  code.resize(code.size() + 16, 0);
  return code;
}

void BM_ModuleReadsThreeFields(benchmark::State& state) {
  World& w = TheWorld();
  TAppProc machine(1024, 4096);
  machine.SetCode(ReadAllCode());
  machine.SetRom(GetFunLibPtr());
  tTable* table = w.db->GetSubNotVirtTable("GUESTS");
  for (auto _ : state) {
    machine.ClearData();
    machine.SetSlot(32, machine.AddObject(table, false));
    machine.Run(0);
    int32_t last;
    std::memcpy(&last, machine.DataAt(kId, 4), 4);
    if (last != kRecords) std::abort();
  }
  FreeObject(table);
}
BENCHMARK(BM_ModuleReadsThreeFields)->Unit(benchmark::kMillisecond);

void BM_SqliteReadsThreeFields(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    sqlite3_stmt* st = bench::SqlPrepare(w.sql, "SELECT id, room, name FROM guests ORDER BY id");
    int64_t sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      sum += sqlite3_column_int(st, 0) + sqlite3_column_int(st, 1);
      benchmark::DoNotOptimize(sqlite3_column_text(st, 2));
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_SqliteReadsThreeFields)->Unit(benchmark::kMillisecond);
KALO_RATIO("proclang_dbms_read_vs_sqlite", "BM_ModuleReadsThreeFields",
           "BM_SqliteReadsThreeFields");

}  // namespace
