/*
 * Logs users in and out against the USERS table and keeps the login name, connection user name,
 * write guard, rights and session record in step. LogIn runs its refusals first and changes the
 * login state only once the password and the veto have passed; a failure after that clears the
 * rights and the state again. SetLoginState is the common point for both directions, so the guard
 * follows login_. The password methods work on a USERS record directly and leave the login state
 * alone.
 */
#include "dbui/auth/auth_kestar.h"

#include "dblayer/startup/subd.h"
#include "dbui/auth/fill_rights.h"
#include "dbui/auth/login_failures.h"
#include "dbui/auth/password.h"
#include "dbui/auth/sessions.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/periodic/time_zone_check.h"
#include "descriptions/db_const.h"
#include "descriptions/password_hash.h"
#include "descriptions/schema/ks_descr.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/number_text.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/shell/auth_utils.h"
#include "uiframework/shell/get_user_data.h"

namespace {

constexpr char kUsers[] = "USERS";
constexpr char kHashField[] = "ХешПароль";
constexpr char kLoginField[] = "Логин";

std::string StoredHash(TDataSet* User) {
  return TrimmedText(User->FieldByName(kHashField)->AsString());
}

// The users of the login within the department's users, when something
// narrows them ("5307NOTJU"); the login is a value of the request, never
// its text.
TDataSet* UsersOfLogin(TCustomConnection* Connection, const std::string& Login) {
  const std::string department = GetDepartUsersSelectStr(Connection);
  if (department.empty()) return SelectUsersByLogin(Connection, Login);
  return SelectByReqStr(Connection, kUsers, GetSelectStr(kLoginField, slEqual, Login) + department);
}

// The one user of the login, the dataset positioned on it.
TDataSet* FindUser(TCustomConnection* Connection, const std::string& Login) {
  Owned<TDataSet> users(UsersOfLogin(Connection, Login));
  users->First();
  if (users->Eof()) throw EAuthUserNotFound(_SAccessViolation);
  // Stepping past the first record tells one match from several without counting them. The dataset
  // must then go back to the start, since it stands at its end. Owned frees it on either
  // exception; on success it passes to the caller.
  users->Next();
  if (!users->Eof()) throw EAuthTooManyUsers(_SAuthTooManyUsers);
  users->First();
  return users.release();
}

}  // namespace

TKestarAuthorization::TKestarAuthorization(TCustomConnection* Connection)
    : TAuthorization(Connection) {
  RegisterTriggers(true);
}

TKestarAuthorization::~TKestarAuthorization() {
  // The triggers and the guard belong to this object, so both come off here, even if it is
  // destroyed while someone is logged in.
  RegisterTriggers(false);
  SetWriteGuard(false);
}

TMeridDB_Connection* TKestarAuthorization::GetConnection() const {
  auto* connection = As<TMeridDB_Connection>(Connection());
  if (connection == nullptr) throw EInvalidCast();
  return connection;
}

bool TKestarAuthorization::AskUserPassword(std::string& Login, std::string& Password) {
  // Cleared before the station check, so the caller holds no old values when that check raises.
  Login.clear();
  Password.clear();
  if (CurrStationCode == 0) throw EError(Format(_SBadStationName, DBStationName.c_str()));
  return TAuthorization::AskUserPassword(Login, Password);
}

void TKestarAuthorization::LogIn(const std::string& Login, const std::string& Password) {
  TMeridDB_Connection* connection = GetConnection();
  CheckUserLockHeader(connection);
  Owned<TDataSet> user(FindUser(connection, Login));
  const int64_t privateCode = user->FieldByName("ЛичныйКод")->AsLargeInt();
  // This comes before the comparison, so a refusal here holds even for the right password. The
  // failure count is kept by private code, which is why the record is looked up first.
  CheckLoginAttemptAllowed(connection, privateCode, Login);
  const std::string stored = StoredHash(user.get());
  if (!ComparePassword(Password, stored)) {
    NoteLoginFailure(connection, privateCode, Login);
    throw EAuthUserNotFound(_SAccessViolation);
  }
  // A veto raised here leaves the failure count and the stored hash as they were, since both are
  // touched only afterwards.
  CheckUserLogIn(user.get());
  // Neither a count that cannot be cleared nor an earlier hash form that
  // cannot be replaced keeps the user out.
  LogFailureOf("Не удалось сбросить счётчик неверных паролей",
               [&] { ClearLoginFailures(connection, privateCode); });
  ReplaceEarlierPasswordHash(user.get(), stored, Password);
  try {
    // This also turns the write guard on when the login is not blank, so the steps after it
    // already run under the guard.
    SetLoginState(true, user.get());
    FillRights(user.get());
    AddSeansRecord(connection);
    SetAccessCategory(connection);
  } catch (...) {
    // Rights half filled go with the state; a session already written stays
    // open until the next log-out closes it.
    ClearRights();
    SetLoginState(false, nullptr);
    throw;
  }
  // The user's dataset is released before the notification runs. The notification is outside the
  // try block, so an exception from it does not undo the login.
  user.reset();
  LogInNotify();
}

void TKestarAuthorization::LogOut() {
  // The session is ended while the user is still logged in; if this raises, the login state stays
  // as it was.
  WriteEndSeansRecord(GetConnection());
  SetLoginState(false, nullptr);
  TAuthorization::LogOut();
}

void TKestarAuthorization::SetLoginState(bool LoggedIn, TDataSet* User) {
  TAuthorization::SetLoginState(LoggedIn, User);
  // Logging out, or a null User, gives an empty login_, which also switches the guard off below.
  // CurrWorker is read after the base's call, so the connection gets the value that call leaves.
  login_ = LoggedIn && User != nullptr ? TrimmedText(User->FieldByName(kLoginField)->AsString())
                                       : std::string();
  GetConnection()->SetUserName(CurrWorker);
  SetWriteGuard(!login_.empty());
}

void TKestarAuthorization::FillRights(TDataSet* User) {
  if (User == nullptr) throw EAuthorization("FillRights: пользователь не задан.");
  TField* role = User->FieldByName("Код роли");
  // A user without a role is passed on as role 0.
  FillRightsCache(this, GetConnection()->DBMS(), role->IsNull() ? 0 : role->AsInteger());
}

void TKestarAuthorization::ChangeUserPassword(const std::string& OldPassword,
                                              const std::string& NewPassword) {
  TCustomConnection* connection = Connection();
  Owned<TDataSet> user(
      SelectByFieldValue(connection, kUsers, "ЛичныйКод", tReqValue::Int64(UserPrivateCode)));
  user->First();
  if (user->Eof()) throw ELog(EError("Не удалось найти запись текущего пользователя."), 1);
  if (!ComparePassword(OldPassword, StoredHash(user.get()))) throw EError(_SAccessViolation);
  // USERS is a guarded table, so the post needs this object alive until the method ends. It is
  // created only after the old password has matched.
  TAuthorizationTablesWrite loginRoad;
  user->Edit();
  user->FieldByName(kHashField)->SetAsString(GetPasswordHash(NewPassword));
  user->Post();
}

void TKestarAuthorization::SetUserPassword(TDataSet* User, const std::string& Password) {
  // Decided before the change, from the level and record as they stand on entry. If the change
  // raises, the failure count is not cleared.
  const bool byAdministrator =
      UserAccessLevel == kAllRightsLevel && User != nullptr && !User->IsEmpty();
  SetUserPasswordByAdministrator(User, Password);
  // The administrator's new password lifts a lock-out by wrong passwords.
  if (byAdministrator)
    ClearLoginFailures(Connection(), User->FieldByName("ЛичныйКод")->AsLargeInt());
}
