// The authorization of an engine connection against the database's own users
// and rights tables: the login (user record, password hash, the veto of
// "8BE7ER5FE"), the rights of the user computed once at login from the role
// hierarchy (role_priorities.h), the session record and the access category
// (sessions.h), and the password changes. The role structure's operations
// and the data-change triggers that keep the rights tables consistent while
// administrators edit them are in role_structure.cpp.
//
// Tables and fields (names as the schema has them):
//   USERS     "Логин", "ХешПароль" (secret), "ЛичныйКод", "Уровень",
//             "ИмяПольз.", "Код роли"
//   RTROLES   "Код роли", "ВидПримен" (2: service role), "РазрабРоли"
//             (1 regional administrator, 2 local administrator, 3 developer)
//   RTSUBROL  "Роль", "Подроль", "ВесПодроли" (the larger, the higher)
//   RTELRIGT  "КодЭлПрава", "Код роли", "КодОбъПрав", "КодВидПрав"
//             (1 granted, 2 denied)
//   RTRTOBJ   "КодОбъПрав", "ОбъектДств", "СубъекДств"; RTSUBJ "ВнутрИдент";
//   RTOBJ     "ОбъектДств", "ВидОбДств" (1 algorithm, 2 table, 3 desk item),
//             with the concrete parts RTOBJALG/RTALGS, RTOBJTAB/S_TABLES,
//             RTOBJDSK; RTRTOBAT/RTATTR the attributes of right objects.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "uiframework/shell/authorization.h"

class TMeridDB_Connection;
class tASubd;

// The tables that hold who may do what and who worked when: written through
// any road of the connection only by a user with the table's right (the
// rights administration), or by the login road (TAuthorizationTablesWrite).
inline constexpr const char* kGuardedAuthorizationTables[] = {
    "USERS",    "SEANS",    "DETAILS",  "S_TABLES", "S_ACCESS", "TAB_RTS",  "RTALGS",   "RTATOBSB",
    "RTATTR",   "RTELRIGT", "RTOBJ",    "RTOBJALG", "RTOBJDSK", "RTOBJSBJ", "RTOBJTAB", "RTOBJTYP",
    "RTROLDEV", "RTROLES",  "RTROLETP", "RTROLUSE", "RTRTOBAT", "RTRTOBJ",  "RTSUBJ",   "RTSUBROL"};

inline constexpr char _SAuthTooManyUsers[] =
    "Указаному логину соответствует более одного пользователя.\rОбратитесь к администратору!";
inline constexpr char _SAccessViolation[] = "Нарушение права доступа!";

// No user of that login, or a password that does not match: one text for
// both, so that a guess learns nothing about which logins exist.
class EAuthUserNotFound : public EError {
  KALO_EXCEPTION(EAuthUserNotFound, EError)
 public:
  using EError::EError;
};
class EAuthTooManyUsers : public Exception {
  KALO_EXCEPTION(EAuthTooManyUsers, Exception)
 public:
  using Exception::Exception;
};

class TKestarAuthorization : public TAuthorization {
  KALO_CLASS(TKestarAuthorization, TAuthorization)
 public:
  // Registers the role structure's triggers on the connection (they go
  // with this object).
  explicit TKestarAuthorization(TCustomConnection* Connection);
  ~TKestarAuthorization() override;

  // The base's connection; a connection of another class raises
  // EInvalidCast.
  TMeridDB_Connection* GetConnection() const;

  // Both outputs cleared; without an identified station (CurrStationCode 0)
  // EError "Имя рабочей станции ... отсутствует в списке рабочих
  // станций."; otherwise the base's dialog.
  bool AskUserPassword(std::string& Login, std::string& Password) override;
  // The time-zone check; the one USERS record of the login within the
  // department's users (two: EAuthTooManyUsers before any password is
  // hashed; none, or a password that does not match the trimmed
  // "ХешПароль": EAuthUserNotFound _SAccessViolation); the veto of
  // "8BE7ER5FE"; then the login state, FillRights, the session record and
  // the access category, all undone (the session record excepted) when any
  // of them fails; last the logged-in notification.
  void LogIn(const std::string& Login, const std::string& Password) override;
  // Ends the session record, clears the login state, then the base's.
  void LogOut() override;
  // The base's, then the connection's user name (CurrWorker).
  void SetLoginState(bool LoggedIn, TDataSet* User) override;
  // Computes every right of the user into the caches (role_priorities.h).
  // No user: EAuthorization "FillRights: пользователь не задан.".
  void FillRights(TDataSet* User);
  // The logged-in user's record by "ЛичныйКод" (none: logged EError); the
  // old password checked against its hash (EError _SAccessViolation); the
  // new one's hash posted.
  void ChangeUserPassword(const std::string& OldPassword, const std::string& NewPassword) override;
  // Only for a logged-in user of level 0 and a non-empty User: an empty
  // "Логин" raises logged EError "Не указан логин."; the hash is posted, and
  // a failed post puts the previous hash back and passes on.
  void SetUserPassword(TDataSet* User, const std::string& Password) override;
  // The trimmed "Логин" of the logged-in user; empty when nobody is.
  std::string GetUserLogin() override { return login_; }

  // --- The role structure (role_structure.cpp) ---
  bool IsSubRole(int32_t SubRole, int32_t Role) override;
  TRolesRelation GetRolesRelation(int32_t Role1, int32_t Role2) override;
  // A new dataset of RTELRIGT (the caller's) holding the role's effective
  // elementary rights: one per action object and subject.
  TDataSet* GetRoleElemRights(int32_t Role) override;
  void ChangeSubrolePriority(int32_t Role, int32_t SubRole, bool& Changed, bool Up) override;

 private:
  void RegisterTriggers(bool Install);
  // A write of Table's records of the right kind Kind (kRightKindInput,
  // ...) outside the login road by a user without that right: EError
  // _stNotEnoughRights, the cards' own text.
  void CheckWriteRight(const std::string& Table, const char* Kind);
  // CheckWriteRight for a post or delete of a guarded table.
  void trigger_GuardedTable(TComEvent& event);
  // The write guard of the logged-in user's database: CheckWriteRight for
  // every record write of the data layer (set while someone is logged in).
  void SetWriteGuard(bool LoggedIn);
  void trigger_Subrole(TComEvent& event);
  void trigger_RoleContent(TComEvent& event);
  void trigger_ActionObject(TComEvent& event);
  void trigger_RoleDeveloper(TComEvent& event);
  // The role's links as (weight, sub-role), in the table's order.
  std::vector<std::pair<double, int32_t>> LinksOf(int32_t Role);
  // One move step of ChangeSubrolePriority; true when done.
  bool MoveSubrole(int32_t Role, int32_t SubRole, bool Up, bool& Changed);

  std::string login_;
  // The database whose write guard is this authorization's.
  tASubd* guardedDatabase_ = nullptr;
  // The tables whose "РазрабРоли" trigger_RoleDeveloper fills.
  std::vector<std::string> developerTables_;
};
