// The framework's own authorization for databases that keep their users in
// "USERS" and the table rights of users and departments in "TAB_RTS",
// without the role tables. Rights are answered from the database as they
// are asked: every algorithm and desk-menu item is allowed, viewing a table
// follows the table's access level, and input, change and deletion follow
// the "TAB_RTS" entry of the most specific of the user and the departments
// above the user in the users hierarchy ("КодПольз.").
//
// The owner positions a dataset of "USERS" on the user (for example the
// result of GetUserData, which checks the password) and hands it over with
// SetUser before LogIn; it stays open while the user is logged in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uiframework/shell/authorization.h"

class TCommonAuthorization : public TAuthorization {
  KALO_CLASS(TCommonAuthorization, TAuthorization)
 public:
  explicit TCommonAuthorization(TCustomConnection* Connection = nullptr);

  // The user record (not owned).
  void SetUser(TDataSet* User) { user_ = User; }
  TDataSet* User() const { return user_; }

  bool AllRightsAreInCache() override { return false; }
  bool GetAlgorithmRightFromDB(const std::string& Code, TAlgorithmRight*& Right) override;
  bool GetTableRightFromDB(const std::string& TableName, const std::string& RightKind,
                           TTableRight*& Right) override;
  bool GetDeskMenuItemRightFromDB(const std::string& Code, TDeskMenuItemRight*& Right) override;
  // Besides the base's state: UserCode ("КодПольз."), the user's own level
  // (OldUserAccessLevel), the session's level (the greater of it and the
  // workstation's PCAccessLevel: a station can only narrow the rights) and
  // AccessCategory, mirrored into the configuration fields "УрПользов",
  // "УрСеанса" and "КатгДоступ". Either way the cached rights go, and
  // logging out also forgets the group codes, so that the next user gets
  // only their own departments' rights.
  void SetLoginState(bool LoggedIn, TDataSet* User) override;
  // A blocked user raises EError; otherwise CheckUserLogIn, the login
  // state and the enciphered login and password on the connection, then
  // LogInNotify. Any failure leaves the user logged out. The password
  // itself was checked by whoever found the user record.
  void LogIn(const std::string& Login, const std::string& Password) override;
  // Deletes the two connection attributes, logs out the state, then the
  // base's LogOut.
  void LogOut() override;
  // Checks Current against the stored hash of the user's record in
  // "USERS", then stores the hash of New.
  void ChangeUserPassword(const std::string& Current, const std::string& New) override;
  // Only for a user of level 0 and a non-empty User: stores the hash of
  // Password; when the post fails, the old hash is put back and the error
  // passes on.
  void SetUserPassword(TDataSet* User, const std::string& Password) override;
  bool IsSubRole(int32_t, int32_t) override { return false; }
  TRolesRelation GetRolesRelation(int32_t, int32_t) override { return RolesRelation_Unrelated; }
  TDataSet* GetRoleElemRights(int32_t) override { return nullptr; }
  void ChangeSubrolePriority(int32_t, int32_t, bool& Changed, bool) override { Changed = false; }
  std::string GetUserLogin() override;

 private:
  struct GroupCode {
    int64_t PrivateCode;
    std::string UserCode;  // the raw bytes of "КодПольз."
  };
  void FillGroupCodes();
  // Whether the most specific group's "TAB_RTS" entry for the table
  // allows the right kind; false without an entry.
  bool GroupRight(const std::string& TableName, const char* Field);

  TDataSet* user_ = nullptr;
  std::vector<GroupCode> groupCodes_;
};
