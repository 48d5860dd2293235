#include "uiframework/shell/get_user_data.h"

#include "descriptions/password_hash.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/number_text.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/shell/authorization.h"

TDataSet* SelectUsersByLogin(TCustomConnection* Connection, const std::string& Login) {
  return SelectByFieldValue(Connection, "USERS", "Логин", tReqValue::Str(Login));
}

TDataSet* GetUserData(TCustomConnection* Connection, const std::string& Login,
                      const std::string& Password) {
  Owned<TDataSet> users(SelectUsersByLogin(Connection, Login));
  users->First();
  if (users->Eof()) throw EAuthError(_stLoginDenied);
  users->Next();
  if (!users->Eof()) throw ELog(EAuthError(_stManyUsersOfLogin), 1);
  users->First();
  if (!ComparePassword(Password, TrimmedText(users->FieldByName("ХешПароль")->AsString())))
    throw EAuthError(_stLoginDenied);
  return users.release();
}
