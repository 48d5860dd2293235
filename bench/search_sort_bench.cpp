// Key search and sorting of results on 1,000,000 records against SQLite in
// one run. The table holds K (signed 32-bit, indexed: 1,000 values, each in
// 1,000 records spread over the table), V (signed 32-bit, no index, random)
// and NAME (text of 12), in the permanent part with K's index; SQLite holds
// the same columns with an index on k.
// - Equality search: the records of one K value, 50 values per iteration:
//   ksSearch through the index into a record set, against "SELECT rowid
//   FROM t WHERE k = ?" stepped to the end.
// - Sort by a column without index: every record ordered by V, ksSortResults
//   of the set of all records into a list of handles, against "SELECT rowid
//   FROM t ORDER BY v" stepped to the end.
// KALO_SEARCH_RECORDS sets another record count for a quick run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/api_start.h"
#include "bench/support/bench_tables.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "engine/ks.h"
#include "engine/results/key_search.h"
#include "engine/results/photo_results.h"
#include "engine/results/results_api.h"
#include "engine/results/sort_results.h"
#include "platform/rtl/coding.h"
#include "tests/engine/tables/permanent_part.h"

namespace {

const int32_t kRecords = bench::RecordCount("KALO_SEARCH_RECORDS", 1000000);
constexpr int32_t kKeyValues = 1000;
constexpr int kProbes = 50;

int32_t KeyOf(int32_t i) {
  return static_cast<int32_t>((static_cast<int64_t>(i) * 7919) % kKeyValues);
}

using bench::Field;

class Data {
 public:
  Data()
      : root_(bench::WorkFolder("search-bench")), context_(bench::StartApiContext(root_)) {
    std::mt19937 rng(20);
    std::vector<ELEMENT> elems = {Field("K", 4, 7, 1), Field("V", 4, 7, 0),
                                  Field("NAME", 12, 0, 0)};
    const std::string path = root_ + "/T";
    if (amTableCreate(path, "DK", "RK", table_, elems.data(), 3, kOpenShared | kOpenCreating,
                      "WK") != 0) {
      std::abort();
    }
    std::vector<std::string> records;
    records.reserve(static_cast<size_t>(kRecords));
    values_.reserve(static_cast<size_t>(kRecords));
    for (int32_t i = 0; i < kRecords; ++i) {
      const auto v = static_cast<int32_t>(rng() % 2000000000u);
      values_.push_back(v);
      std::string rec(3, '\0');
      EncodeFixed24(rec.data(), static_cast<uint32_t>(i + 1));
      PutFixed32(&rec, static_cast<uint32_t>(KeyOf(i)));
      PutFixed32(&rec, static_cast<uint32_t>(v));
      std::string name = "Guest " + std::to_string(i);
      name.resize(12, ' ');
      records.push_back(rec + name);
    }
    if (PutIndexedPermanentPart(path, table_, records, {1}) != 0 ||
        amTableOpen(path, "RK", "WK", table_, kOpenShared) != 0) {
      std::abort();
    }
    all_ = LiveRecordSet(table_, tPhotoRef());
    for (int i = 0; i < kProbes; ++i) probes_.push_back(static_cast<int32_t>(rng() % kKeyValues));
    WriteSqlite();
  }
  ~Data() {
    all_.reset();
    amTableClose(table_);
    ksShut(context_);
    sqlite3_close(db_);
    std::filesystem::remove_all(root_);
  }

  tTabHandle Table() { return table_; }
  tReqResult& All() { return *all_; }
  const std::vector<int32_t>& Probes() const { return probes_; }
  sqlite3* Db() { return db_; }

 private:
  void WriteSqlite() {
    const std::string name = root_ + "/t.db";
    if (sqlite3_open(name.c_str(), &db_) != SQLITE_OK) std::abort();
    Exec("CREATE TABLE t (k INTEGER, v INTEGER, name TEXT)");
    Exec("BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db_, "INSERT INTO t (rowid, k, v, name) VALUES (?, ?, ?, ?)", -1, &insert,
                       nullptr);
    for (int32_t i = 0; i < kRecords; ++i) {
      const std::string n = "Guest " + std::to_string(i);
      sqlite3_bind_int(insert, 1, i + 1);
      sqlite3_bind_int(insert, 2, KeyOf(i));
      sqlite3_bind_int(insert, 3, values_[static_cast<size_t>(i)]);
      sqlite3_bind_text(insert, 4, n.data(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec("CREATE INDEX tk ON t (k)");
    Exec("COMMIT");
  }
  void Exec(const char* sql) {
    bench::SqlExec(db_, sql);
  }

  std::string root_;
  tKsContextRef context_ = nullptr;
  tTabHandle table_ = nullptr;
  Owned<tReqResult> all_;
  std::vector<int32_t> values_;
  std::vector<int32_t> probes_;
  sqlite3* db_ = nullptr;
};

Data& Shared() {
  static Data data;
  return data;
}

void BM_EngineKeySearch(benchmark::State& state) {
  Data& d = Shared();
  for (auto _ : state) {
    int64_t found = 0;
    for (const int32_t key : d.Probes()) {
      tReqResult* out = nullptr;
      if (ksSearch(nullptr, out, d.Table(), 1, 2, &key, nullptr, true) != 0) std::abort();
      found += out->RecCount();
      ksClearResults(out);
    }
    if (found < kProbes) std::abort();
    benchmark::DoNotOptimize(found);
  }
}

void BM_SqliteKeySearch(benchmark::State& state) {
  Data& d = Shared();
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(d.Db(), "SELECT rowid FROM t WHERE k = ?", -1, &select, nullptr);
  for (auto _ : state) {
    int64_t found = 0;
    for (const int32_t key : d.Probes()) {
      sqlite3_bind_int(select, 1, key);
      while (sqlite3_step(select) == SQLITE_ROW) found += sqlite3_column_int(select, 0) > 0;
      sqlite3_reset(select);
    }
    if (found < kProbes) std::abort();
    benchmark::DoNotOptimize(found);
  }
  sqlite3_finalize(select);
}

void BM_EngineSortByInt(benchmark::State& state) {
  Data& d = Shared();
  const tColNum byV = ColNum(2, 0);
  for (auto _ : state) {
    tReqResult* sorted = nullptr;
    if (ksSortResults(sorted, &d.All(), &byV, 0) != 0 || sorted->RecCount() != kRecords) {
      std::abort();
    }
    ksClearResults(sorted);
  }
}

void BM_SqliteSortByInt(benchmark::State& state) {
  Data& d = Shared();
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(d.Db(), "SELECT rowid FROM t ORDER BY v", -1, &select, nullptr);
  for (auto _ : state) {
    int64_t rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) rows += sqlite3_column_int(select, 0) > 0;
    sqlite3_reset(select);
    if (rows != kRecords) std::abort();
    benchmark::DoNotOptimize(rows);
  }
  sqlite3_finalize(select);
}

}  // namespace

BENCHMARK(BM_EngineKeySearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteKeySearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineSortByInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteSortByInt)->Unit(benchmark::kMillisecond);
KALO_RATIO("engine_key_search_vs_sqlite", "BM_EngineKeySearch", "BM_SqliteKeySearch");
KALO_RATIO("engine_sort_by_int_vs_sqlite", "BM_EngineSortByInt", "BM_SqliteSortByInt");
