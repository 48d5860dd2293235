#include "uiframework/datasets/loop_sense.h"

#include <set>

#include "descriptions/schema/schema_intf.h"
#include "platform/rtl/number_text.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/mdb_datasets.h"
#include "uiframework/datasets/meaning_fields.h"

namespace {

struct TSenseWalk {
  std::string KeyFieldName;
  std::string& Text;
  std::set<std::string> Visited;  // "referenced table|field"
};

// The visited set bounds the recursion: each reference is followed once.
void AppendSense(TSenseWalk& walk, TDataSet* dataSet, bool comma) {
  TFields* fields = dataSet->Fields();
  for (int i = 0; i < fields->Count(); ++i) {
    TField* field = fields->Fields(i);
    ComPtr<IFieldSpec> spec;
    if (!TryExtractFieldSpec(field, spec) || !spec->GetIsMean() ||
        field->FieldName() == walk.KeyFieldName) {
      continue;
    }
    ComPtr<ITableSpec> master = ReferencedTableOf(spec.get());
    if (master) {
      if (!walk.Visited.insert(ReferenceKey(master.get(), spec.get())).second) return;
      TMeridDB_Record* rec = nullptr;
      if (GetFullRecByKey(master->GetName(), PrimaryKeyOf(master.get())->GetFieldName(), dataSet,
                          field->FieldName(), rec)) {
        Owned<TMeridDB_Record> owner(rec);
        AppendSense(walk, rec, true);
      }
      continue;
    }
    if (!walk.Text.empty()) {
      if (comma) walk.Text += ',';
      comma = false;
      walk.Text += ' ';
    }
    walk.Text += TrimmedText(field->DisplayText());
  }
}

}  // namespace

void LoopSense(TDataSet* DataSet, const std::string& KeyFieldName, std::string& Text) {
  Text.clear();
  TSenseWalk walk{KeyFieldName, Text, {}};
  AppendSense(walk, DataSet, false);
}
