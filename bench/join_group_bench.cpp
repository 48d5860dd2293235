// Joins and grouping of results against SQLite in one run.
// - Join: tables L and R of 100,000 records each, K (signed 32-bit,
//   indexed) a key unique in L and repeating in R (random values of L's
//   range, so some L records have several partners and some none); the
//   pairs of equal K through ksTablesJoin, against "SELECT l.rowid, r.rowid
//   FROM l JOIN r ON l.k = r.k" stepped to the end (SQLite with an index on
//   both k).
// - Grouping: a table of 1,000,000 records, K (indexed, 1,000 values) and V
//   (no index); per K the count and the sum of V through ksGroupBy into
//   group rows, against "SELECT k, count(*), sum(v) FROM g NOT INDEXED
//   GROUP BY k" (a scan and a sort: SQLite's faster way here, since through
//   its index it looks up every row's v, about three times slower); and per
//   K the count alone (the index walk), against "SELECT k, count(*) FROM g
//   GROUP BY k" (SQLite's walk of its index).
// KALO_JOIN_RECORDS and KALO_GROUP_RECORDS set other record counts for a
// quick run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/api_start.h"
#include "bench/support/bench_tables.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "engine/ks.h"
#include "engine/results/group_results.h"
#include "engine/results/join_results.h"
#include "engine/results/photo_results.h"
#include "engine/results/results_api.h"
#include "platform/rtl/coding.h"
#include "tests/engine/tables/permanent_part.h"

namespace {

const int32_t kJoinRecords = bench::RecordCount("KALO_JOIN_RECORDS", 100000);
const int32_t kGroupRecords = bench::RecordCount("KALO_GROUP_RECORDS", 1000000);
constexpr int32_t kGroupKeys = 1000;

using bench::Field;

class Data {
 public:
  Data() : root_(bench::WorkFolder("join-group-bench")), context_(bench::StartApiContext(root_)) {
    const std::string name = root_ + "/t.db";
    if (sqlite3_open(name.c_str(), &db_) != SQLITE_OK) std::abort();
    std::mt19937 rng(21);
    std::vector<int32_t> left(static_cast<size_t>(kJoinRecords));
    for (int32_t i = 0; i < kJoinRecords; ++i) left[static_cast<size_t>(i)] = i;
    std::shuffle(left.begin(), left.end(), rng);
    std::vector<int32_t> right;
    for (int32_t i = 0; i < kJoinRecords; ++i) {
      right.push_back(static_cast<int32_t>(rng() % static_cast<uint32_t>(kJoinRecords)));
    }
    std::vector<std::pair<int32_t, int32_t>> grouped;
    for (int32_t i = 0; i < kGroupRecords; ++i) {
      grouped.emplace_back(static_cast<int32_t>(rng() % kGroupKeys),
                           static_cast<int32_t>(rng() % 1000));
    }
    l_ = Table("L", left, {}, 2);
    r_ = Table("R", right, {}, 1);
    g_ = Table("G", {}, grouped, 1);
    Exec("BEGIN");
    Sqlite("l", left, {});
    Sqlite("r", right, {});
    Sqlite("g", {}, grouped);
    Exec("CREATE INDEX lk ON l (k)");
    Exec("CREATE INDEX rk ON r (k)");
    Exec("CREATE INDEX gk ON g (k)");
    Exec("COMMIT");
    Exec("ANALYZE");
    lAll_ = LiveRecordSet(l_, tPhotoRef());
    rAll_ = LiveRecordSet(r_, tPhotoRef());
    gAll_ = LiveRecordSet(g_, tPhotoRef());
  }
  ~Data() {
    lAll_.reset();
    rAll_.reset();
    gAll_.reset();
    for (tTabHandle* t : {&l_, &r_, &g_}) amTableClose(*t);
    ksShut(context_);
    sqlite3_close(db_);
    std::filesystem::remove_all(root_);
  }

  tReqResult& L() { return *lAll_; }
  tReqResult& R() { return *rAll_; }
  tReqResult& G() { return *gAll_; }
  sqlite3* Db() { return db_; }

