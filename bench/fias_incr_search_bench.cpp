// The address-register search over 1,000,000 address objects: with
// "Ново Си" typed into the name column, the keystroke that makes it
// "Ново Сиб" changes the full name's request and searches all columns again
// (a full increment), and the shown rows are counted; against SQLite
// counting the same rows with LIKE on an indexed table. KALO_FIAS_RECORDS
// sets another record count.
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
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "guestdomain/forms/guest_incr_search.h"
#include "platform/classes/dataset.h"
#include "platform/os/codepage.h"
#include "platform/widgets/forms.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/engine_connection.h"
#include "uiframework/forms/grids/grid_filter.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

const int kRecords = bench::RecordCount("KALO_FIAS_RECORDS", 1000000);

// Names as the register has them, in the engine's code page: one of seven
// first words, one of thirteen roots and a number; the full name puts the
// object's kind in front.
const char* const kFirst[] = {"Ново", "Старо", "Верхне", "Нижне", "Красно", "Бело", "Мало"};
const char* const kRoots[] = {"Сибирь", "Поле",  "Село",  "Горка", "Луг",    "Бор",  "Ключ",
                              "Сибирцево", "Озеро", "Ручей", "Дубки", "Липки", "Яр"};
const char* const kKinds[] = {"д", "с", "п"};

std::string FormalName(int i) {
  return os::AnsiToOem(std::string(kFirst[i % 7]) + " " + kRoots[(i / 7) % 13] + " " +
                       std::to_string(i));
}
std::string FullName(int i) { return os::AnsiToOem(kKinds[i % 3]) + " " + FormalName(i); }

void Describe(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  TSubSchema* t = dbtest::AddTable(d, "ADDROBJ", "", kSubKindEngine);
  dbtest::Use(t, field("AOID", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(t, field("FORMALNAME", indASCII, 120), kSfKey);
  dbtest::Use(t, field("ПолнНазвОб", indASCII, 250), kSfKey);
}

void PutText(char* at, const std::string& text) { std::memcpy(at, text.data(), text.size()); }

struct World {
  EngineConnection db{Describe};
  sqlite3* sql = nullptr;

  World() {
    StartWidgets();
    TSubSchema* t = db.Connection()->DBMS()->Schema()->FindSubSchemaAddr("ADDROBJ");
    bench::LoadTable(t, kRecords, [](int i, const std::vector<char*>& at) {
      const int32_t id = i + 1;
      std::memcpy(at[0], &id, 4);
      PutText(at[1], FormalName(i));
      PutText(at[2], FullName(i));
    });
    if (sqlite3_open(":memory:", &sql) != SQLITE_OK) std::abort();
    bench::SqlExec(sql,
                   "CREATE TABLE addrobj (aoid INTEGER PRIMARY KEY, formalname TEXT, fullname TEXT)");
    bench::SqlExec(sql, "BEGIN");
    sqlite3_stmt* insert = bench::SqlPrepare(sql, "INSERT INTO addrobj VALUES (?,?,?)");
    for (int i = 0; i < kRecords; ++i) {
      const std::string formal = FormalName(i), full = FullName(i);
      sqlite3_bind_int(insert, 1, i + 1);
      sqlite3_bind_text(insert, 2, formal.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, full.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    bench::SqlExec(sql, "COMMIT");
    bench::SqlExec(sql, "CREATE INDEX addrobj_formalname ON addrobj(formalname)");
    bench::SqlExec(sql, "CREATE INDEX addrobj_fullname ON addrobj(fullname)");
  }
};

World& TheWorld() {
  static World world;
  return world;
}

void Type(TMDBGrid* grid, TField* field, const std::string& text) {
  TEvent_mdbgrid_IncrementTextChanged data{field, text};
  SendEvent(grid, kEvGridFilterTextChanged, &data);
}

void BM_FIASIncrSearch(benchmark::State& state) {
  World& world = TheWorld();
  Owned<TMeridDB_Table> objects(world.db.Connection()->OpenDataSet("ADDROBJ", false));
  TDataSource source;
  source.SetDataSet(objects.get());
  auto grid = MakeOwned<TMDBGrid>();
  grid->SetDataSource(&source);
  objects->Open();
  auto* search = new TFIASGridIncrSearch(grid.get());
  benchmark::DoNotOptimize(search);
  TGridFilter* filter = GetGridFilterHandler(grid.get());
  TField* name = objects->FieldByName("FORMALNAME");
  Type(grid.get(), name, "Ново Си");
  filter->DoFullIncrement();
  int64_t found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Type(grid.get(), name, "Ново Си");
    state.ResumeTiming();
    // The keystroke: the new full-name request and the search of all
    // columns that it calls for.
    Type(grid.get(), name, "Ново Сиб");
    filter->DoFullIncrement();
    found = objects->RecordCount();
  }
  state.counters["found"] = static_cast<double>(found);
  grid.reset();
}

void BM_SqliteLike(benchmark::State& state) {
  World& world = TheWorld();
  const std::string query = os::AnsiToOem(
      "SELECT count(*) FROM addrobj WHERE formalname LIKE '%Ново %' AND fullname LIKE '%Сиб%'");
  sqlite3_stmt* count = bench::SqlPrepare(world.sql, query.c_str());
  int64_t found = 0;
  for (auto _ : state) {
    sqlite3_step(count);
    found = sqlite3_column_int64(count, 0);
    sqlite3_reset(count);
  }
  sqlite3_finalize(count);
  state.counters["found"] = static_cast<double>(found);
}

}  // namespace

BENCHMARK(BM_FIASIncrSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteLike)->Unit(benchmark::kMillisecond);
KALO_RATIO("fias_incr_search_1m", "BM_FIASIncrSearch", "BM_SqliteLike");
