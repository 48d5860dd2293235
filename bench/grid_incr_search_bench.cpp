// The incremental search of a grid over an engine table of 200,000 guests
// (ID, NAME, CITY): with the city searched already, one keystroke in the
// name column narrows the shown rows (a field increment) and they are
// counted; against SQLite counting the same rows with LIKE on both columns
// of an indexed table. KALO_INCR_RECORDS sets another record count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtGlobal>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/bench_tables.h"
#include "bench/support/load_table.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "core/bus/bus.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/forms/browsing/grid_incr_search.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/forms.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/engine_connection.h"
#include "uiframework/forms/grids/grid_filter.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

// Times one name keystroke in a grid already narrowed by city, and the equivalent count in SQLite.
// Both benchmarks draw on one World, built on first use, whose engine table and in-memory database
// get identical rows from NameOf and CityOf. Each publishes its last row count as the "found"
// counter, so the two results can be checked against each other. The Qt platform is chosen here
// during static initialization, ahead of the StartWidgets call in World.
[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

const int kRecords = bench::RecordCount("KALO_INCR_RECORDS", 200000);

std::string NameOf(int i) { return "Guest " + std::to_string(i); }
std::string CityOf(int i) { return "City " + std::to_string(i % 50); }

void Describe(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  TSubSchema* t = dbtest::AddTable(d, "GUESTS", "", kSubKindEngine);
  dbtest::Use(t, field("ID", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(t, field("NAME", indASCII, 30), kSfKey);
  dbtest::Use(t, field("CITY", indASCII, 20), kSfKey);
}

// Copies the bytes alone, with no terminator and no length check, so the text must fit its field:
// the longest default name, "Guest 200000", takes 12 of 30.
void PutText(char* at, const std::string& text) { std::memcpy(at, text.data(), text.size()); }

struct World {
  EngineConnection db{Describe};
  sqlite3* sql = nullptr;

  World() {
    StartWidgets();
    TSubSchema* t = db.Connection()->DBMS()->Schema()->FindSubSchemaAddr("GUESTS");
    bench::LoadTable(t, kRecords, [](int i, const std::vector<char*>& at) {
      // Ids start at 1 when i starts at 0, matching the SQLite loop below.
      const int32_t id = i + 1;
      std::memcpy(at[0], &id, 4);
      PutText(at[1], NameOf(id));
      PutText(at[2], CityOf(id));
    });
    if (sqlite3_open(":memory:", &sql) != SQLITE_OK) std::abort();
    bench::SqlExec(sql, "CREATE TABLE guests (id INTEGER PRIMARY KEY, name TEXT, city TEXT)");
    // One transaction spans the whole load; otherwise SQLite would commit after every insert.
    bench::SqlExec(sql, "BEGIN");
    sqlite3_stmt* insert = bench::SqlPrepare(sql, "INSERT INTO guests VALUES (?,?,?)");
    for (int id = 1; id <= kRecords; ++id) {
      const std::string name = NameOf(id), city = CityOf(id);
      sqlite3_bind_int(insert, 1, id);
      sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, city.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      // A stepped statement must be reset before new values can be bound to it.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    bench::SqlExec(sql, "COMMIT");
    // Indexing after the load spares SQLite from updating both indexes on every insert.
    bench::SqlExec(sql, "CREATE INDEX guests_name ON guests(name)");
    bench::SqlExec(sql, "CREATE INDEX guests_city ON guests(city)");
  }
};

// The static local is built on the first call, which both benchmarks make before their timed loop,
// so loading is never measured.
World& TheWorld() {
  static World world;
  return world;
}

void Type(TMDBGrid* grid, TField* field, const std::string& text) {
  // The event data lives on the stack, so its address is valid only until SendEvent returns.
  TEvent_mdbgrid_IncrementTextChanged data{field, text};
  SendEvent(grid, kEvGridFilterTextChanged, &data);
}

void BM_GridIncrSearch(benchmark::State& state) {
  World& world = TheWorld();
  Owned<TMeridDB_Table> guests(world.db.Connection()->OpenDataSet("GUESTS", false));
  TDataSource source;
  source.SetDataSet(guests.get());
  auto grid = MakeOwned<TMDBGrid>();
  grid->SetDataSource(&source);
  guests->Open();
  auto* search = new TGridIncrSearch(grid.get());
  benchmark::DoNotOptimize(search);
  TGridFilter* filter = GetGridFilterHandler(grid.get());
  int64_t found = 0;
  for (auto _ : state) {
    // Untimed, each pass clears the name mask and filters by city again; otherwise later passes
    // would start from rows already narrowed by name.
    state.PauseTiming();
    Type(grid.get(), guests->FieldByName("NAME"), "");
    Type(grid.get(), guests->FieldByName("CITY"), "City 7");
    filter->DoFullIncrement();
    state.ResumeTiming();
    // The keystroke: the name's mask and its field increment.
    Type(grid.get(), guests->FieldByName("NAME"), "Guest 1*");
    filter->DoFieldIncrement(guests->FieldByName("NAME"));
    found = guests->RecordCount();
  }
  state.counters["found"] = static_cast<double>(found);
  // The grid goes before the source and table it is attached to.
  grid.reset();
}

void BM_SqliteLike(benchmark::State& state) {
  World& world = TheWorld();
  // With 200,000 records, 4,000 rows are in City 7 (7, 57, 107 and so on), and 2 + 20 + 200 +
  // 2,000 = 2,222 of those ids begin with 1.
  sqlite3_stmt* count = bench::SqlPrepare(
      world.sql, "SELECT count(*) FROM guests WHERE city LIKE 'City 7' AND name LIKE 'Guest 1%'");
  int64_t found = 0;
  for (auto _ : state) {
    sqlite3_step(count);
    // The count is read before the reset, which ends the current row.
    found = sqlite3_column_int64(count, 0);
    sqlite3_reset(count);
  }
  sqlite3_finalize(count);
  state.counters["found"] = static_cast<double>(found);
}

}  // namespace

BENCHMARK(BM_GridIncrSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteLike)->Unit(benchmark::kMillisecond);
// The last two strings must match the registered function names, so renaming a benchmark means
// changing them too.
KALO_RATIO("grid_incr_search_200k", "BM_GridIncrSearch", "BM_SqliteLike");
