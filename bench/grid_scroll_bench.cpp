// Browsing a large table: the framework's data grid over an engine table of
// 1,000,000 guests (ID, NAME, CITY, ROOM) against Qt's QTableView over a
// QSqlQueryModel of the same rows in SQLite, both 800 x 600 off screen.
// One run: open, End, Home, then 100 x PageDown, the grid painted after
// each step. The model reads its rows in blocks and knows no more rows
// than it has read, so its End first reads every row: that is what showing
// the real last record costs it. (Home comes back to the top so that the
// page moves move.) KALO_GRID_RECORDS sets another record count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QtGlobal>
#include <cstring>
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
#include "platform/widgets/forms.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/engine_connection.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

const int kRecords = bench::RecordCount("KALO_GRID_RECORDS", 1000000);
constexpr int kPages = 100;
constexpr int kWidth = 800, kHeight = 600;

std::string NameOf(int i) { return "Guest " + std::to_string(i); }
std::string CityOf(int i) { return "City " + std::to_string(i % 50); }
std::string RoomOf(int i) { return std::to_string(i % 500); }

void Describe(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  TSubSchema* t = dbtest::AddTable(d, "GUESTS", "", kSubKindEngine);
  dbtest::Use(t, field("ID", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(t, field("NAME", indASCII, 30), kSfKey);
  dbtest::Use(t, field("CITY", indASCII, 20), kSfData);
  dbtest::Use(t, field("ROOM", indASCII, 6), kSfData);
}

void PutText(char* at, const std::string& text) { std::memcpy(at, text.data(), text.size()); }

// Both sides, made once.
struct World {
  EngineConnection db{Describe};
  std::string file;

  World() {
    StartWidgets();
    TSubSchema* t = db.Connection()->DBMS()->Schema()->FindSubSchemaAddr("GUESTS");
    bench::LoadTable(t, kRecords, [](int i, const std::vector<char*>& at) {
      const int32_t id = i + 1;
      std::memcpy(at[0], &id, 4);
      PutText(at[1], NameOf(id));
      PutText(at[2], CityOf(id));
      PutText(at[3], RoomOf(id));
    });
    file = db.Root() + "/guests.db";
    sqlite3* sql = nullptr;
    if (sqlite3_open(file.c_str(), &sql) != SQLITE_OK) std::abort();
    bench::SqlExec(sql, "PRAGMA journal_mode=WAL");
    bench::SqlExec(sql,
                   "CREATE TABLE guests (id INTEGER PRIMARY KEY, name TEXT, city TEXT, room TEXT)");
    bench::SqlExec(sql, "BEGIN");
    sqlite3_stmt* insert = bench::SqlPrepare(sql, "INSERT INTO guests VALUES (?,?,?,?)");
    for (int id = 1; id <= kRecords; ++id) {
      const std::string name = NameOf(id), city = CityOf(id), room = RoomOf(id);
      sqlite3_bind_int(insert, 1, id);
      sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, city.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 4, room.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    bench::SqlExec(sql, "COMMIT");
    sqlite3_close(sql);
  }
};

World& TheWorld() {
  static World world;
  return world;
}

void Press(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
}

// End, Home and the page moves, the widget painted after each.
template <class Before>
int64_t Browse(QWidget* widget, Before&& beforeEnd) {
  int64_t painted = widget->grab().width();
  beforeEnd();
  for (int key : {Qt::Key_End, Qt::Key_Home}) {
    Press(widget, key);
    painted += widget->grab().width();
  }
  for (int i = 0; i < kPages; ++i) {
    Press(widget, Qt::Key_PageDown);
    painted += widget->grab().width();
  }
  return painted;
}

void BM_GridScroll(benchmark::State& state) {
  World& world = TheWorld();
  TForm form;
  form.SetBounds(0, 0, kWidth + 20, kHeight + 20);
  auto* grid = new TMDBGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, kWidth, kHeight);
  form.Show();
  TDataSource source;
  grid->SetDataSource(&source);
  int64_t painted = 0;
  for (auto _ : state) {
    Owned<TMeridDB_Table> guests(world.db.Connection()->OpenDataSet("GUESTS", false));
    source.SetDataSet(guests.get());
    guests->Open();
    painted += Browse(grid->Widget(), [] {});
    state.counters["last"] = static_cast<double>(guests->FieldByName("ID")->AsInteger());
    source.SetDataSet(nullptr);
  }
  benchmark::DoNotOptimize(painted);
}

void BM_QTableViewScroll(benchmark::State& state) {
  World& world = TheWorld();
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "guests");
    db.setDatabaseName(QString::fromStdString(world.file));
    if (!db.open()) std::abort();
    QTableView view;
    view.resize(kWidth, kHeight);
    view.show();
    int64_t painted = 0;
    for (auto _ : state) {
      QSqlQueryModel model;
      model.setQuery(QSqlQuery("SELECT id, name, city, room FROM guests", db));
      view.setModel(&model);
      view.setCurrentIndex(model.index(0, 0));
      painted += Browse(&view, [&] {
        while (model.canFetchMore()) model.fetchMore();
      });
      state.counters["last"] = model.rowCount();
      view.setModel(nullptr);
    }
    benchmark::DoNotOptimize(painted);
  }
  QSqlDatabase::removeDatabase("guests");
}

}  // namespace

BENCHMARK(BM_GridScroll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QTableViewScroll)->Unit(benchmark::kMillisecond)->Iterations(3);
KALO_RATIO("grid_scroll_1m", "BM_GridScroll/iterations:3", "BM_QTableViewScroll/iterations:3");
