#include "dbui/auth/old_auth_password.h"

#include "dbui/auth/auth_kestar.h"
#include "dbui/datasets/mdb_table.h"
#include "dblayer/records/table_utils.h"
#include "platform/classes/dataset.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/shell/auth_utils.h"

bool UserByPassword(TCustomConnection* Connection, const std::string& SysPassword,
                    const std::string& PrivPassword, int32_t& PhysNumber, TDataSet*& User) {
  User = nullptr;
  PhysNumber = 0;
  const std::string limits = GetSelectStr("СистПароль", slEqual, SysPassword) +
                             GetSelectStr("ЛичнПароль", slEqual, PrivPassword) +
                             GetDepartUsersSelectStr(Connection);
  Owned<TDataSet> users(SelectByReqStr(Connection, "USERS", limits));
  users->First();
  if (users->Eof()) return false;
  users->Next();
  if (!users->Eof()) throw ELog(EError(_SManyUsersOfPassword), 1);
  users->First();
  if (auto* table = As<TMeridDB_Table>(users.get()))
    PhysNumber = posLogToPhys(table->Selection(), table->RecNo());
  User = users.release();
  return true;
}

TDataSet* UserByPassword(TCustomConnection* Connection, const std::string& SysPassword,
                         const std::string& PrivPassword) {
  int32_t phys = 0;
  TDataSet* user = nullptr;
  if (!UserByPassword(Connection, SysPassword, PrivPassword, phys, user))
    throw EAuthUserNotFound(_SAccessViolation);
  return user;
}
