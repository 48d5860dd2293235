// Result sets over an engine table against SQLite on the same rows:
// 1,000,000 records of ID (long, main), GRP (long, indexed: 1,000 values of
// 1,000 records each, spread over the table), SEL (long, indexed: 1 for
// 50,000 random records) and R (6-byte real).
// - 100 equality selections on GRP, each combined by AND (new-set form)
//   with the set of the 50,000 records, against SQLite's indexed lookup on
//   grp joined with a temporary table of the 50,000 keys;
// - the sum of R over every record through FieldFun, against SQLite's SUM
//   over a REAL column.
// KALO_RESULT_SET_RECORDS sets another record count for a quick run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/support/api_start.h"
#include "bench/support/bench_tables.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/smab.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/ks_handler.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "engine/ks.h"
#include "platform/rtl/coding.h"

namespace {

// Times set operations over one engine table and their SQLite counterparts, with both sides filled
// from the same formulas so that they answer the same questions. The first benchmark to run builds
// the shared world through TheWorld, before its timed loop; the others reuse it, so none may
// change its tables. In the world the engine table is loaded first, then opened and its record
// layout checked, and the SQLite database is filled last.
const int kRecords = bench::RecordCount("KALO_RESULT_SET_RECORDS", 1000000);
// The floor of 1 keeps the set from being empty in a quick run: with 10 records, 10 / 20 gives 0.
const int kSetSize = std::max(kRecords / 20, 1);
constexpr int kGroups = 1000;
constexpr int kSelections = 100;
// Field numbers count from 1 in the order in which World adds the fields to NUMBERS, so the two
// have to change together.
enum : int16_t { fId = 1, fGroup, fSel, fReal };

// 7919 shares no factor with 1,000, so any 1,000 consecutive IDs fall into 1,000 different groups:
// ID 1 goes to 919, ID 2 to 838. The product needs 64 bits because 1,000,000 * 7919 is past the
// int32_t range.
int32_t GroupOf(int32_t id) {
  return static_cast<int32_t>((static_cast<int64_t>(id) * 7919) % kGroups);
}
double RealOf(int32_t id) { return static_cast<double>(id % 100000) / 8; }  // exact in 6 bytes

// Returns the field it was given, so that a call can be nested in CreateSubSchemaField.
tpSchemaField* AddField(TSchemaDef* d, tpSchemaField* f, const char* name, DataType type,
                        uint16_t size) {
  f->PutFieldName(name);
  f->PutFieldType(type);
  f->PutFieldSize(size);
  d->AddSchemaField(f);
  return f;
}

// Both sides, made once.
struct World {
  std::string root = bench::WorkFolder("resultset");
  tKsContextRef context = nullptr;
  TSubd* db = nullptr;
  tAHandler* handler = nullptr;
  std::vector<char> chosen;  // by ID - 1: in the set of 50,000
  std::vector<int32_t> groups;
  sqlite3* sql = nullptr;

