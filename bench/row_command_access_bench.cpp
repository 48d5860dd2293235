// Every insert, change, delete and view of a record asks the row-command
// access chain: the chain is collected anew on the bus and its three
// standard checkers ask the table description, the protection level and the
// user's table right. 100,000 questions over 100 tables from warm rights
// caches, against the same number of TTableRight::GetRight calls alone, the
// one look-up the chain cannot avoid; the ratio is what the rest of the
// chain costs per record command.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "core/bus/bus.h"
#include "descriptions/schema/schema_intf.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/memory_dataset.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/auth_test_connection.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/shell/row_command_checkers.h"

namespace {

constexpr int kQuestions = 100000;
constexpr int kTables = 100;
const TRowCommand kCommands[] = {ROW_INSERT, ROW_MODIFY, ROW_DELETE, ROW_VIEW};

// A dataset of one table of the description, on a connection with the
// authorization.
class TTableDataSet : public TInMemoryDataSet, public IDataSetWithConnection {
  KALO_CLASS(TTableDataSet, TInMemoryDataSet)
 public:
  TTableDataSet(TCustomConnection* Connection, TSubSchema* Table)
      : connection_(Connection), table_(Table) {}
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IDataSetWithConnection>(this, iid, out);
  }
  // Not reference counted: the fixture owns the dataset.
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  TCustomConnection* GetDBConnection() override { return connection_; }
  std::string GetTableName() override { return table_->GetName(); }
  void SetDBConnection(TCustomConnection*) override {}
  void SetTableName(const std::string&) override {}
  TSubSchema* Table() const { return table_; }

 private:
  TCustomConnection* connection_;
  TSubSchema* table_;
};

void AnswerTable(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ExtractTableSpec*>(event.Data);
  if (auto* dataSet = dynamic_cast<TTableDataSet*>(data->Obj)) {
    data->Spec = ComPtr<ITableSpec>(dataSet->Table());
    event.Handled = true;
  }
}

struct Fixture {
  Owned<TSchemaDef> schema{new TSchemaDef};
  TAuthConnection connection;
  TAuthorization authorization{&connection};
  std::vector<Owned<TTableDataSet>> dataSets;
  Fixture() {
    const auto field = dbtest::FieldAdder(schema.get());
    tpSchemaField* id = field("ID", indLongInt, 11);
    for (int t = 0; t < kTables; ++t) {
      TSubSchema* table = nullptr;
      CreateSubSchema(table, schema.get(), "TABLE" + std::to_string(t), "", "");
      table->PutSubFlag(kSubCanAdd | kSubCanEdit | kSubCanDelete);
      TpSubSchemaFieldUse(table, id);
      for (TRowCommand command : kCommands)
        authorization.AddRightToCache(
            new TTableRight(table->GetName(), {}, true, RowCommandRightKind(command)));
      dataSets.push_back(MakeOwned<TTableDataSet>(&connection, table));
    }
    connection.authorization = &authorization;
    InstallAppEventHandler(kEvExtractTableSpec, ProcToEventHandler(&AnswerTable));
    InstallStandardRowCommandCheckers(true);
  }
  ~Fixture() {
    InstallStandardRowCommandCheckers(false);
    RemoveAppEventHandler(kEvExtractTableSpec, ProcToEventHandler(&AnswerTable));
  }
  static void TpSubSchemaFieldUse(TSubSchema* table, tpSchemaField* field) {
    tpSubSchemaField* used = nullptr;
    CreateSubSchemaField(used, table, field, kSfMain | kSfUnique, "", "");
  }
};

void BM_CheckRowCommandAccess(benchmark::State& state) {
  Fixture fixture;
  for (auto _ : state) {
    int allowed = 0;
    for (int q = 0; q < kQuestions; ++q) {
      std::string message;
      allowed += CheckRowCommandAccess(fixture.dataSets[q % kTables].get(), kCommands[q % 4],
                                       message, true);
    }
    benchmark::DoNotOptimize(allowed);
  }
}

void BM_TableRightGetRight(benchmark::State& state) {
  Fixture fixture;
  for (auto _ : state) {
    int allowed = 0;
    for (int q = 0; q < kQuestions; ++q)
      allowed += TTableRight::GetRight(&fixture.authorization,
                                       fixture.dataSets[q % kTables]->GetTableName(),
                                       RowCommandRightKind(kCommands[q % 4]));
    benchmark::DoNotOptimize(allowed);
  }
}

BENCHMARK(BM_CheckRowCommandAccess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableRightGetRight)->Unit(benchmark::kMillisecond);
KALO_RATIO("row_command_access_vs_get_right", "BM_CheckRowCommandAccess", "BM_TableRightGetRight");

}  // namespace
