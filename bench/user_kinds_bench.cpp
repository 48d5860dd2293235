// The user request kinds over an engine table against SQLite on the same
// rows: 1,000,000 records of ID (long, main), A and B (dates within two
// years, not indexed).
// - field comparison: A before B by at least one month, against SQLite's
//   `a < b AND b >= date(a, '+1 month')` on text dates (days up to the 28th,
//   where both shift a month alike);
// - days of the week: A on Monday to Friday, against SQLite's
//   `strftime('%w', a) BETWEEN '1' AND '5'`.
// Both sides count the records they keep. KALO_USER_KINDS_RECORDS sets
// another record count for a quick run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/api_start.h"
#include "bench/support/bench_tables.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "core/dates/sdate.h"
#include "dblayer/requests/dow_req.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/record_req.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/smab.h"
#include "dblayer/requests/user_req.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/ks_handler.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "engine/ks.h"
#include "platform/rtl/coding.h"

namespace {

// Keeps one set of random date pairs in an engine table and in an SQLite table and times two kinds
// of request on both. World builds the two tables once, on first use, and all four benchmarks
// share it. An engine benchmark gets a prepared node from World::Root, sets its condition,
// validates the root and compares its count with SQLite's before the timed loop starts. A mismatch
// aborts the run, so the ratios compare requests that keep equally many records.
const int kRecords = bench::RecordCount("KALO_USER_KINDS_RECORDS", 1000000);
// These numbers, 1 to 3, follow the order in which the constructor adds the fields to the schema.
enum : int16_t { fId = 1, fA, fB };

tpSchemaField* AddField(TSchemaDef* d, const char* name, DataType type, uint16_t size) {
  auto* f = new tpSchemaField(d);
  f->PutFieldName(name);
  f->PutFieldType(type);
  f->PutFieldSize(size);
  d->AddSchemaField(f);
  return f;
}

// Zero-padded year-month-day text sorts like the dates themselves, which lets the queries compare
// dates as strings.
std::string IsoDate(SDate date) {
  int d = 0, m = 0, y = 0;
  DateToDMY(date, d, m, y);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
  return text;
}

struct World {
  std::string root = bench::WorkFolder("userkinds");
  tKsContextRef context = nullptr;
  TSubd* db = nullptr;
  TSubSchema* table = nullptr;
  tAHandler* handler = nullptr;
  sqlite3* sql = nullptr;
  std::vector<SDate> a, b;

