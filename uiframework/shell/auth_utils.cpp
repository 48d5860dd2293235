/*
 * Compares typed logins and passwords with the enciphered connection attributes, works out a
 * level's access category from the S_ACCESS catalogue, asks the application list for the
 * department's limit text and stores a new password hash for a user. The routines keep no state of
 * their own: they work on the connection, the logged-in user's level and the dataset passed in.
 */
#include "uiframework/shell/auth_utils.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/db_const.h"
#include "descriptions/password_hash.h"
#include "descriptions/schema/schema_intf.h"
#include "lib/crypto/cryptograph.h"
#include "platform/classes/custom_connection.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/number_text.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/shell/authorization.h"

namespace {

bool AttrHolds(TCustomConnection* Connection, const char* Name, const std::string& Text) {
  Variant stored = Connection->get_Attr(Name);
  // Both sides are compared enciphered, so the stored text is not deciphered; a null attribute
  // fails before VarToStr can turn it into text.
  return !stored.IsNull() && VarToStr(stored) == StdEncryptString(Text);
}

}  // namespace

std::string GetDepartUsersSelectStr(TCustomConnection* Connection) {
  TEvent_GetDepartUsersSelectStr data{Connection, std::string()};
  SendEvent(GetAppEventList(), kEvGetDepartUsersSelectStr, &data);
  return data.SelectStr;
}

int32_t GetUserAccessCategory(TCustomConnection* Connection, int32_t Level) {
  constexpr int32_t kAllCategories = 255;
  if (Level <= 0) return kAllCategories;
  ComPtr<ITableSpec> table;
  ComPtr<IFieldSpec> field;
  if (!GetIConnection(Connection)->GetDBSchemaSpec()->TryGetTableSpecByName("S_ACCESS", table) ||
      !table->TryGetFieldSpecByName("КатгДоступ", field))
    return kAllCategories;
  // The catalogue is a handful of records: the highest category among the
  // levels at least as strict as the user's.
  Owned<TDataSet> access(OpenTable(Connection, "S_ACCESS"));
  // With Level 3 and records of level 2 category 9, level 3 category 4 and level 5 category 6, the
  // first is skipped and the result is 6.
  int32_t category = 0;
  for (access->First(); !access->Eof(); access->Next()) {
    if (access->FieldByName("Уровень")->AsInteger() >= Level)
      category = std::max(category, access->FieldByName("КатгДоступ")->AsInteger());
  }
  return category;
}

bool IsCurrentUserLogin(TCustomConnection* Connection, const std::string& Login) {
  return AttrHolds(Connection, kLoginAttr, Login);
}

bool IsCurrentUserPassword(TCustomConnection* Connection, const std::string& Password) {
  return AttrHolds(Connection, kPasswordAttr, Password);
}

void SetUserPasswordByAdministrator(TDataSet* User, const std::string& Password) {
  if (UserAccessLevel != kAllRightsLevel || User == nullptr || User->IsEmpty()) return;
  // Tested before Edit, so a missing login does not put the record into edit state.
  if (TrimmedText(User->FieldByName("Логин")->AsString()).empty())
    throw ELog(EError("Не указан логин."), 1);
  User->Edit();
  TField* hash = User->FieldByName("ХешПароль");
  // The old hash must be read before SetAsString overwrites it.
  const std::string old = hash->AsString();
  hash->SetAsString(GetPasswordHash(Password));
  try {
    User->Post();
  } catch (...) {
    hash->SetAsString(old);
    throw;
  }
}
