#include "uiframework/datasets/code_increment.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/hier_codes.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/datasets/sort_table.h"
#include "uiframework/input/row_command.h"

namespace {

// The key field of a classifier behind the dataset; nil for any other.
TField* CodeKeyField(TDataSet* DataSet) {
  ComPtr<ITableSpec> table;
  ComPtr<IFieldSpec> key;
  if (!TryGetDataSetTableSpec(DataSet, table) || !TryGetCodeMainKey(table.get(), key))
    return nullptr;
  return DataSet->FindField(key->GetFieldName());
}

// The last code under Owner in the table, or Owner when it has none.
tCodeValue LastSubordinate(TCustomConnection* Connection, const std::string& TableName,
                           const std::string& KeyName, const tCodeValue& Owner) {
  Owned<TDataSet> lookup(CreateTable(Connection, TableName));
  AddReqStr(lookup.get(), GetSelectStr(KeyName, slCodeVassal, Owner));
  SortTable(lookup.get(), {KeyName, "descend"});
  lookup->Open();
  if (lookup->IsEmpty()) return Owner;
  lookup->First();
  return VariantToCode(lookup->FieldByName(KeyName)->Value());
}

tCodeValue NextCode(TCustomConnection* Connection, const std::string& TableName,
                    const std::string& KeyName, TRowCommand Command, const tCodeValue& Current) {
  // A copy is a sibling; a new record goes under the current one, or beside
  // it when the current one is at the last level.
  tCodeValue owner = Current;
  if (Command == ROW_DOUBLE || Current.Level() >= Current.Size()) owner = GetOwnerCode(Current);
  tCodeValue next = LastSubordinate(Connection, TableName, KeyName, owner);
  if (!next.TryIncrement(owner.Level() + 1)) throw ELog(EError(_SCodeLevelFull), 1);
  return next;
}

void hnd_RowCommand(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_RowCommand*>(event.Data);
  const TRowCommand command = data->Command;
  if (command != ROW_DOUBLE && command != ROW_INSERT) return;
  TDataSet* target = data->NewDataSet != nullptr ? data->NewDataSet : data->DataSet;
  TField* key = target != nullptr ? CodeKeyField(target) : nullptr;
  if (key == nullptr) return;
  const std::string keyName = key->FieldName();
  // The row the user acted on; the new record does not have it any more.
  TField* source = data->DataSet != nullptr ? data->DataSet->FindField(keyName) : nullptr;
  const Variant current = source != nullptr ? source->Value() : Null();
  PassEvent(event);
  if (event.Handled) return;
  key = target->FieldByName(keyName);
  key->SetValue(current);
  tCodeValue code = VariantToCode(current);
  if (code.IsNull()) {
    code = EmptyCodeValue(key->DataSize());
    code.TryIncrement(1);
  } else {
    code = NextCode(GetIDataSetWithConnection(target)->GetDBConnection(), GetTableName(target),
                    keyName, command, code);
  }
  key->SetValue(code.GetAsVariant());
}

}  // namespace

bool TryGetCodeMainKey(ITableSpec* Table, ComPtr<IFieldSpec>& Key) {
  Key = nullptr;
  ComPtr<IFieldSpec> mark;
  if (!Table->TryGetFieldSpecByName("СБК", mark)) return false;
  for (int i = 0; i < Table->GetFieldSpecCount(); ++i) {
    ComPtr<IFieldSpec> field = Table->GetFieldSpec(i);
    // A main key answers its own table as its master.
    ComPtr<ITableSpec> master = field->GetMasterTableSpec();
    if (field->GetIndexType() == IndexType_Unique &&
        field->GetDataTypeSpec()->GetTypeId() == indCode &&
        (!master || master->GetName() == Table->GetName())) {
      Key = field;
      return true;
    }
  }
  return false;
}

void InstallCodesMainKeyIncrement(bool Install) {
  SetupAppEventHandler(kEvPrepareRowCommand, ProcToEventHandler(&hnd_RowCommand), Install);
}
