#include "dbui/auth/department_users.h"

#include "dblayer/records/int_record.h"
#include "dblayer/records/usr_util.h"
#include "dblayer/startup/subd.h"
#include "descriptions/schema/schema_def.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/deskmenu/desk_menu.h"
#include "dbui/deskmenu/old_auth_desk_menu.h"
#include "descriptions/common_db_utils.h"

std::string FieldBytes(tIARecord* Record, int16_t Field) {
  return std::string(Record->GetFieldAddr(Field), Record->FieldLen(Field));
}

Owned<tTabSelect> DepartmentUsers(TMeridDB_Connection* Connection, TDepartmentUsers& Answer) {
  Owned<tTabSelect> users = OpenTableSelection(Connection, kUsersTable);
  if (users == nullptr) {
    Answer = TDepartmentUsers::kNoUsersTable;
    return nullptr;
  }
  Answer = TDepartmentUsers::kFound;
  if (!NeedUsersTechnology(Connection->DBMS())) return users;
  std::string dirTable, dirKey;
  if (!GetNetAddrDir(Connection->DBMS()->Schema(), dirTable, dirKey)) {
    Answer = TDepartmentUsers::kNoDirectory;
    return nullptr;
  }
  tIARecord* record = users->Record();
  const int16_t dirField = record->FieldFromNameE(dirKey);
  std::string department(record->FieldLen(dirField), '\0');
  DepartCodeinProject(Connection->DBMS(), department.data());
  return SelectionWithFieldBytes(users.get(), dirField, department);
}
