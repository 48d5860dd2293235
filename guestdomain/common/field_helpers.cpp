/*
 * Helpers for the fields of card datasets: one switches a field between enabled with a required
 * value and disabled, optionally emptying it, and the other copies a record's values into another
 * dataset under a new link value. Neither posts the record; that stays with the caller.
 */
#include "guestdomain/common/field_helpers.h"

#include <algorithm>
#include <iterator>

#include "descriptions/schema/schema_intf.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/classes/memory_stream.h"
#include "uiframework/datasets/sdataset.h"
#include "uiframework/input/record_control.h"

namespace {

// Stamps and resource bookkeeping that a copy must make afresh (exact names).
constexpr const char* kTechnicalFields[] = {"ДатаИзмен.", "ВремяИзмен", "Ответств.", "ДатаПост.",
                                            "ВремяПост.", "КтоВвел",    "N файла",   "Размер",
                                            "Нач.Данных", "СохрРазмер", "CRCресурса"};

bool IsTechnical(const std::string& Name) {
  return std::find(std::begin(kTechnicalFields), std::end(kTechnicalFields), Name) !=
         std::end(kTechnicalFields);
}

// Asked through the field's table first: an engine table's fields carry no
// description of their own, and a copied key would repeat the source's.
bool IsPrimaryKey(TField* Field) {
  // A field without a description counts as not being a key, and is then copied like any other.
  ComPtr<IFieldSpec> spec;
  return TryExtractFieldSpec(Field, spec) && spec && spec->GetIsPrimaryKey();
}

}  // namespace

void SetFieldEnabledRequired(TField* Field, TSBaseClass* Owner, const std::string& Reason,
                             bool Enabled, bool ClearWhenDisabled) {
  SetFieldEnabled(Owner, Reason, Field, Enabled);
  SetFieldRequiredByAlg(Field, Enabled, Reason);
  // A field already null is left alone, so that the dataset is not put into edit state for
  // nothing.
  if (Enabled || !ClearWhenDisabled || Field->IsNull()) return;
  TDataSet* dataSet = Field->DataSet();
  const TDataSetState state = dataSet->State();
  // Clearing needs a state that accepts changes; Edit is called only when the dataset is in none
  // of these three.
  if (state != dsEdit && state != dsInsert && state != dsSetKey) dataSet->Edit();
  Field->Clear();
}

void CopyScanDataSetFieldValues(TDataSet* Source, TDataSet* Target,
                                const std::string& LinkFieldName, const Variant& LinkValue) {
  Owned<TMemoryStream> blob;
  // The target's fields lead: those the source lacks keep their values, and fields found only in
  // the source are ignored.
  for (int i = 0; i < Target->FieldCount(); ++i) {
    TField* field = (*Target->Fields())[i];
    if (IsTechnical(field->FieldName()) || IsPrimaryKey(field)) continue;
    TField* from = Source->FindField(field->FieldName());
    if (from == nullptr) continue;
    auto* targetBlob = dynamic_cast<TBlobField*>(field);
    auto* sourceBlob = dynamic_cast<TBlobField*>(from);
    if (targetBlob != nullptr && sourceBlob != nullptr) {
      if (!blob) blob = MakeOwned<TMemoryStream>();
      // One stream serves all blobs. It is emptied before each, so that a shorter blob keeps no
      // tail of the previous one, and rewound before loading.
      blob->Clear();
      sourceBlob->SaveToStream(blob.get());
      blob->SetPosition(0);
      targetBlob->LoadFromStream(blob.get());
    } else {
      field->SetAsVariant(from->AsVariant());
    }
  }
  // Set last, because the loop may have copied the source's own link into this field.
  Target->FieldByName(LinkFieldName)->SetAsVariant(LinkValue);
}
