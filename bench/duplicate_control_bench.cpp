// Duplicate control's cost: 10,000 inserts through the engine dataset into a
// table with one compound key that keeps a check sum (one indexed search of
// the sum per post), against the same inserts into a table of the same shape
// whose dataset switches the control off.
#include <benchmark/benchmark.h>

#include "bench/support/ratio.h"
#include "core/dates/sdate.h"
#include "dbui/datasets/mdb_table.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/engine_connection.h"
#include "uiframework/input/compound_keys_cache.h"

namespace {

constexpr int kInserts = 10000;

// Two tables of one shape: a number, its date and the key's check sum
// (indexed).
void Describe(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  tpSchemaField* number = field("N регистр", indLongInt, 11);
  tpSchemaField* date = field("ДатаРегист", indDate, 10);
  tpSchemaField* sum = field("КС", indLongInt, 11);
  for (const char* table : {"CHECKED", "PLAIN"}) {
    TSubSchema* t = dbtest::AddTable(d, table, table, kSubKindEngine);
    dbtest::Use(t, number, kSfData);
    dbtest::Use(t, date, kSfData);
    dbtest::Use(t, sum, kSfKey);
  }
}

struct World {
  World() { InstallDuplicatesControl(); }
  EngineConnection db{Describe};
};

World& TheWorld() {
  static World world;
  static bool ruled = [] {
    auto* key = new TCompoundKey(
        {new TCompoundFieldSpec("N регистр", false), new TCompoundFieldSpec("ДатаРегист", true)},
        "CHECKED");
    key->CRCFieldName = "КС";
    GetDictionaryCache(world.db.Connection()->DBLink())->AddStaticRule("CHECKED", key);
    return true;
  }();
  (void)ruled;
  return world;
}

void Insert(const char* table, bool control) {
  Owned<TMeridDB_Table> t(TheWorld().db.Connection()->OpenDataSet(table, true));
  if (!control) t->set_Attr(kNoDuplicateControlAttr, Variant(true));
  const double date = SDateToDateTime(DMYtoDate(1, 3, 2025));
  for (int i = 0; i < kInserts; ++i) {
    t->Append();
    t->FieldByName("N регистр")->SetAsInteger(i);
    t->FieldByName("ДатаРегист")->SetAsDateTime(date);
    t->Post();
  }
}

void BM_Checked(benchmark::State& state) {
  for (auto _ : state) Insert("CHECKED", true);
}
BENCHMARK(BM_Checked)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Unchecked(benchmark::State& state) {
  for (auto _ : state) Insert("PLAIN", false);
}
BENCHMARK(BM_Unchecked)->Unit(benchmark::kMillisecond)->Iterations(1);
KALO_RATIO("duplicate_control_cost", "BM_Checked/iterations:1", "BM_Unchecked/iterations:1");

}  // namespace