  World() {
    std::filesystem::create_directories(root + "/db");
    context = bench::StartApiContext(root, kKsModeTransactions);
    PDBApp = new tDBMaster();
    ResetTransMan();

    // The fixed seed repeats the same members and groups from run to run, which keeps timings
    // comparable.
    std::mt19937 rnd(42);
    std::vector<int32_t> ids(static_cast<size_t>(kRecords));
    std::iota(ids.begin(), ids.end(), 1);
    std::shuffle(ids.begin(), ids.end(), rnd);
    chosen.assign(static_cast<size_t>(kRecords), 0);
    // The first kSetSize shuffled IDs are all different, so exactly that many flags are set;
    // ChosenSet relies on this count.
    for (int i = 0; i < kSetSize; ++i)
      chosen[static_cast<size_t>(ids[static_cast<size_t>(i)] - 1)] = 1;
    // Groups may repeat. With fewer than 1,000 records some groups are empty, and selecting one of
    // those finds nothing on either side.
    for (int i = 0; i < kSelections; ++i) groups.push_back(static_cast<int32_t>(rnd() % kGroups));

    auto* d = new TSchemaDef;
    d->PutDataBaseName("BENCH");
    d->PutDataBasePath(root + "/db");
    TSubSchema* t = nullptr;
    CreateSubSchema(t, d, "NUMBERS", "", "");
    t->PutSubSchemaKind(kSubKindEngine);
    t->PutModeOpen(3);
    // R joins the schema first but the table last; the record follows the table's order.
    auto* real =
        static_cast<TpSchemaRealField*>(AddField(d, new TpSchemaRealField(d), "R", indReal, 12));
    real->PutFieldDecimals(3);
    tpSubSchemaField* sf = nullptr;
    CreateSubSchemaField(sf, t, AddField(d, new tpSchemaField(d), "ID", indLongInt, 11),
                         kSfMain | kSfUnique, "", "");
    CreateSubSchemaField(sf, t, AddField(d, new tpSchemaField(d), "GRP", indLongInt, 11), kSfKey,
                         "", "");
    CreateSubSchemaField(sf, t, AddField(d, new tpSchemaField(d), "SEL", indLongInt, 11), kSfKey,
                         "", "");
    CreateSubSchemaField(sf, t, real, kSfData, "", "");
    if (CreateTable(true, t) != 0) std::abort();
    int32_t next = 0;
    // Writes one record per call and returns 1, or returns 0 once all are made. The fields begin 3
    // bytes into the buffer: record 2 gets ID 2, GRP 838, its flag widened to 4 bytes, and R 0.25.
    auto fill = [&](char* rec) -> int32_t {
      if (next >= kRecords) return 0;
      ++next;
      char* p = rec + 3;
      EncodeFixed32(p, static_cast<uint32_t>(next));
      EncodeFixed32(p + 4, static_cast<uint32_t>(GroupOf(next)));
      EncodeFixed32(p + 8, chosen[static_cast<size_t>(next - 1)]);
      EncodeReal48(p + 12, RealOf(next));
      return 1;
    };
    // The callback is a plain function with a data pointer, so a lambda without captures reaches
    // fill through its address. fill has to stay alive until the load returns.
    auto method = tAddFunc::FromFunctionPointer(
        [](void* data, char* rec) { return (*static_cast<decltype(fill)*>(data))(rec); }, &fill);
    if (ksLoadRecords(SubSchFullName(true, t), "", "", kLoadBuildIndexes, method, kRecords) < 0)
      std::abort();
    db = ProjectOpenBySchema(d, true, "", 0);
    if (db == nullptr) std::abort();
    handler = db->SubSchemaOpen("NUMBERS");
    // A change to the fields or their sizes stops the run here instead of timing misread values;
    // fill and this test have to change together.
    tElementArray elements;
    if (ksTableElementList(handler->GetHandle(), elements) != 0 || elements.size() != 4 ||
        elements[1].Pos != 4 || elements[2].Pos != 8 || elements[3].Pos != 12 ||
        elements[3].Size != 6) {
      std::abort();  // the records above were laid out for this
    }

    // CREATE TABLE would fail on a file left by an earlier run.
    std::filesystem::remove(root + "/numbers.db");
    if (sqlite3_open((root + "/numbers.db").c_str(), &sql) != SQLITE_OK) std::abort();
    Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, grp INTEGER, r REAL)");
    // One transaction holds all rows; without it SQLite would commit after each insert.
    Exec("BEGIN");
    sqlite3_stmt* insert = Prepare("INSERT INTO t VALUES (?, ?, ?)");
    for (int32_t i = 1; i <= kRecords; ++i) {
      sqlite3_bind_int(insert, 1, i);
      sqlite3_bind_int(insert, 2, GroupOf(i));
      sqlite3_bind_double(insert, 3, RealOf(i));
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec("COMMIT");
    // Made after the rows, so the index is built in one go rather than updated at each insert.
    Exec("CREATE INDEX t_grp ON t (grp)");
    // A temporary table is visible only to its own connection, so the join has to run on sql as
    // well.
    Exec("CREATE TEMP TABLE s (id INTEGER PRIMARY KEY)");
    Exec("BEGIN");
    insert = Prepare("INSERT INTO s VALUES (?)");
    for (int32_t i = 1; i <= kRecords; ++i) {
      if (chosen[static_cast<size_t>(i - 1)] == 0) continue;
      sqlite3_bind_int(insert, 1, i);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec("COMMIT");
  }
  void Exec(const char* text) { bench::SqlExec(sql, text); }
  sqlite3_stmt* Prepare(const char* text) { return bench::SqlPrepare(sql, text); }
  // A new set of the 50,000 chosen records.
  tMAB* ChosenSet() {
    // The AND with SEL = 1 narrows a set that starts as the whole table. The caller owns the
    // result.
    auto* set = new tMAB(nullptr, handler->GetHandle(), handler);
    const int32_t one = 1;
    set->Select(opAnd, slEqual, fSel, &one, nullptr);
    if (set->ItemNum() != kSetSize) std::abort();
    return set;
  }
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_SetAndKeySelect(benchmark::State& state) {
  World& w = TheWorld();
  // Built before timing starts. The loop needs it unchanged, since each group is combined with the
  // full set; opNewAnd gives a separate set that part frees within the timed loop. About 50 of a
  // group's 1,000 records are chosen, so found comes near 5,000.
  Owned<tMAB> chosen(w.ChosenSet());
  for (auto _ : state) {
    int64_t found = 0;
    for (int32_t group : w.groups) {
      Owned<trMAB> part(chosen->Select(opNewAnd, slEqual, fGroup, &group, nullptr));
      found += part->ItemNum();
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_SetAndKeySelect)->Unit(benchmark::kMillisecond);

void BM_SqliteKeyJoinTemp(benchmark::State& state) {
  World& w = TheWorld();
  sqlite3_stmt* st = w.Prepare("SELECT t.id FROM t JOIN s ON s.id = t.id WHERE t.grp = ?");
  for (auto _ : state) {
    int64_t found = 0;
    for (int32_t group : w.groups) {
      sqlite3_bind_int(st, 1, group);
      while (sqlite3_step(st) == SQLITE_ROW) found += sqlite3_column_int(st, 0) > 0;
      // A statement has to be reset before the next group can be bound to it.
      sqlite3_reset(st);
    }
    benchmark::DoNotOptimize(found);
  }
  sqlite3_finalize(st);
}
BENCHMARK(BM_SqliteKeyJoinTemp)->Unit(benchmark::kMillisecond);
KALO_RATIO("set_and_key_select_vs_sqlite", "BM_SetAndKeySelect", "BM_SqliteKeyJoinTemp");

void BM_RealSum(benchmark::State& state) {
  World& w = TheWorld();
  // With no Select applied, the set stands for the whole table.
  Owned<tMAB> all(new tMAB(nullptr, w.handler->GetHandle(), w.handler));
  char sum[10];
  for (auto _ : state) {
    // The sum arrives as a 10-byte extended number, hence the buffer's size. For the full record
    // count it is 6,249,937,500.
    mdbapi::FieldFun(all.get(), fReal, fSumma, sum);
    benchmark::DoNotOptimize(DecodeLongDouble80(sum));
  }
}
BENCHMARK(BM_RealSum)->Unit(benchmark::kMillisecond);

void BM_SqliteRealSum(benchmark::State& state) {
  World& w = TheWorld();
  sqlite3_stmt* st = w.Prepare("SELECT SUM(r) FROM t");
  for (auto _ : state) {
    // SUM without GROUP BY gives exactly one row, so one step is enough and any other result is an
    // error.
    if (sqlite3_step(st) != SQLITE_ROW) std::abort();
    benchmark::DoNotOptimize(sqlite3_column_double(st, 0));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}
BENCHMARK(BM_SqliteRealSum)->Unit(benchmark::kMillisecond);
KALO_RATIO("real_sum_vs_sqlite", "BM_RealSum", "BM_SqliteRealSum");

}  // namespace
