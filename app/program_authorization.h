// The program's authorization of its database: a user logs in with the
// login and password of a "USERS" record (the password checked against the
// record's hash); the record stays open while the user is logged in. Rights
// come from the user's access level alone: level 0 holds every right, any
// other level none that is not granted elsewhere.
#pragma once

#include "platform/rtl/object.h"
#include "uiframework/shell/authorization.h"

class TProgramAuthorization : public TAuthorization {
  KALO_CLASS(TProgramAuthorization, TAuthorization)
 public:
  explicit TProgramAuthorization(TCustomConnection* Connection = nullptr)
      : TAuthorization(Connection) {}
  ~TProgramAuthorization() override;

  // GetUserData, CheckUserLogIn, SetLoginState, then LogInNotify; a failure
  // before the notification leaves the user logged out.
  void LogIn(const std::string& Login, const std::string& Password) override;
  void LogOut() override;
  // Also names the connection's user (the greeting shows it).
  void SetLoginState(bool LoggedIn, TDataSet* User) override;
  // The trimmed "Логин" of the user logged in; empty when nobody is.
  std::string GetUserLogin() override;

 private:
  Owned<TDataSet> user_;
};

// Answers the application's request for the authorization of a connection
// with a TProgramAuthorization (Install false takes the answer away).
void InstallProgramAuthorization(bool Install);
