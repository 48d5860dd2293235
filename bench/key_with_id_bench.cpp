// Station-bound record identifiers: 10,000 inserts into an identifier table
// through the engine dataset's post road with the feature on (the commit
// chain gives every record its key), against the same inserts through the
// data layer's changer with GetKeyWithId called directly, each insert in a
// transaction of its own on both sides.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/ratio.h"
#include "dblayer/records/changer.h"
#include "dblayer/records/mdb_key_with_id.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/sim_table.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/auth/key_with_id.h"
#include "dbui/datasets/mdb_table.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/project_id_answer.h"

namespace {

constexpr int kInserts = 10000;

// Two rights tables of one shape: their main keys are identifiers.
void Describe(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  tpSchemaField* id = field("ID", indLongInt, 11);
  tpSchemaField* name = field("NAME", indASCII, 20);
  for (const char* table : {"RTOBJ", "RTRTOBJ"}) {
    TSubSchema* t = dbtest::AddTable(d, table, table, kSubKindEngine);
    dbtest::Use(t, id, kSfMain | kSfUnique);
    dbtest::Use(t, name, kSfData);
  }
}

struct World {
  EngineConnection db{Describe};
  ProjectIdAnswer address{5};
  Owned<TMeridDB_Connection> withFeature = db.NewConnection(db.Kst());
  World() {
    withFeature->ConnectParams()->Add(std::string(kDBFeaturesParam) + "=" + kFeatureKeyWithId);
    withFeature->Open();
  }
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_DataSetInserts(benchmark::State& state) {
  Owned<TMeridDB_Table> t(TheWorld().withFeature->OpenDataSet("RTOBJ", true));
  for (auto _ : state) {
    for (int i = 0; i < kInserts; ++i) {
      t->Append();
      t->FieldByName("NAME")->SetAsString("n");
      t->Post();
    }
  }
}
BENCHMARK(BM_DataSetInserts)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ChangerInserts(benchmark::State& state) {
  TSubd* database = TheWorld().db.Connection()->DBMS();
  Owned<tTabSelect> table(dynamic_cast<tTabSelect*>(database->GetSubNotVirtTable("RTRTOBJ")));
  Owned<tChangerBase> changer(CreateChanger(table.get()));
  changer->Rights = 7;
  for (auto _ : state) {
    for (int i = 0; i < kInserts; ++i) {
      AddTransTab(table.get());
      int16_t level = 0;
      StartTransaction(level);
      changer->SetParams(0);
      changer->Start_Change_Rec(kOpAdd);
      tIARecord* record = changer->Image()->Record();
      GetKeyWithId(database, record, "ID");
      record->SetAsStringByNumber(record->FieldFromNameE("NAME"), "n");
      changer->Finish_Change_Rec(kOpAdd);
      Commit(level, false);
    }
  }
}
BENCHMARK(BM_ChangerInserts)->Unit(benchmark::kMillisecond)->Iterations(1);
KALO_RATIO("key_with_id_inserts", "BM_DataSetInserts/iterations:1",
           "BM_ChangerInserts/iterations:1");

}  // namespace
