#include "dbui/auth/auth_kestar_handlers.h"

#include "core/bus/bus.h"
#include "core/sys/resources.h"
#include "dblayer/records/usr_util.h"
#include "dblayer/startup/subd.h"
#include "dbui/auth/auth_kestar.h"
#include "dbui/auth/auth_kestar_old.h"
#include "dbui/datasets/mdb_connection.h"
#include "descriptions/common_db_utils.h"
#include "descriptions/db_const.h"
#include "descriptions/hier_codes.h"
#include "descriptions/keys_with_id.h"
#include "descriptions/schema/ks_descr.h"
#include "descriptions/schema/schema_def.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/shell/auth_utils.h"

namespace {

void hnd_CreateAuthorization(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_CreateAuthorization*>(event.Data);
  auto* connection = As<TMeridDB_Connection>(data->Connection);
  if (connection == nullptr || connection->DBMS() == nullptr) return;
  if (OldAuthorization(kMainModule)) {
    data->Result = new TOldKestarAuthorization(connection);
    event.Handled = true;
    return;
  }
  if (!IsAuthorizationSupported(connection->GetDBSchemaSpec().get())) return;
  data->Result = new TKestarAuthorization(connection);
  event.Handled = true;
}

void hnd_IsSecretField(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_SchemaDef_IsSecretField*>(event.Data);
  // The older scheme's two passwords are stored as typed (older databases
  // and their tools read them so): nobody but the login may see them.
  data->Answer = SameText(data->TableName, "USERS") &&
                 (data->FieldName == "ХешПароль" || data->FieldName == "СистПароль" ||
                  data->FieldName == "ЛичнПароль");
}

void hnd_PrepareSchemaSpec(void*, TComEvent& event) {
  PassEvent(event);
  auto* data = static_cast<TEvent_MeridConnection_Prepare*>(event.Data);
  auto* connection = As<TMeridDB_Connection>(data->Connection);
  if (connection == nullptr || connection->DBMS() == nullptr) return;
  DeclareSecretUserFields(connection->DBMS()->Schema());
}

void hnd_DepartUsers(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetDepartUsersSelectStr*>(event.Data);
  auto* connection = As<TMeridDB_Connection>(data->Connection);
  if (connection == nullptr || connection->DBMS() == nullptr ||
      !NeedUsersTechnology(connection->DBMS()))
    return;
  std::string table, field;
  if (!GetNetAddrDir(connection->DBMS()->Schema(), table, field))
    throw ESException(_SNoNetAddrTable);
  std::string department;
  GetDepartCodeInProject(connection->DBMS(), department);
  tCodeValue code;
  code.SetAsRawString(department);
  uint32_t low = 0, high = 0;
  TKeyWithID_Long::AssignRange(TKeyWithID_Long::kMainKeyShift, low, high);
  data->SelectStr +=
      GetSelectStr(field, slEqual, code) +
      GetSelectStr("ЛичныйКод", slBetween, static_cast<int32_t>(low), static_cast<int32_t>(high));
}

void hnd_AllowChangeAuthorizationTables(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_MeridConnection_Prepare*>(event.Data);
  auto* connection = As<TMeridDB_Connection>(data->Connection);
  if (connection == nullptr || !connection->MainDatabase() || connection->DBMS() == nullptr) return;
  AllowChangeAuthorizationTables(connection->DBMS()->Schema());
}

}  // namespace

void DeclareSecretUserFields(TSchemaDef* Schema) {
  InstallEventHandler(Schema, kEvIsSecretField, ProcToEventHandler(&hnd_IsSecretField));
}

void InstallAuthorizationKestarHhandlers(bool Install) {
  SetupAppEventHandler(kEvCreateAuthorization, ProcToEventHandler(&hnd_CreateAuthorization),
                       Install);
  SetupAppEventHandler(kEvPrepareSchemaSpec, ProcToEventHandler(&hnd_PrepareSchemaSpec), Install);
  SetupAppEventHandler(kEvGetDepartUsersSelectStr, ProcToEventHandler(&hnd_DepartUsers), Install);
}

void InstallAllowChangeAuthorizationTables(bool Install) {
  SetupAppEventHandler(kEvPrepareSchemaSpec,
                       ProcToEventHandler(&hnd_AllowChangeAuthorizationTables), Install);
}
