// View settings over a large joined table against SQLite on the same rows:
// STAYS of 100,000 records (SID, GUEST and PAYER referring to PERSON, 15
// texts and 15 numbers), PERSON of 1,000 (NAME, PHONE, TID referring to
// TOWNS) and TOWNS of 50 (TOWN_NAME, REGION).
// - ours: 40 columns chosen as field paths (33 of STAYS, 7 over three
//   joins: the guest, the payer as a second PERSON, the payer's town)
//   stored into a grid description, its joins given to a closed engine
//   dataset, the dataset opened, each column's field looked up as the
//   column layout does, and every record read once through the 40 fields'
//   display texts, as a grid that scrolls from the top to the bottom;
// - reference: the same 40 columns selected over three left joins and
//   every row's 40 texts read.
// KALO_VIEWSETTINGS_RECORDS sets another record count for a quick run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/support/bench_tables.h"
#include "bench/support/load_table.h"
#include "bench/support/ratio.h"
#include "bench/support/sqlite_calls.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/fields_layout.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/engine_connection.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/view_settings.h"
#include "uiframework/forms/grids/grid_info.h"
#include "uiframework/forms/grids/grid_layout.h"

namespace {

// Fills an engine database and an SQLite file with the same rows and times reading 40 columns from
// either. The functions from TextOf to TownOfPerson compute a value from a record's number alone,
// so both loaders produce equal data without sharing a copy. World loads both stores when TheWorld
// is first called, and the two benchmarks then use that one World. Columns and kSqlSelect list the
// same columns in the same order and must be changed together.
const int kRecords = bench::RecordCount("KALO_VIEWSETTINGS_RECORDS", 100000);
constexpr int kPersons = 1000;
constexpr int kTowns = 50;
constexpr int kTexts = 15;

// Pads to two digits, 5 giving "A05" and 12 giving "A12", to match the column names spelled out in
// kSqlSelect.
std::string Numbered(const char* prefix, int k) {
  return prefix + std::string(k < 10 ? "0" : "") + std::to_string(k);
}
std::string TextOf(int i, int k) { return "T" + std::to_string(k) + "-" + std::to_string(i % 997); }
int32_t NumberOf(int i, int k) { return (i * (k + 3)) % 1000; }
std::string NameOf(int p) { return "Person " + std::to_string(p); }
std::string PhoneOf(int p) { return "+7 495 " + std::to_string(1000000 + p); }
std::string TownOf(int t) { return "Town " + std::to_string(t); }
std::string RegionOf(int t) { return "Region " + std::to_string(t % 7); }
// Adding 1 turns the remainder 0 to 999 into a PID of 1 to 1000, the range loaded into PERSON, so
// the join finds a row; stay 1000 gets person 1.
int32_t GuestOf(int s) { return s % kPersons + 1; }
// As 7 shares no factor with 1000, the payers also run through all persons, in another order than
// the guests: stay 143 has payer 1001 % 1000 + 1 = 2 and guest 144.
int32_t PayerOf(int s) { return (s * 7) % kPersons + 1; }
int32_t TownOfPerson(int p) { return p % kTowns + 1; }

// The order of the Use calls matters to World, whose loaders address fields by position: in STAYS,
// SID, GUEST and PAYER are 0 to 2, the texts 3 to 17 and the numbers 18 to 32.
void Describe(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  tpSchemaField* tid = field("TID", indLongInt, 11);
  tpSchemaField* pid = field("PID", indLongInt, 11);
  TSubSchema* towns = dbtest::AddTable(d, "TOWNS", "", kSubKindEngine);
  dbtest::Use(towns, tid, kSfMain | kSfUnique);
  dbtest::Use(towns, field("TOWN_NAME", indASCII, 20), kSfData);
  dbtest::Use(towns, field("REGION", indASCII, 20), kSfData);
  TSubSchema* person = dbtest::AddTable(d, "PERSON", "", kSubKindEngine);
  dbtest::Use(person, pid, kSfMain | kSfUnique);
  dbtest::Use(person, field("NAME", indASCII, 30), kSfData);
  dbtest::Use(person, field("PHONE", indASCII, 20), kSfData);
  dbtest::Use(person, tid, kSfKey);
  TSubSchema* stays = dbtest::AddTable(d, "STAYS", "", kSubKindEngine);
  dbtest::Use(stays, field("SID", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(stays, pid, kSfKey, "GUEST");
  dbtest::Use(stays, pid, kSfKey, "PAYER");
  for (int k = 1; k <= kTexts; ++k)
    dbtest::Use(stays, field(Numbered("A", k), indASCII, 16), kSfData);
  for (int k = 1; k <= kTexts; ++k)
    dbtest::Use(stays, field(Numbered("N", k), indLongInt, 11), kSfData);
}

// The caller keeps the text within the field's width; the longest from TextOf, such as "T14-996",
// takes 7 of the 16 declared.
void PutText(char* at, const std::string& text) { std::memcpy(at, text.data(), text.size()); }
void PutInt(char* at, int32_t value) { std::memcpy(at, &value, 4); }

// The 40 columns: the main table's fields, then the joined ones.
tFieldPath Path(const ComPtr<ITableSpec>& table, const std::string& field, tJoinPathArray joins) {
  tFieldPath path;
  path.Table = table;
  path.FieldName = field;
  path.Joins = std::move(joins);
  return path;
}
std::vector<tFieldPath> Columns(const ComPtr<ITableSpec>& stays) {
  std::vector<tFieldPath> columns;
  for (const char* f : {"SID", "GUEST", "PAYER"}) columns.push_back(Path(stays, f, {}));
  for (int k = 1; k <= kTexts; ++k) columns.push_back(Path(stays, Numbered("A", k), {}));
  for (int k = 1; k <= kTexts; ++k) columns.push_back(Path(stays, Numbered("N", k), {}));
  columns.push_back(Path(stays, "GUEST", {{"PERSON", "NAME"}}));
  columns.push_back(Path(stays, "GUEST", {{"PERSON", "PHONE"}}));
  // The guest's town number is held by PERSON itself, so this path needs no join to TOWNS; the
  // query reads g.tid likewise.
  columns.push_back(Path(stays, "GUEST", {{"PERSON", "TID"}}));
  columns.push_back(Path(stays, "PAYER", {{"PERSON", "NAME"}}));
  columns.push_back(Path(stays, "PAYER", {{"PERSON", "PHONE"}}));
  // Two steps: PAYER leads to PERSON, whose TID leads on to TOWNS. The next path goes the same
  // way, matching the single join of towns in the query.
  columns.push_back(Path(stays, "PAYER", {{"PERSON", "TID"}, {"TOWNS", "TOWN_NAME"}}));
  columns.push_back(Path(stays, "PAYER", {{"PERSON", "TID"}, {"TOWNS", "REGION"}}));
  return columns;
}

// Person is joined twice, as g and p, because a stay's guest and payer usually differ. As an
// INTEGER PRIMARY KEY, sid is the rowid itself, so the rows come in sid order. A change of kTexts
// has to be repeated in this list.
const char kSqlSelect[] =
    "SELECT s.sid, s.guest, s.payer, s.a01, s.a02, s.a03, s.a04, s.a05, s.a06, s.a07, s.a08, "
    "s.a09, s.a10, s.a11, s.a12, s.a13, s.a14, s.a15, s.n01, s.n02, s.n03, s.n04, s.n05, s.n06, "
    "s.n07, s.n08, s.n09, s.n10, s.n11, s.n12, s.n13, s.n14, s.n15, g.name, g.phone, g.tid, "
    "p.name, p.phone, t.town_name, t.region FROM stays s LEFT JOIN person g ON g.pid = s.guest "
    "LEFT JOIN person p ON p.pid = s.payer LEFT JOIN towns t ON t.tid = p.tid ORDER BY s.rowid";

// Members are destroyed after the destructor's body, so the SQLite file, which lies under the
// engine's root directory, is closed before db goes.
struct World {
  EngineConnection db{Describe};
  sqlite3* sql = nullptr;

  World() {
    TSchemaDef* schema = db.Connection()->DBMS()->Schema();
    bench::LoadTable(schema->FindSubSchemaAddr("TOWNS"), kTowns,
                     [](int i, const std::vector<char*>& at) {
                       PutInt(at[0], i + 1);
                       PutText(at[1], TownOf(i + 1));
                       PutText(at[2], RegionOf(i + 1));
                     });
    bench::LoadTable(schema->FindSubSchemaAddr("PERSON"), kPersons,
                     [](int i, const std::vector<char*>& at) {
                       PutInt(at[0], i + 1);
                       PutText(at[1], NameOf(i + 1));
                       PutText(at[2], PhoneOf(i + 1));
                       PutInt(at[3], TownOfPerson(i + 1));
                     });
    bench::LoadTable(schema->FindSubSchemaAddr("STAYS"), kRecords,
                     [](int i, const std::vector<char*>& at) {
                       const int32_t id = i + 1;
                       PutInt(at[0], id);
                       PutInt(at[1], GuestOf(id));
                       PutInt(at[2], PayerOf(id));
                       for (int k = 0; k < kTexts; ++k) {
                         // Field names count from 1 but k from 0: for stay 1, A01 gets "T0-1" at
                         // position 3 and N01 gets 3 at position 18.
                         PutText(at[3 + k], TextOf(id, k));
                         PutInt(at[3 + kTexts + k], NumberOf(id, k));
                       }
                     });
    const std::string file = db.Root() + "/stays.db";
    if (sqlite3_open(file.c_str(), &sql) != SQLITE_OK) std::abort();
    bench::SqlExec(sql, "PRAGMA journal_mode=WAL");
    bench::SqlExec(sql,
                   "CREATE TABLE towns (tid INTEGER PRIMARY KEY, town_name TEXT, region TEXT)");
    bench::SqlExec(
        sql, "CREATE TABLE person (pid INTEGER PRIMARY KEY, name TEXT, phone TEXT, tid INTEGER)");
    std::string create =
        "CREATE TABLE stays (sid INTEGER PRIMARY KEY, guest INTEGER, payer INTEGER";
    for (int k = 1; k <= kTexts; ++k) create += ", " + Numbered("a", k) + " TEXT";
    for (int k = 1; k <= kTexts; ++k) create += ", " + Numbered("n", k) + " INTEGER";
    bench::SqlExec(sql, (create + ")").c_str());
    // One transaction spans all the inserts; without it SQLite would commit after every row, which
    // is far slower.
    bench::SqlExec(sql, "BEGIN");
    Insert("INSERT INTO towns VALUES (?,?,?)", kTowns, [](sqlite3_stmt* st, int t) {
      Bind(st, 1, t);
      Bind(st, 2, TownOf(t));
      Bind(st, 3, RegionOf(t));
    });
    Insert("INSERT INTO person VALUES (?,?,?,?)", kPersons, [](sqlite3_stmt* st, int p) {
      Bind(st, 1, p);
      Bind(st, 2, NameOf(p));
      Bind(st, 3, PhoneOf(p));
      Bind(st, 4, TownOfPerson(p));
    });
    std::string insert = "INSERT INTO stays VALUES (?,?,?";
    for (int k = 0; k < 2 * kTexts; ++k) insert += ",?";
    Insert((insert + ")").c_str(), kRecords, [](sqlite3_stmt* st, int s) {
      Bind(st, 1, s);
      Bind(st, 2, GuestOf(s));
      Bind(st, 3, PayerOf(s));
      for (int k = 0; k < kTexts; ++k) {
        // SQLite numbers parameters from 1, so the texts take 4 to 18 and the numbers 19 to 33.
        Bind(st, 4 + k, TextOf(s, k));
        Bind(st, 4 + kTexts + k, NumberOf(s, k));
      }
    });
    bench::SqlExec(sql, "COMMIT");
  }
  ~World() { sqlite3_close(sql); }

  static void Bind(sqlite3_stmt* st, int column, int32_t value) {
    sqlite3_bind_int(st, column, value);
  }
  // SQLITE_TRANSIENT makes SQLite copy the text during the call, since the strings passed are
  // temporaries that are gone before sqlite3_step runs.
  static void Bind(sqlite3_stmt* st, int column, const std::string& text) {
    sqlite3_bind_text(st, column, text.c_str(), -1, SQLITE_TRANSIENT);
  }
  // Prepares the statement once and runs it for the ids 1 to count, with row binding all its
  // parameters. The reset must come before the next binding, as SQLite refuses to bind to a
  // statement still being stepped.
  template <class Row>
  void Insert(const char* text, int count, Row row) {
    sqlite3_stmt* st = bench::SqlPrepare(sql, text);
    for (int i = 1; i <= count; ++i) {
      row(st, i);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
  }
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_ViewSettingsScroll(benchmark::State& state) {
  for (auto _ : state) {
    // Created anew in each iteration, so storing the view and opening the dataset are timed along
    // with the scroll. The joins are handed over before Open.
    Owned<TMeridDB_Table> stays(TheWorld().db.Connection()->OpenDataSet("STAYS", false));
    ComPtr<ITableSpec> table;
    if (!TryGetDataSetTableSpec(stays.get(), table)) std::abort();
    TGridInfo info(table, TGridLayout::CreateEmpty(nullptr), nullptr, nullptr, std::string());
    StoreViewSettings(info, stays.get(), {Columns(table), {}});
    stays->SetJoinInfo(info.ExtractJoinInfo());
    stays->Open();
    // Collected once per opened dataset, so the scroll itself does no lookup by name. A missing
    // field aborts, as a shorter list would give the engine less work than SQLite.
    std::vector<TField*> fields;
    for (const TColumnItem* item : info.Layout()->Columns()->Items()) {
      TField* field = stays->FindField(item->Field());
      if (field == nullptr) std::abort();
      fields.push_back(field);
    }
    for (stays->First(); !stays->Eof(); stays->Next())
      for (TField* field : fields) benchmark::DoNotOptimize(field->DisplayText());
  }
}
BENCHMARK(BM_ViewSettingsScroll)->Unit(benchmark::kMillisecond);

void BM_SqliteJoinedScroll(benchmark::State& state) {
  for (auto _ : state) {
    sqlite3_stmt* st = bench::SqlPrepare(TheWorld().sql, kSqlSelect);
    // Numbers are read as text too, so SQLite converts them as DisplayText does on the other side.
    // No column is NULL, because guest, payer and town numbers all have their rows; std::string
    // needs that, as it cannot be built from a null pointer.
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int c = 0; c < 40; ++c)
        benchmark::DoNotOptimize(
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
    sqlite3_finalize(st);
  }
}
BENCHMARK(BM_SqliteJoinedScroll)->Unit(benchmark::kMillisecond);
// The last two names must equal the benchmark functions' names, under which BENCHMARK registers
// them.
KALO_RATIO("view_settings_scroll_vs_sqlite", "BM_ViewSettingsScroll", "BM_SqliteJoinedScroll");

}  // namespace
