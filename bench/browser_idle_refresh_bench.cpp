// The idle refresh of an open table browser (its periodic re-reading of
// what it shows) over 100,000 guests in an engine table, standing on the
// middle record, against SQLite re-running the query of the same rows: the
// window of records the grid shows, every column read, from an indexed
// position. Nothing changes between refreshes, as at idle.
// KALO_BROWSER_RECORDS sets another record count for a quick run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QtGlobal>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/bench_tables.h"
#include "bench/support/load_table.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/widgets/dbgrids.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/engine_connection.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

// Windows are drawn off screen: the benchmark needs no display.
[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

const int kRecords = bench::RecordCount("KALO_BROWSER_RECORDS", 100000);

std::string NameOf(int i) { return "Guest " + std::to_string(i); }
std::string CityOf(int i) { return "City " + std::to_string(i % 50); }

void Describe(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  TSubSchema* t = dbtest::AddTable(d, "GUESTS", "", kSubKindEngine);
  dbtest::Use(t, field("ID", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(t, field("NAME", indASCII, 30), kSfKey);
  dbtest::Use(t, field("CITY", indASCII, 20), kSfData);
  dbtest::Use(t, field("ROOM", indLongInt, 11), kSfData);
  dbtest::Use(t, field("NIGHTS", indLongInt, 11), kSfData);
}

void PutText(char* at, const std::string& text) { std::memcpy(at, text.data(), text.size()); }

// Both sides, made once: the browser on a shown form, opened on the middle
// record, and the same rows in SQLite.
struct World {
  EngineConnection db{Describe};
  sqlite3* sql = nullptr;
  Owned<TForm> form;
  TTableBrowser* browser = nullptr;

  World() {
    TSubSchema* t = db.Connection()->DBMS()->Schema()->FindSubSchemaAddr("GUESTS");
    bench::LoadTable(t, kRecords, [](int i, const std::vector<char*>& at) {
      const int32_t id = i + 1, room = id % 500, nights = id % 14;
      std::memcpy(at[0], &id, 4);
      PutText(at[1], NameOf(id));
      PutText(at[2], CityOf(id));
      std::memcpy(at[3], &room, 4);
      std::memcpy(at[4], &nights, 4);
    });
    StartWidgets();
    form = MakeOwned<TForm>();
    form->SetBounds(0, 0, 640, 480);
    browser = new TTableBrowser(form.get());
    browser->SetParent(form.get());
    browser->SetAlign(alClient);
    browser->SetConnection(db.Connection());
    browser->SetTableName("GUESTS");
    form->Show();
    browser->GetDataSet()->Open();
    browser->GetDataSet()->MoveBy(kRecords / 2);
    QCoreApplication::processEvents();

    const std::string file = db.Root() + "/guests.db";
    if (sqlite3_open(file.c_str(), &sql) != SQLITE_OK) std::abort();
    bench::SqlExec(sql, "PRAGMA journal_mode=WAL");
    bench::SqlExec(sql,
                   "CREATE TABLE guests (id INTEGER PRIMARY KEY, name TEXT, city TEXT, "
                   "room INTEGER, nights INTEGER)");
    bench::SqlExec(sql, "BEGIN");
    sqlite3_stmt* insert = bench::SqlPrepare(sql, "INSERT INTO guests VALUES (?,?,?,?,?)");
    for (int id = 1; id <= kRecords; ++id) {
      const std::string name = NameOf(id), city = CityOf(id);
      sqlite3_bind_int(insert, 1, id);
      sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, city.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 4, id % 500);
      sqlite3_bind_int(insert, 5, id % 14);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    bench::SqlExec(sql, "COMMIT");
  }
  ~World() {
    form.reset();
    sqlite3_close(sql);
  }
  // The records the grid holds, as many as SQLite reads on its side.
  int Window() const { return browser->Grid()->DataLink()->BufferCount(); }
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_BrowserIdleRefresh(benchmark::State& state) {
  TTableBrowser* browser = TheWorld().browser;
  for (auto _ : state) browser->DoIdleRefresh();
  state.counters["rows"] = TheWorld().Window();
}
BENCHMARK(BM_BrowserIdleRefresh)->Unit(benchmark::kMicrosecond);

void BM_SqliteRequery(benchmark::State& state) {
  World& world = TheWorld();
  const int window = world.Window();
  const int from = kRecords / 2;
  sqlite3_stmt* st = bench::SqlPrepare(world.sql, "SELECT * FROM guests WHERE id >= ? LIMIT ?");
  for (auto _ : state) {
    sqlite3_bind_int(st, 1, from);
    sqlite3_bind_int(st, 2, window);
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < 5; ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
    }
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}
BENCHMARK(BM_SqliteRequery)->Unit(benchmark::kMicrosecond);
KALO_RATIO("browser_idle_refresh", "BM_BrowserIdleRefresh", "BM_SqliteRequery");

}  // namespace
