/*
 * Turns a list of chosen keys into link records. A factory checks through the table's description
 * that the field is a reference and builds the adapter over the caller's link dataset. The adapter
 * reads the owner's links once and keeps them as the starting state; applying a choice compares
 * that state with the new keys and writes just the difference. Deletions run on a separately
 * selected dataset, additions on the caller's own, both inside one transaction. Request limits
 * made from the fixed fields tie the reading and the deleting to one owner.
 */
#include "uiframework/forms/choice/multi_choice.h"

#include <algorithm>
#include <vector>

#include "descriptions/components/fields_layout.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/dataset.h"
#include "platform/classes/lists.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/meaning_fields.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/input/row_commands.h"

namespace {

TCustomConnection* ConnectionOf(TDataSet* DataSet) {
  return GetIDataSetWithConnection(DataSet)->GetDBConnection();
}

// The type of a field of the dataset's table.
DataType FieldType(TDataSet* DataSet, const std::string& FieldName) {
  ComPtr<ITableSpec> table;
  ComPtr<IFieldSpec> field;
  if (!TryGetDataSetTableSpec(DataSet, table) || !table->TryGetFieldSpecByName(FieldName, field))
    throw EError("Поле \"" + FieldName + "\" не найдено в таблице \"" + GetTableName(DataSet) +
                 "\"");
  return field->GetDataTypeSpec()->GetTypeId();
}

bool Listed(const std::vector<std::string>& List, const std::string& Key) {
  return std::find(List.begin(), List.end(), Key) != List.end();
}

}  // namespace

TMultiChoiceAdapter::TMultiChoiceAdapter(TDataSet* DataSet, const std::string& TargetTable,
                                         const std::string& TargetField,
                                         const TFixedFields& FixedFields,
                                         const std::string& FieldName)
    : dataSet_(DataSet),
      fixedFields_(FixedFields),
      fieldName_(FieldName),
      targetTable_(TargetTable),
      targetField_(TargetField) {}

TMultiChoiceAdapter::~TMultiChoiceAdapter() { FreeObject(initiallyMarked_); }

std::string TMultiChoiceAdapter::FixedLimits() const {
  std::string limits;
  // Each fixed field adds one equality condition, typed by the table's description. With no fixed
  // fields the result is empty, and nothing narrows a request to one owner.
  for (const auto& [name, value] : fixedFields_)
    limits += GetSelectStr(name, slEqual, FieldType(dataSet_, name), value);
  return limits;
}

// Adds to the owner's conditions a group of key conditions joined by OR: for keys 5 and 8 the
// field may equal 5 or 8. Keys must not be empty, or no key would narrow the selection;
// ApplyChoiceResults checks that before it calls.
std::string TMultiChoiceAdapter::KeyLimits(const std::vector<std::string>& Keys) const {
  const DataType type = FieldType(dataSet_, fieldName_);
  std::string keys;
  for (const std::string& key : Keys) keys += GetSelectStr(fieldName_, slEqual, type, Variant(key));
  return FixedLimits() + GetListSelects(opOr, false, keys);
}

TStringList* TMultiChoiceAdapter::InitiallyMarked() {
  // Later calls get the same list, so it keeps showing the state before the choice even after the
  // link table has changed.
  if (initiallyMarked_ != nullptr) return initiallyMarked_;
  // The keys that the owner's link records refer to.
  Owned<TDataSet> links(
      SelectByReqStr(ConnectionOf(dataSet_), GetTableName(dataSet_), FixedLimits(), {fieldName_}));
  auto marked = MakeOwned<TStringList>();
  TField* key = links->FieldByName(fieldName_);
  for (links->First(); !links->Eof(); links->Next()) {
    if (key->IsNull()) continue;
    const std::string text = key->AsString();
    if (marked->IndexOf(text) < 0) marked->Add(text);
  }
  // Stored only after the whole read: if reading throws, the member stays null and the next call
  // starts again.
  initiallyMarked_ = marked.release();
  return initiallyMarked_;
}

bool TMultiChoiceAdapter::ApplyChoiceResults(TStrings* Chosen) {
  TStringList* initial = InitiallyMarked();
  std::vector<std::string> before, after, toDelete, toAdd;
  for (int i = 0; i < initial->Count(); ++i) before.push_back(initial->Get(i));
  for (int i = 0; i < Chosen->Count(); ++i) after.push_back(Chosen->Get(i));
  // With links 1, 2, 3 and a choice of 2, 4, 4, toDelete gets 1 and 3 and toAdd gets a single 4,
  // since the check against toAdd drops the repeat. Keys compare as exact text.
  for (const std::string& key : before)
    if (!Listed(after, key)) toDelete.push_back(key);
  for (const std::string& key : after)
    if (!Listed(before, key) && !Listed(toAdd, key)) toAdd.push_back(key);
  if (toDelete.empty() && toAdd.empty()) return false;

  TCustomConnection* connection = ConnectionOf(dataSet_);
  const std::string table = GetTableName(dataSet_);
  ComPtr<IDBTransaction> transaction = Transaction(connection, {table});
  try {
    if (!toDelete.empty()) {
      Owned<TDataSet> gone(SelectByReqStr(connection, table, KeyLimits(toDelete)));
      // Takes the first remaining row on each pass until none is left, because the row command
      // works on the current row.
      while (!gone->IsEmpty()) {
        gone->First();
        // Deleting goes through the row command, with its access check.
        TDataSet* prepared = PrepareRowCommand(gone.get(), ROW_DELETE, true);
        // Frees a dataset that was prepared separately; it must stay empty when the command works
        // on gone itself, which already has an owner.
        Owned<TDataSet> own(prepared != gone.get() ? prepared : nullptr);
        (prepared != nullptr ? prepared : gone.get())->Delete();
        // A delete made through another dataset leaves the row in gone, so gone is read again;
        // otherwise the loop would not see it become empty.
        if (prepared != gone.get()) GetIDataSet(gone.get())->Requery();
      }
    }
    for (const std::string& key : toAdd) {
      // A record already open in the caller's dataset takes the first key. Post closes it, so each
      // later key gets a record of its own.
      if (dataSet_->State() != dsEdit && dataSet_->State() != dsInsert) dataSet_->Append();
      dataSet_->FieldByName(fieldName_)->SetAsString(key);
      // A link the presets left without its owner would belong to no one.
      for (const auto& [name, value] : fixedFields_)
        if (TField* f = dataSet_->FieldByName(name); f->IsNull()) f->SetAsVariant(value);
      dataSet_->Post();
    }
    transaction->Commit();
  } catch (...) {
    // Drops a record that was not posted, so that the caller's dataset does not stay in edit mode
    // after the rollback.
    if (dataSet_->State() == dsEdit || dataSet_->State() == dsInsert) dataSet_->Cancel();
    transaction->Rollback();
    throw;
  }
  return true;
}

TMultiChoiceAdapter* GetMultiChoiceAdapter(TDataSet* DataSet, const std::string& FieldName,
                                           const TFixedFields& FixedFields) {
  ComPtr<ITableSpec> table;
  ComPtr<IFieldSpec> field;
  if (!TryGetDataSetTableSpec(DataSet, table) || !table->TryGetFieldSpecByName(FieldName, field))
    return nullptr;
  ComPtr<ITableSpec> target = ReferencedTableOf(field.get());
  if (!target) return nullptr;
  return new TMultiChoiceAdapter(DataSet, target->GetName(),
                                 PrimaryKeyOf(target.get())->GetFieldName(), FixedFields,
                                 FieldName);
}
