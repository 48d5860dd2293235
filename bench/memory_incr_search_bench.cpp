// The filter row over a memory dataset: 200,000 rows filtered by a typed
// prefix through the dataset's record filter and counted, against SQLite
// counting the same rows with LIKE 'ab%' in an in-memory database.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtGlobal>
#include <cstdlib>
#include <string>

#include "bench/support/ratio.h"
#include "core/bus/bus.h"
#include "platform/classes/fields.h"
#include "platform/classes/memory_dataset.h"
#include "platform/widgets/forms.h"
#include "uiframework/forms/grids/dataset_incr_search.h"
#include "uiframework/forms/grids/grid_filter.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

constexpr int kRows = 200000;

// Names of two letters and a number: the letters run through "aa" to "zz",
// so one row in 676 begins with "ab".
std::string NameOf(int i) {
  std::string name{static_cast<char>('a' + i % 26), static_cast<char>('a' + i / 26 % 26)};
  return name + std::to_string(i);
}

void BM_MemoryIncrSearch(benchmark::State& state) {
  StartWidgets();
  TInMemoryDataSet ds;
  ds.FieldDefs()->Add("Name", ftString, 20);
  ds.Open();
  for (int i = 0; i < kRows; ++i) {
    ds.Append();
    ds.FieldByName("Name")->SetAsString(NameOf(i));
    ds.Post();
  }
  TDataSource source;
  source.SetDataSet(&ds);
  auto grid = MakeOwned<TMDBGrid>();
  grid->SetDataSource(&source);
  new TDatasetIncrSearch(grid.get());
  TEvent_mdbgrid_IncrementTextChanged typed{ds.FieldByName("Name"), "ab"};
  SendEvent(grid.get(), kEvGridFilterTextChanged, &typed);
  int64_t found = 0;
  for (auto _ : state) {
    SendEvent(grid.get(), kEvGridFilterFullIncrement, nullptr);
    found = ds.RecordCount();
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
  grid.reset();
}

void BM_SqliteLikePrefix(benchmark::State& state) {
  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) std::abort();
  sqlite3_exec(db, "CREATE TABLE guests (name TEXT)", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO guests VALUES (?)", -1, &insert, nullptr);
  for (int i = 0; i < kRows; ++i) {
    std::string name = NameOf(i);
    sqlite3_bind_text(insert, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM guests WHERE name LIKE 'ab%'", -1, &count, nullptr);
  int64_t found = 0;
  for (auto _ : state) {
    sqlite3_step(count);
    found = sqlite3_column_int64(count, 0);
    sqlite3_reset(count);
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
  sqlite3_finalize(count);
  sqlite3_close(db);
}

}  // namespace

BENCHMARK(BM_MemoryIncrSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteLikePrefix)->Unit(benchmark::kMillisecond);
KALO_RATIO("memory_incr_search", "BM_MemoryIncrSearch", "BM_SqliteLikePrefix");
