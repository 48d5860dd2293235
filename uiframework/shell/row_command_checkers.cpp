// The standard checkers ask the dataset's table description (its own, or
// its table's in the connection's schema) and the connection's
// authorization; a dataset that has neither is not theirs to refuse.
#include "uiframework/shell/row_command_checkers.h"

#include "core/bus/bus.h"
#include "dblayer/records/operation_password.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/shell/authorization.h"

TInputPassWordProc InputPassWordProc = nullptr;

namespace {

bool TableSpecOf(TDataSet* DataSet, ComPtr<ITableSpec>& Spec) {
  return DataSet != nullptr && TryGetDataSetTableSpec(DataSet, Spec);
}

void DefaultSchemaCheck(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_CheckSchemaRowCommand*>(event.Data);
  ComPtr<ITableSpec> spec;
  if (!TableSpecOf(data->DataSet, spec)) {
    data->Result = true;
    return;
  }
  switch (data->RowCommand) {
    case ROW_DOUBLE:
    case ROW_INSERT:
      data->Result = spec->GetCanAdd();
      break;
    case ROW_MODIFY:
      data->Result = spec->GetCanEdit();
      break;
    case ROW_DELETE:
      data->Result = spec->GetCanDelete();
      break;
    default:
      data->Result = true;
  }
}

const char* OperationWord(TRowCommand Command) {
  switch (Command) {
    case ROW_DOUBLE:
    case ROW_INSERT:
      return "ввода";
    case ROW_MODIFY:
      return "редактирования";
    case ROW_DELETE:
      return "удаления";
    default:
      return "операции";
  }
}

void DefaultResponsiblePerson(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetResponsiblePerson*>(event.Data);
  TField* field = data->DataSet->FindField(kResponsibleField);
  data->Found = field != nullptr;
  if (field != nullptr) data->Value = field->Value();
}

void AppendStandardCheckers(void*, TComEvent& event) {
  auto& checkers = static_cast<TEvent_CollectRowCommandCheckers*>(event.Data)->Checkers;
  checkers.push_back(MakeOwned<TRowCommandDBSchemaAccessChecker>());
  checkers.push_back(MakeOwned<TRowCommandProtectLevelAccessChecker>());
  checkers.push_back(MakeOwned<TRowCommandUserRightAccessChecker>());
}

}  // namespace

const char* RowCommandRightKind(TRowCommand Command) {
  switch (Command) {
    case ROW_DOUBLE:
    case ROW_INSERT:
      return kRightKindInput;
    case ROW_MODIFY:
      return kRightKindChange;
    case ROW_DELETE:
      return kRightKindDelete;
    case ROW_VIEW:
      return kRightKindView;
  }
  return nullptr;
}

bool TRowCommandDBSchemaAccessChecker::CheckAccess(TDataSet* DataSet, TRowCommand Command,
                                                   bool Silent) {
  TEvent_CheckSchemaRowCommand data;
  data.DataSet = DataSet;
  data.RowCommand = Command;
  data.Silent = Silent ? 1 : 0;
  SendEventEx(GetAppEventList(), kEvCheckSchemaRowCommand, &data,
              ProcToEventHandler(&DefaultSchemaCheck));
  return data.Result;
}

std::string TRowCommandDBSchemaAccessChecker::GetMessage(TRowCommand) { return {}; }

bool TRowCommandProtectLevelAccessChecker::CheckAccess(TDataSet* DataSet, TRowCommand Command,
                                                       bool Silent) {
  ComPtr<ITableSpec> spec;
  if (Command == ROW_VIEW || !TableSpecOf(DataSet, spec)) return true;
  switch (spec->GetAccessLevel()) {
    case 1:
      return false;
    case 2: {
      if (Silent || InputPassWordProc == nullptr) return false;
      const std::string table = spec->GetName();
      std::string password;
      PasswordForOperation(table, password);
      return InputPassWordProc(password, "Введите пароль",
                               Format("Для %s необходимо ввести пароль.", OperationWord(Command)),
                               "Пароль для таблицы " + table);
    }
    default:
      return true;
  }
}

std::string TRowCommandProtectLevelAccessChecker::GetMessage(TRowCommand) {
  return _SDataChangeForbidden;
}

bool TRowCommandUserRightAccessChecker::CheckAccess(TDataSet* DataSet, TRowCommand Command, bool) {
  ComPtr<IDataSetWithConnection> intf;
  TAuthorization* authorization = nullptr;
  const char* kind = RowCommandRightKind(Command);
  if (kind == nullptr || !TryGetIDataSetWithConnection(DataSet, intf) ||
      !TryGetAuthorization(intf->GetDBConnection(), authorization))
    return true;
  const std::string table = intf->GetTableName();
  if (table.empty()) return true;
  TTableRight* right = nullptr;
  if (!TTableRight::GetRight(authorization, table, kind, right)) return false;
  if (right == nullptr || (Command != ROW_MODIFY && Command != ROW_DELETE)) return true;
  bool access = true;
  for (const TAttributeRecord& attribute : right->Attributes) {
    if (!SameText(attribute.Id, kResponsibleOnlyAttr) || !DataSet->Active() || DataSet->IsEmpty())
      continue;
    TEvent_GetResponsiblePerson data;
    data.DataSet = DataSet;
    SendEventEx(this, kEvGetResponsiblePerson, &data,
                ProcToEventHandler(&DefaultResponsiblePerson));
    if (data.Found) access = data.Value == Variant(UserPrivateCode);
  }
  return access;
}

std::string TRowCommandUserRightAccessChecker::GetMessage(TRowCommand Command) {
  return Command == ROW_VIEW ? _SNoRightToViewRecord : _stNotEnoughRights;
}

void InstallStandardRowCommandCheckers(bool Install) {
  SetupAppEventHandler(kEvCollectRowCommandCheckers, ProcToEventHandler(&AppendStandardCheckers),
                       Install);
}
