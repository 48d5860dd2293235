#include "uiframework/datasets/record_cache.h"

#include "core/variants/variant_compare.h"
#include "uiframework/datasets/intf_accessors.h"

void TRecordCache::SaveRecord(TDataSet* DataSet) {
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField* field = DataSet->Fields()->Fields(i);
    values_[field->FieldName()] = field->Value();
  }
  std::string recId;
  if (TryGetDataSetRecId(DataSet, recId)) values_[name_RecId] = Variant(recId);
}

bool TRecordCache::IsRecordChanged(TDataSet* DataSet) const {
  if (values_.empty()) return true;
  std::string recId;
  if (TryGetDataSetRecId(DataSet, recId)) {
    auto it = values_.find(name_RecId);
    if (it == values_.end() || VarToStr(it->second) != recId) return true;
  }
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField* field = DataSet->Fields()->Fields(i);
    auto it = values_.find(field->FieldName());
    if (it == values_.end() || !dbIsVariantsEqual(field->Value(), it->second)) return true;
  }
  return false;
}
