// What the authorization reads of the users and rights tables by itself:
// duplicate logins, the contents of a role, and whether a schema carries
// the rights model.
#include <string>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/usr_util.h"
#include "descriptions/common_db_utils.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/schema_intf.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/number_text.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/shell/admin_rights_tables.h"
#include "uiframework/shell/authorization.h"
#include "uiframework/shell/get_user_data.h"

namespace {

// The schema counts as carrying the rights model only when each of these names is found in it, so
// a name added here also has to exist in the databases already in use.
constexpr const char* kRightsModelTables[] = {
    "RTALGS",   "RTATOBSB", "RTATTR",   "RTELRIGT", "RTOBJ",    "RTOBJALG",
    "RTOBJDSK", "RTOBJSBJ", "RTOBJTAB", "RTOBJTYP", "RTROLDEV", "RTROLES",
    "RTROLETP", "RTROLUSE", "RTRTOBJ",  "RTSUBJ",   "RTSUBROL"};
// Input, change and deletion.
constexpr uint8_t kChangeFlags = 7;

// Asks only whether the query brought back a row; Owned frees the dataset on return.
bool HasRecordOf(TCustomConnection* Connection, const char* Table, const char* Field,
                 int32_t Value) {
  Owned<TDataSet> found(SelectByFieldValue(Connection, Table, Field, tReqValue::Int(Value)));
  return IsDataExists(found.get());
}

}  // namespace

// Walks the records with the same trimmed login, drops those that cannot conflict and raises on
// the first one left. If records 5 and 9 share a login, editing 5 skips its own row and raises on
// 9.
void TAuthorization::CheckUserDuplicate(TDataSet* User) {
  ComPtr<IMeridConnection> intf = GetIConnection(connection_);
  TObject* schema = intf->GetDBSchemaSpecObject();
  std::string message = "Запись о пользователе с указанным логином уже существует.";
  std::string dirTable, dirField;
  const bool byAddress = NeedUsersTechnology(schema);
  if (byAddress) {
    // The field's name comes from the schema and is read from both records in the loop below, so
    // the check cannot go on without it.
    if (!GetNetAddrDir(schema, dirTable, dirField)) throw ELog(EError(_stCantFindNetAddr), 1);
    message =
        "Запись о пользователе с указанными логином уже существует для сетевой привязки "
        "программы.";
  }
  // A record being inserted is not stored yet, so a row found is another record and its code is
  // not compared.
  const bool inserting = User->State() == dsInsert;
  Owned<TDataSet> same(
      SelectUsersByLogin(connection_, TrimmedText(User->FieldByName("Логин")->AsString())));
  for (same->First(); !same->Eof(); same->Next()) {
    if (byAddress &&
        same->FieldByName(dirField)->AsString() != User->FieldByName(dirField)->AsString())
      continue;
    if (!inserting && same->FieldByName("ЛичныйКод")->AsLargeInt() ==
                          User->FieldByName("ЛичныйКод")->AsLargeInt())
      continue;
    throw EError(message);
  }
}

TRoleContents TAuthorization::GetRoleContents(int32_t Role) {
  return RoleContentsInTables(connection_, Role);
}

TRoleContents RoleContentsInTables(TCustomConnection* Connection, int32_t Role) {
  ComPtr<IMeridConnection> intf;
  if (!TryGetIConnection(Connection, intf)) return RoleContents_None;
  // The order decides for a role with rows in both tables: it answers RoleContents_ElemRights, and
  // "RTSUBROL" is queried only when "RTELRIGT" has no row.
  if (HasRecordOf(Connection, "RTELRIGT", "Код роли", Role)) return RoleContents_ElemRights;
  if (HasRecordOf(Connection, "RTSUBROL", "Роль", Role)) return RoleContents_Subroles;
  return RoleContents_None;
}

bool IsAuthorizationSupported(IDBSchemaSpec* Schema) {
  ComPtr<ITableSpec> table;
  for (const char* name : kRightsModelTables)
    if (!Schema->TryGetTableSpecByName(name, table)) return false;
  return true;
}

void AllowChangeAuthorizationTables(TSchemaDef* Schema) {
  std::string names = kEditedRightsTables;
  // Splits a list separated by semicolons. "A;B" gives the ranges 0 to 1 and 2 to 3, then ends at
  // 4; the last name is closed by the end of the text.
  for (size_t from = 0; from <= names.size();) {
    size_t to = names.find(';', from);
    if (to == std::string::npos) to = names.size();
    // The flags are OR-ed in, so the table's other sub-flag bits stay as they were.
    if (TSubSchema* table = Schema->FindSubSchemaAddr(names.substr(from, to - from)))
      table->PutSubFlag(table->GetSubFlag() | kChangeFlags);
    from = to + 1;
  }
}
