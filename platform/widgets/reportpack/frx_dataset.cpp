// Data connectors of the report model.
#include "platform/widgets/reportpack/frx_dataset.h"

#include "platform/widgets/widget_classes.h"

// Gives report bands and cells their record cursor: the base class answers like an empty source,
// and TfrxDBDataset forwards to a dataset it points at but does not own. First has to come before
// reading, since it opens a closed dataset and restarts the record count. With no dataset set, Eof
// is true and a loop over the records ends at once.
Variant TfrxDataSet::Value(const std::string&) const { return Null(); }

bool TfrxDataSet::HasField(const std::string&) const { return false; }

void TfrxDBDataset::SetDataSet(TDataSet* Value) { SetReference(dataSet_, Value); }

// Arrives because SetReference asked for it. Clearing the pointer turns later calls into the
// no-dataset case instead of a use of freed memory.
void TfrxDBDataset::Notification(TComponent* AComponent, TOperation Operation) {
  TfrxDataSet::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dataSet_) dataSet_ = nullptr;
}

void TfrxDBDataset::First() {
  recNo_ = 0;
  if (dataSet_ == nullptr) return;
  if (!dataSet_->Active()) dataSet_->Open();
  dataSet_->First();
  // Set for an empty dataset too, so Eof, not this number, tells whether there is a record.
  recNo_ = 1;
}

void TfrxDBDataset::Next() {
  if (dataSet_ == nullptr || !dataSet_->Active()) return;
  dataSet_->Next();
  ++recNo_;
}

bool TfrxDBDataset::Eof() const {
  return dataSet_ == nullptr || !dataSet_->Active() || dataSet_->Eof();
}

int TfrxDBDataset::RecNo() const { return recNo_; }

Variant TfrxDBDataset::Value(const std::string& FieldName) const {
  TField* field =
      dataSet_ != nullptr && dataSet_->Active() ? dataSet_->FindField(FieldName) : nullptr;
  if (field == nullptr || field->IsNull()) return Null();
  return field->Value();
}

// Unlike Value, this does not require an open dataset: a field found in a closed one exists but
// reads as Null.
bool TfrxDBDataset::HasField(const std::string& FieldName) const {
  return dataSet_ != nullptr && dataSet_->FindField(FieldName) != nullptr;
}

std::vector<std::string> TfrxDBDataset::FieldNames() const {
  std::vector<std::string> names;
  if (dataSet_ == nullptr) return names;
  for (TField* field : *dataSet_->Fields()) names.push_back(field->FieldName());
  return names;
}

KALO_PUBLISHED(TfrxDataSet) {
  p.Property("UserName", &TfrxDataSet::UserName, &TfrxDataSet::SetUserName);
}

KALO_PUBLISHED(TfrxDBDataset) {
  p.Property("DataSet", &TfrxDBDataset::DataSet, &TfrxDBDataset::SetDataSet);
}

KALO_WIDGET_CLASS(TfrxDataSet);
KALO_WIDGET_CLASS(TfrxDBDataset);
