// The schema field tree of a large schema: 300 tables of 20 fields each
// (6,000 fields), rebuilt and every table opened, against filling a
// QStandardItemModel with the same table and field names.
#include <benchmark/benchmark.h>

#include <QStandardItemModel>
#include <QtGlobal>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "core/bus/bus.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/widgets/forms.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "uiframework/forms/requests/field_viewer.h"

namespace {

// Set before main, because Qt reads the platform name when the application object is made.
[[maybe_unused]] const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

constexpr int kTables = 300;
constexpr int kFieldsPerTable = 20;

std::string TableName(int t) { return "T" + std::to_string(t); }
// The underscore keeps names unique: without it, field 11 of table 1 and field 1 of table 11 would
// both be "F111".
std::string FieldName(int t, int f) { return "F" + std::to_string(t) + "_" + std::to_string(f); }

// Every table's first field is its main key, and its second refers to the
// previous table's key.
TSchemaDef* BigSchema() {
  auto* d = new TSchemaDef;
  d->PutDataBaseName("BIG");
  // keys[t] is the first field of table t. It is stored while table t is being built, so the next
  // table can refer to it.
  std::vector<tpSchemaField*> keys;
  for (int t = 0; t < kTables; ++t) {
    TSubSchema* table = dbtest::AddTable(d, TableName(t), "Table " + std::to_string(t), 0);
    for (int f = 0; f < kFieldsPerTable; ++f) {
      tpSchemaField* field = nullptr;
      // No new field is made here: table 5 uses the very object that is table 4's key. Table 0 has
      // no table before it and gets a field of its own. The 6,000 uses therefore share 6,000 - 299
      // = 5,701 field objects.
      if (f == 1 && t > 0) {
        field = keys[t - 1];
      } else {
        field = dbtest::AddSchemaField(d, new tpSchemaField(d), FieldName(t, f), "", indLongInt, 11);
      }
      if (f == 0) keys.push_back(field);
      // Only field 0 is marked main and unique; the others, the borrowed key among them, are plain
      // keys in this table. All are shown in the grid.
      dbtest::Use(table, field, (f == 0 ? kSfMain | kSfUnique : kSfKey) | kSfShowInGrid);
    }
  }
  return d;
}

// A connection that answers the schema of its description.
class SchemaConnection : public TCustomConnection {
 public:
  // The handler is registered for the whole application with this object as its target, so the
  // destructor must remove the same pair before the object goes away.
  explicit SchemaConnection(TSchemaDef* schema) : schema_(schema) {
    InstallAppEventHandler(kEvExtractDBSchemaSpec, ProcToEventHandler(this, &Answer));
  }
  ~SchemaConnection() override {
    RemoveAppEventHandler(kEvExtractDBSchemaSpec, ProcToEventHandler(this, &Answer));
  }

 private:
  static void Answer(void* self, TComEvent& event) {
    auto* connection = static_cast<SchemaConnection*>(self);
    auto* data = static_cast<TEvent_ExtractDBschemaSpec*>(event.Data);
    // Requests about other objects also arrive here. They are left with Handled unset, so this
    // connection does not claim them.
    if (data->Obj != connection) return;
    data->Spec = ComPtr<IDBSchemaSpec>(connection->schema_.get());
    event.Handled = true;
  }
  Owned<TSchemaDef> schema_;
};

// The connection is declared first and so destroyed last, after the viewer and the form that use
// it.
void BM_FieldTreeRebuild(benchmark::State& state) {
  StartWidgets();
  SchemaConnection connection(BigSchema());
  connection.Open();
  TForm form;
  auto* tree = new TTreeView(&form);
  tree->SetParent(&form);
  tFieldViewer viewer(&form);
  viewer.SetConnection(&connection);
  viewer.SetTreeView(tree);
  int64_t nodes = 0;
  for (auto _ : state) {
    viewer.RebuildViewer();
    // This walks only the top level, through siblings, and opens each node found there. The
    // opening is part of the timed work.
    for (TTreeNode* node = tree->Items()->GetFirstNode(); node != nullptr;
         node = node->GetNextSibling())
      node->Expand();
    nodes += tree->Items()->Count();
  }
  benchmark::DoNotOptimize(nodes);
}

void BM_StandardModelFill(benchmark::State& state) {
  StartWidgets();
  Owned<TSchemaDef> schema(BigSchema());
  int64_t rows = 0;
  for (auto _ : state) {
    // The model is built and destroyed within each iteration, so freeing its items is timed too.
    // appendRow hands each item to its parent or to the model, so nothing is deleted by hand.
    QStandardItemModel model;
    for (int t = 0; t < kTables; ++t) {
      auto* table = new QStandardItem("Table " + QString::number(t));
      for (int f = 0; f < kFieldsPerTable; ++f)
        table->appendRow(new QStandardItem(QString::fromStdString(FieldName(t, f))));
      model.appendRow(table);
    }
    // rowCount without a parent counts top-level rows only, which adds 300 per iteration.
    rows += model.rowCount();
  }
  benchmark::DoNotOptimize(rows);
}

}  // namespace

BENCHMARK(BM_FieldTreeRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardModelFill)->Unit(benchmark::kMillisecond);
KALO_RATIO("field_tree_rebuild_vs_model", "BM_FieldTreeRebuild", "BM_StandardModelFill");
