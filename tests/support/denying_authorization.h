// An authorization that refuses the table rights of the kinds in `denied`
// and grants every other, a select connection that hands it out, and the
// guard of the process's user level that an authorization changes.
#pragma once

#include <set>
#include <string>

#include "descriptions/db_const.h"
#include "tests/support/db_table_dataset.h"
#include "uiframework/shell/authorization.h"

class TDenyingAuthorization : public TAuthorization {
  KALO_CLASS(TDenyingAuthorization, TAuthorization)
 public:
  std::set<std::string> denied;
  bool GetTableRight(const std::string&, const std::string& RightKind,
                     TTableRight*& Right) override {
    Right = nullptr;
    return denied.count(RightKind) == 0;
  }
};

class TAuthSelectConnection : public TDBSelectConnection {
  KALO_CLASS(TAuthSelectConnection, TDBSelectConnection)
 public:
  using TDBSelectConnection::TDBSelectConnection;
  TAuthorization* authorization = nullptr;
  TAuthorization* GetAuthorization() override { return authorization; }
};

// An authorization starts logged out, which sets the process's user level
// to none for the rest of the run. Declared before the authorization, the
// guard gives the level in force before back when the test ends.
class UserLevelGuard {
 public:
  UserLevelGuard() = default;
  ~UserLevelGuard() { UserAccessLevel = saved_; }
  UserLevelGuard(const UserLevelGuard&) = delete;
  UserLevelGuard& operator=(const UserLevelGuard&) = delete;

 private:
  int32_t saved_ = UserAccessLevel;
};