 private:
  // A table of K (index mode `mode`) and V from `keys` (V = 0) or from
  // `pairs`, in the permanent part with K's index.
  tTabHandle Table(const std::string& name, const std::vector<int32_t>& keys,
                   const std::vector<std::pair<int32_t, int32_t>>& pairs, uint8_t mode) {
    std::vector<ELEMENT> elems = {Field("K", 4, 7, mode), Field("V", 4, 7, 0)};
    const std::string path = root_ + "/" + name;
    tTabHandle table = nullptr;
    if (amTableCreate(path, "DK", "RK", table, elems.data(), 2, kOpenShared | kOpenCreating,
                      "WK") != 0) {
      std::abort();
    }
    std::vector<std::string> records;
    const size_t count = keys.empty() ? pairs.size() : keys.size();
    for (size_t i = 0; i < count; ++i) {
      std::string rec(3, '\0');
      EncodeFixed24(rec.data(), static_cast<uint32_t>(i + 1));
      PutFixed32(&rec, static_cast<uint32_t>(keys.empty() ? pairs[i].first : keys[i]));
      PutFixed32(&rec, static_cast<uint32_t>(keys.empty() ? pairs[i].second : 0));
      records.push_back(rec);
    }
    if (PutIndexedPermanentPart(path, table, records, {1}) != 0 ||
        amTableOpen(path, "RK", "WK", table, kOpenShared) != 0) {
      std::abort();
    }
    return table;
  }
  void Sqlite(const std::string& name, const std::vector<int32_t>& keys,
              const std::vector<std::pair<int32_t, int32_t>>& pairs) {
    Exec(("CREATE TABLE " + name + " (k INTEGER, v INTEGER)").c_str());
    sqlite3_stmt* insert = nullptr;
    const std::string sql = "INSERT INTO " + name + " (rowid, k, v) VALUES (?, ?, ?)";
    sqlite3_prepare_v2(db_, sql.c_str(), -1, &insert, nullptr);
    const size_t count = keys.empty() ? pairs.size() : keys.size();
    for (size_t i = 0; i < count; ++i) {
      sqlite3_bind_int(insert, 1, static_cast<int>(i + 1));
      sqlite3_bind_int(insert, 2, keys.empty() ? pairs[i].first : keys[i]);
      sqlite3_bind_int(insert, 3, keys.empty() ? pairs[i].second : 0);
      if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
  }
  void Exec(const char* sql) { bench::SqlExec(db_, sql); }

  std::string root_;
  tKsContextRef context_ = nullptr;
  tTabHandle l_ = nullptr;
  tTabHandle r_ = nullptr;
  tTabHandle g_ = nullptr;
  Owned<tReqResult> lAll_;
  Owned<tReqResult> rAll_;
  Owned<tReqResult> gAll_;
  sqlite3* db_ = nullptr;
};

Data& Shared() {
  static Data data;
  return data;
}

// Steps `sql` to its end; the rows.
int64_t StepAll(sqlite3* db, const char* sql) {
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &select, nullptr);
  int64_t rows = 0;
  while (sqlite3_step(select) == SQLITE_ROW) rows += sqlite3_column_int(select, 0) >= 0;
  sqlite3_finalize(select);
  return rows;
}

void BM_EngineJoin(benchmark::State& state) {
  Data& d = Shared();
  for (auto _ : state) {
    tReqResult* pairs = nullptr;
    if (ksTablesJoin(&pairs, nullptr, nullptr, &d.L(), 1, &d.R(), 1, 0) != 0 ||
        pairs->RecCount() != kJoinRecords) {
      std::abort();
    }
    ksClearResults(pairs);
  }
}

void BM_SqliteJoin(benchmark::State& state) {
  Data& d = Shared();
  for (auto _ : state) {
    if (StepAll(d.Db(), "SELECT l.rowid, r.rowid FROM l JOIN r ON l.k = r.k") != kJoinRecords) {
      std::abort();
    }
  }
}

void Group(tReqResult& set, const tFuncNum* funcs, int32_t high) {
  const tColNum byK = ColNum(1, 0);
  tReqResult* groups = nullptr;
  if (ksGroupBy(&set, &byK, 0, funcs, high, tCmpMethod(), tCmpMethod(), tGroupFilter(),
                tGroupFilter(), nullptr, &groups) != 0 ||
      groups->RecCount() != kGroupKeys) {
    std::abort();
  }
  ksClearResults(groups);
}

void BM_EngineGroupCountSum(benchmark::State& state) {
  Data& d = Shared();
  const tFuncNum funcs[] = {{kFnCount, 0}, {kFnSum, ColNum(2, 0)}};
  for (auto _ : state) Group(d.G(), funcs, 1);
}

void BM_SqliteGroupCountSum(benchmark::State& state) {
  Data& d = Shared();
  for (auto _ : state) {
    if (StepAll(d.Db(), "SELECT k, count(*), sum(v) FROM g NOT INDEXED GROUP BY k") != kGroupKeys) {
      std::abort();
    }
  }
}

void BM_EngineGroupCount(benchmark::State& state) {
  Data& d = Shared();
  const tFuncNum count{kFnCount, 0};
  for (auto _ : state) Group(d.G(), &count, 0);
}

void BM_SqliteGroupCount(benchmark::State& state) {
  Data& d = Shared();
  for (auto _ : state) {
    if (StepAll(d.Db(), "SELECT k, count(*) FROM g GROUP BY k") != kGroupKeys) std::abort();
  }
}

}  // namespace

BENCHMARK(BM_EngineJoin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteJoin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineGroupCountSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteGroupCountSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineGroupCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteGroupCount)->Unit(benchmark::kMillisecond);
KALO_RATIO("engine_join_vs_sqlite", "BM_EngineJoin", "BM_SqliteJoin");
KALO_RATIO("engine_group_count_sum_vs_sqlite", "BM_EngineGroupCountSum", "BM_SqliteGroupCountSum");
KALO_RATIO("engine_group_count_vs_sqlite", "BM_EngineGroupCount", "BM_SqliteGroupCount");