  // The steps depend on each other: the engine context comes first, the request kinds are
  // registered before Root prepares nodes of them, and the table is created and loaded before the
  // project is opened over it.
  World() {
    std::filesystem::create_directories(root + "/db");
    context = bench::StartApiContext(root, kKsModeTransactions);
    PDBApp = new tDBMaster();
    ResetTransMan();
    RegisterRecordKind();
    RegisterDOWKind();

    // A fixed seed gives the same rows in every run.
    std::mt19937 rnd(42);
    const SDate base = DMYtoDate(1, 1, 2024);
    // Days 1..28 only: SQLite carries a shift past a month's end into the
    // next month, the system keeps it on the month's last day.
    const auto day = [&] {
      // The offset is 0 to 729 days, so dates run from 1 January 2024 to late December 2025. Days
      // 29 to 31 are pulled back to the 28th: for 31 January the result is date - 3.
      SDate date = static_cast<SDate>(base + rnd() % 730);
      int d = 0, m = 0, y = 0;
      DateToDMY(date, d, m, y);
      return d > 28 ? static_cast<SDate>(date - (d - 28)) : date;
    };
    for (int i = 0; i < kRecords; ++i) {
      a.push_back(day());
      b.push_back(day());
    }

    auto* d = new TSchemaDef;
    d->PutDataBaseName("BENCH");
    d->PutDataBasePath(root + "/db");
    CreateSubSchema(table, d, "DATES", "", "");
    table->PutSubSchemaKind(kSubKindEngine);
    table->PutModeOpen(3);
    tpSubSchemaField* sf = nullptr;
    CreateSubSchemaField(sf, table, AddField(d, "ID", indLongInt, 11), kSfMain | kSfUnique, "", "");
    CreateSubSchemaField(sf, table, AddField(d, "A", indDate, 10), kSfData, "", "");
    CreateSubSchemaField(sf, table, AddField(d, "B", indDate, 10), kSfData, "", "");
    if (CreateTable(true, table) != 0) std::abort();
    int32_t next = 0;
    // Writes one record behind its 3-byte number: ID in 4 bytes, then A and B as 2-byte dates at
    // positions 4 and 6, counted from the end of the number. IDs start at 1, as in the SQLite
    // table.
    auto fill = [&](char* rec) -> int32_t {
      if (next >= kRecords) return 0;
      char* p = rec + 3;
      EncodeFixed32(p, static_cast<uint32_t>(next + 1));
      EncodeFixed16(p + 4, a[static_cast<size_t>(next)]);
      EncodeFixed16(p + 6, b[static_cast<size_t>(next)]);
      ++next;
      return 1;
    };
    // A capturing lambda does not convert to a function pointer, so a captureless one receives the
    // address of fill as data and calls it. fill must therefore live until ksLoadRecords returns.
    auto method = tAddFunc::FromFunctionPointer(
        [](void* data, char* rec) { return (*static_cast<decltype(fill)*>(data))(rec); }, &fill);
    if (ksLoadRecords(SubSchFullName(true, table), "", "", kLoadBuildIndexes, method, kRecords) < 0) std::abort();
    db = ProjectOpenBySchema(d, true, "", 0);
    if (db == nullptr) std::abort();
    handler = db->SubSchemaOpen("DATES");
    tElementArray elements;
    if (ksTableElementList(handler->GetHandle(), elements) != 0 || elements.size() != 3 || elements[1].Pos != 4 ||
        elements[2].Pos != 6) {
      std::abort();  // the records above were laid out for this
    }

    // A file left here would already contain table t, and CREATE TABLE would fail.
    std::filesystem::remove(root + "/dates.db");
    if (sqlite3_open((root + "/dates.db").c_str(), &sql) != SQLITE_OK) std::abort();
    bench::SqlExec(sql, "CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT, b TEXT)");
    bench::SqlExec(sql, "BEGIN");
    sqlite3_stmt* insert = bench::SqlPrepare(sql, "INSERT INTO t VALUES (?, ?, ?)");
    for (int i = 0; i < kRecords; ++i) {
      sqlite3_bind_int(insert, 1, i + 1);
      const std::string ta = IsoDate(a[static_cast<size_t>(i)]);
      const std::string tb = IsoDate(b[static_cast<size_t>(i)]);
      sqlite3_bind_text(insert, 2, ta.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, tb.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    bench::SqlExec(sql, "COMMIT");
  }

  // A root over DATES with one prepared node of `kind`.
  tRootReq* Root(const char* kind, tUserReq*& node) {
    // The local root hides the folder name of the same name. The caller owns the returned request
    // and fills in the node's condition before calling ValidateRequest.
    auto* root = new tRootReq(0, false, opAnd, table);
    node = new tUserReq(0, kind);
    root->Insert(node);
    if (!PrepareUserReq(node)) std::abort();
    node->InitInstance();
    return root;
  }
  int64_t Count(const char* query) {
    sqlite3_stmt* st = bench::SqlPrepare(sql, query);
    if (sqlite3_step(st) != SQLITE_ROW) std::abort();
    const int64_t n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
  }
};

// Benchmark functions may be entered several times while the iteration count is being found; the
// static keeps the costly build to one, outside the timed loops.
World& TheWorld() {
  static World world;
  return world;
}

// Freeing the result is part of the measured time.
int64_t RunRoot(tRootReq* root) {
  Owned<tMAB> result(root->GetResult());
  return result->ItemNum();
}

// With a = 2024-01-15 the shifted date is 2024-02-15, so b = 2024-02-15 is kept and 2024-02-14 is
// not. The second condition already implies a < b, which matches opLt on the engine side.
constexpr const char* kCompareQuery = "SELECT COUNT(*) FROM t WHERE a < b AND b >= date(a, '+1 month')";
// %w gives 0 for Sunday to 6 for Saturday, and BETWEEN includes both ends: Monday 2024-01-01 gives
// '1' and is kept, Saturday 2024-01-06 gives '6' and is not.
constexpr const char* kWeekdayQuery = "SELECT COUNT(*) FROM t WHERE strftime('%w', a) BETWEEN '1' AND '5'";

void BM_FieldCompare(benchmark::State& state) {
  World& w = TheWorld();
  tUserReq* node = nullptr;
  Owned<tRootReq> root(w.Root(kRecordKindId, node));
  tRecordRequestHnd* h = GetRecRequest(node);
  PTransferInfo pa = NewTransInfo(1);
  pa->Items[0] = {w.table, -1, fA};
  PTransferInfo pb = NewTransInfo(1);
  pb->Items[0] = {w.table, -1, fB};
  // Operand 1 is the left side: A is less than B, by one month or more.
  h->SetOperand(1, pa);
  h->SetOperand(2, pb);
  h->Operation = tRecordRequestHnd::opLt;
  h->DifferenceType = tRecordRequestHnd::dtAtLeast;
  h->vMonths = 1;
  if (!root->ValidateRequest()) std::abort();
  if (RunRoot(root.get()) != w.Count(kCompareQuery)) std::abort();  // both keep the same records
  for (auto _ : state) benchmark::DoNotOptimize(RunRoot(root.get()));
}
BENCHMARK(BM_FieldCompare)->Unit(benchmark::kMillisecond);

void BM_SqliteFieldCompare(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) benchmark::DoNotOptimize(w.Count(kCompareQuery));
}
BENCHMARK(BM_SqliteFieldCompare)->Unit(benchmark::kMillisecond);
KALO_RATIO("field_compare_vs_sqlite", "BM_FieldCompare", "BM_SqliteFieldCompare");

void BM_DayOfWeek(benchmark::State& state) {
  World& w = TheWorld();
  tUserReq* node = nullptr;
  Owned<tRootReq> root(w.Root(kDOWKindId, node));
  tDOWRequestHnd* h = GetDOWRequestHnd(node);
  h->Oper = slInRange;
  h->LowLimit = std::make_unique<tDOWLimit>(tDOWLimit{lmValue, 1, "", ""});
  h->HighLimit = std::make_unique<tDOWLimit>(tDOWLimit{lmValue, 5, "", ""});
  h->DateField = fA;
  if (!root->ValidateRequest()) std::abort();
  // Confirms, before timing, that the limits 1 and 5 count as many rows as '1' to '5' do in
  // SQLite.
  if (RunRoot(root.get()) != w.Count(kWeekdayQuery)) std::abort();
  for (auto _ : state) benchmark::DoNotOptimize(RunRoot(root.get()));
}
BENCHMARK(BM_DayOfWeek)->Unit(benchmark::kMillisecond);

void BM_SqliteDayOfWeek(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) benchmark::DoNotOptimize(w.Count(kWeekdayQuery));
}
BENCHMARK(BM_SqliteDayOfWeek)->Unit(benchmark::kMillisecond);
KALO_RATIO("day_of_week_vs_sqlite", "BM_DayOfWeek", "BM_SqliteDayOfWeek");

}  // namespace
