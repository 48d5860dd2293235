// The authorization of an engine connection in the older rights scheme,
// where the database has no role tables: users log in with a system and a
// personal password (old_auth_password.h), and the rights follow from the
// access levels and the table RIGHTS:
//   - at session level 0 everything is granted (the base's AllRights);
//   - otherwise every algorithm, every table right except viewing USERS,
//     and the desk-menu items of the set built at login.
// The set holds the items the session's level reaches, narrowed (above
// level 1, when RIGHTS has "КодМеню") to those RIGHTS grants the user or the
// user's owners, each with all its ancestors, so that a granted item is
// reachable through its menu.
#pragma once

#include <set>
#include <string>

#include "uiframework/shell/authorization.h"

class TMeridDB_Connection;

class TOldKestarAuthorization : public TAuthorization {
  KALO_CLASS(TOldKestarAuthorization, TAuthorization)
 public:
  explicit TOldKestarAuthorization(TCustomConnection* Connection);

  // The base's connection; a connection of another class raises
  // EInvalidCast.
  TMeridDB_Connection* get_MeridDB_Connection() const;

  // Rights are asked item by item (and then cached by the base).
  bool AllRightsAreInCache() override { return false; }
  bool GetAlgorithmRightFromDB(const std::string& Code, TAlgorithmRight*& Right) override;
  bool GetTableRightFromDB(const std::string& TableName, const std::string& RightKind,
                           TTableRight*& Right) override;
  bool GetDeskMenuItemRightFromDB(const std::string& Code, TDeskMenuItemRight*& Right) override;

  // Without an identified station (CurrStationCode 0) EError "Имя рабочей
  // станции ... отсутствует в списке рабочих станций."; otherwise the
  // password dialog "Ввод пароля" with "Системный пароль" and "Личный
  // пароль".
  bool AskUserPassword(std::string& SysPassword, std::string& PrivPassword) override;
  // The time-zone check; the user of the pair (a wrong pair and an unknown
  // user are one refusal); the veto of "8BE7ER5FE"; the login state, the
  // session record and the access category, undone when one fails; the
  // logged-in notification; then the set of desk-menu items.
  void LogIn(const std::string& SysPassword, const std::string& PrivPassword) override;
  // Ends the session record, clears the state and the set, then the base's.
  void LogOut() override;
  // The base's state, then the user's own level ("Уровень") and the
  // session's (the greater of it and the station's), mirrored as
  // "УрПользов" and "УрСеанса"; logged out both are 255.
  void SetLoginState(bool LoggedIn, TDataSet* User) override;
  // The current user's record by "ЛичныйКод" (none: logged EError); an old
  // password other than the stored one: EError "Нарушение права доступа!";
  // otherwise the new one is posted.
  void ChangeUserPassword(const std::string& OldPassword, const std::string& NewPassword) override;
  void SetUserPassword(TDataSet*, const std::string&) override {}
  bool IsSubRole(int32_t, int32_t) override { return false; }
  TRolesRelation GetRolesRelation(int32_t, int32_t) override { return RolesRelation_Unrelated; }
  TDataSet* GetRoleElemRights(int32_t) override { return nullptr; }
  void ChangeSubrolePriority(int32_t, int32_t, bool&, bool) override {}

  // The codes of the set (each without its trailing zero bytes).
  const std::set<std::string>& DeskMenuItems() const { return items_; }

 private:
  void BuildDeskMenuItems();

  std::set<std::string> items_;
};
