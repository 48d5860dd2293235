/*
 * Keeps the logged-in user's record and mirrors each change of the login state to the connection.
 */
#include "app/program_authorization.h"

#include "core/bus/bus.h"
#include "dbui/datasets/mdb_connection.h"
#include "descriptions/db_const.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/number_text.h"
#include "uiframework/shell/get_user_data.h"

TProgramAuthorization::~TProgramAuthorization() = default;

void TProgramAuthorization::LogIn(const std::string& Login, const std::string& Password) {
  Owned<TDataSet> user(GetUserData(Connection(), Login, Password));
  // A failed check or state change resets the state and passes the exception on; the local owner
  // then frees the record.
  try {
    CheckUserLogIn(user.get());
    SetLoginState(true, user.get());
  } catch (...) {
    SetLoginState(false, nullptr);
    throw;
  }
  // The record is stored before the notification, so listeners can already call GetUserLogin.
  user_ = std::move(user);
  LogInNotify();
}

void TProgramAuthorization::LogOut() {
  SetLoginState(false, nullptr);
  // The record goes before the base's LogOut runs, so GetUserLogin is already empty during it.
  user_.reset();
  TAuthorization::LogOut();
}

void TProgramAuthorization::SetLoginState(bool LoggedIn, TDataSet* User) {
  TAuthorization::SetLoginState(LoggedIn, User);
  // The base runs first, so the CurrWorker handed over is its value after the change.
  if (auto* connection = As<TMeridDB_Connection>(Connection())) connection->SetUserName(CurrWorker);
}

std::string TProgramAuthorization::GetUserLogin() {
  return user_ != nullptr ? TrimmedText(user_->FieldByName("Логин")->AsString()) : std::string();
}

namespace {

void CreateProgramAuthorization(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_CreateAuthorization*>(event.Data);
  data->Result = new TProgramAuthorization(data->Connection);
  event.Handled = true;
}

}  // namespace

void InstallProgramAuthorization(bool Install) {
  SetupAppEventHandler(kEvCreateAuthorization, ProcToEventHandler(&CreateProgramAuthorization),
                       Install);
}
