// A database script walking 100,000 records and reading 3 fields of each
// through "MeridDB", against the embedded interpreter's own sqlite3 module
// iterating the same rows of an SQLite table. Both run as Python code in the
// same interpreter, so the ratio is that of the two access paths.
// KALO_SCRIPTDB_RECORDS sets another record count for a quick run.
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_tables.h"
#include "bench/support/load_table.h"
#include "bench/support/ratio.h"
#include "dblayer/startup/subd.h"
#include "dbui/python/script_db_modules.h"
#include "descriptions/python/py_engine.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/engine_connection.h"

namespace {

const int kRecords = bench::RecordCount("KALO_SCRIPTDB_RECORDS", 100000);

std::string NameOf(int i) { return "Guest " + std::to_string(i); }
std::string CityOf(int i) { return "City " + std::to_string(i % 50); }

void Describe(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  TSubSchema* t = dbtest::AddTable(d, "GUESTS", "", kSubKindEngine);
  dbtest::Use(t, field("ID", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(t, field("NAME", indASCII, 30), kSfKey);
  dbtest::Use(t, field("CITY", indASCII, 20), kSfData);
}

// Both sides, made once: the engine table loaded directly, the SQLite table
// filled by the interpreter's sqlite3 module.
struct World {
  EngineConnection db{Describe};
  std::unique_ptr<TPEContext> context;

  World() {
    TSubSchema* t = db.Connection()->DBMS()->Schema()->FindSubSchemaAddr("GUESTS");
    bench::LoadTable(t, kRecords, [](int i, const std::vector<char*>& at) {
      const int32_t id = i + 1;
      std::memcpy(at[0], &id, 4);
      const std::string name = NameOf(id), city = CityOf(id);
      std::memcpy(at[1], name.data(), name.size());
      std::memcpy(at[2], city.data(), city.size());
    });
    RegisterDbScriptModules();
    pyCreateEngine();
    context = std::make_unique<TPEContext>(true);
    context->ExecString(
        "import MeridDB, sqlite3\n"
        "con = sqlite3.connect('" +
        db.Root() +
        "/guests.db')\n"
        "con.execute('CREATE TABLE guests (id INTEGER PRIMARY KEY, name TEXT, city TEXT)')\n"
        "con.executemany('INSERT INTO guests VALUES (?, ?, ?)',\n"
        "  ((i, 'Guest %d' % i, 'City %d' % (i % 50)) for i in range(1, " +
        std::to_string(kRecords + 1) +
        ")))\n"
        "con.commit()\n"
        "def walk_merid():\n"
        "  t = MeridDB.OpenTable('GUESTS')\n"
        "  rec = t.Rec\n"
        "  f = [rec.FieldByName(n) for n in ('ID', 'NAME', 'CITY')]\n"
        "  n = 0\n"
        "  for i in range(1, t.Count + 1):\n"
        "    t.ItemGet(i)\n"
        "    a, b, c = f[0].AsInteger, f[1].AsString, f[2].AsString\n"
        "    n += 1\n"
        "  return n\n"
        "def walk_sqlite():\n"
        "  n = 0\n"
        "  for a, b, c in con.execute('SELECT id, name, city FROM guests'):\n"
        "    n += 1\n"
        "  return n\n");
  }
};

World& TheWorld() {
  static World world;
  return world;
}

void Walk(benchmark::State& state, const char* call) {
  TPEContext& context = *TheWorld().context;
  for (auto _ : state) {
    if (context.EvalStringAsVar(call).ToInteger() != kRecords) std::abort();
  }
}

void BM_MeridDBWalk(benchmark::State& state) { Walk(state, "walk_merid()"); }
BENCHMARK(BM_MeridDBWalk)->Unit(benchmark::kMillisecond);

void BM_SqliteModuleWalk(benchmark::State& state) { Walk(state, "walk_sqlite()"); }
BENCHMARK(BM_SqliteModuleWalk)->Unit(benchmark::kMillisecond);
KALO_RATIO("script_db_walk", "BM_MeridDBWalk", "BM_SqliteModuleWalk");

}  // namespace
