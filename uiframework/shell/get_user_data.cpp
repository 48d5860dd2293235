#include "uiframework/shell/get_user_data.h"

#include "descriptions/password_hash.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/number_text.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/shell/authorization.h"

namespace {
constexpr char kHashFieldName[] = "ХешПароль";
}  // namespace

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
  const int64_t privateCode = users->FieldByName("ЛичныйКод")->AsLargeInt();
  const TLoginAttemptGuard& guard = LoginAttemptGuard();
  if (guard.CheckAllowed) guard.CheckAllowed(Connection, privateCode, Login);
  const std::string stored = TrimmedText(users->FieldByName(kHashFieldName)->AsString());
  if (!ComparePassword(Password, stored)) {
    if (guard.NoteFailure) guard.NoteFailure(Connection, privateCode, Login);
    throw EAuthError(_stLoginDenied);
  }
  if (guard.Clear)
    LogFailureOf("Не удалось сбросить счётчик неверных паролей",
                 [&] { guard.Clear(Connection, privateCode); });
  ReplaceEarlierPasswordHash(users.get(), stored, Password);
  return users.release();
}

TLoginAttemptGuard& LoginAttemptGuard() {
  static TLoginAttemptGuard guard;
  return guard;
}

void ReplaceEarlierPasswordHash(TDataSet* User, const std::string& Stored,
                                const std::string& Password) {
  if (IsCurrentPasswordHash(Stored)) return;
  LogFailureOf("Не удалось обновить хэш пароля", [&] {
    TAuthorizationTablesWrite loginRoad;
    User->Edit();
    try {
      User->FieldByName(kHashFieldName)->SetAsString(GetPasswordHash(Password));
      User->Post();
    } catch (...) {
      User->Cancel();
      throw;
    }
  });
}
