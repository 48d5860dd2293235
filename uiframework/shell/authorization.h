// The authorization of a connection: the login state of the current user
// and the rights that user holds, cached per login. A connection has at most
// one authorization object; the application's DB-bound services derive the
// real class (finding users, checking passwords, loading rights) from
// TAuthorization, and the datasets and configuration layers only ask it for
// rights through the class functions of the three right kinds.
//
// Rights are kept in three caches (algorithms by code; tables by name and
// right kind; desk-menu items by code), so each right is read from the
// database at most once per login. A derived class either loads every right
// of the user at login (AllRightsAreInCache true: a right not cached is
// denied) or answers the three look-ups in the database on demand
// (AllRightsAreInCache false: a denial is remembered as a denied right).
//
// The unit also owns the application events of the login road that carry
// no dialog; the dialogs and the road through them are in login_road.h and
// the forms library.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "core/exceptions/exceptions.h"

class IDBSchemaSpec;
class TCustomConnection;
class TDataSet;
class TSchemaDef;

// Create the authorization of a connection (data: TEvent_CreateAuthorization).
inline constexpr std::string_view kEvCreateAuthorization = "KEX37DRUI";
// Check a user record at login; handlers veto by raising (data:
// TEvent_CheckUserLogIn).
inline constexpr std::string_view kEvCheckUserLogIn = "8BE7ER5FE";
// The developer mark of new roles (data: int32_t*, preset to 2).
inline constexpr std::string_view kEvGetRolesDeveloper = "JXOY590VT";
// A user logged in / out (data: TEvent_AuthConnection).
inline constexpr std::string_view kEvUserLoggedIn = "DYAKC87Y2";
inline constexpr std::string_view kEvUserLoggedOut = "6UTI54NQY";

class TAuthorization;

struct TEvent_CreateAuthorization {
  TCustomConnection* Connection;
  TAuthorization* Result;
};
struct TEvent_CheckUserLogIn {
  TCustomConnection* Connection;
  TDataSet* User;
};
struct TEvent_AuthConnection {
  TCustomConnection* Connection;
};

// The access level of nobody (logged out; also any stored level outside
// 0..255) and of the user with all rights.
inline constexpr int32_t kNoRightsLevel = 255;
inline constexpr int32_t kAllRightsLevel = 0;
// The configuration field that mirrors the user's access level.
inline constexpr char kUserLevelConfigField[] = "УрПользов";

extern const char* const _stNotEnoughRights;
extern const char* const _stLoginDenied;
extern const char* const _stEnterPassword;
extern const char* const _stCantFindNetAddr;

// Raised by the rights cache (a duplicate or bad right).
class EAuthorization : public ESException {
  KALO_EXCEPTION(EAuthorization, ESException)
 public:
  using ESException::ESException;
};

enum TRoleContents : uint8_t { RoleContents_None, RoleContents_ElemRights, RoleContents_Subroles };
enum TRolesRelation : uint8_t {
  RolesRelation_Same,
  RolesRelation_Subrole_Direct,
  RolesRelation_Subrole_Indirect,
  RolesRelation_Superrole_Direct,
  RolesRelation_Superrole_Indirect,
  RolesRelation_Unrelated
};

// An attribute of a right: its identifier (a GUID in braces) and value.
struct TAttributeRecord {
  std::string Id;
  std::string Value;
};
using TAttributeRecordArray = std::vector<TAttributeRecord>;

class TAbstractRight : public TObject {
  KALO_CLASS(TAbstractRight, TObject)
 public:
  TAbstractRight(const TAttributeRecordArray& Attributes, bool Allowed)
      : Allowed(Allowed), Attributes(Attributes) {}
  bool Allowed;
  TAttributeRecordArray Attributes;
};

class TAlgorithmRight : public TAbstractRight {
  KALO_CLASS(TAlgorithmRight, TAbstractRight)
 public:
  TAlgorithmRight(const std::string& Code, const TAttributeRecordArray& Attributes, bool Allowed)
      : TAbstractRight(Attributes, Allowed), Code(Code) {}
  std::string Code;

  // A nil authorization answers false; otherwise its GetAlgorithmRight. The
  // right handed out belongs to the cache (valid until the next
  // ClearRights).
  static bool GetRight(TAuthorization* Authorization, const std::string& Code);
  static bool GetRight(TAuthorization* Authorization, const std::string& Code,
                       TAlgorithmRight*& Right);
  // A plain look-up of the cache; false without an authorization.
  static bool FindRightInCache(TAuthorization* Authorization, const std::string& Code);
  static bool FindRightInCache(TAuthorization* Authorization, const std::string& Code,
                               TAlgorithmRight*& Right);
};

// The kinds of a table right, by the record commands that ask them.
inline constexpr char kRightKindInput[] = "{A3485832-370D-4CC4-BA8A-7874F31EF09F}";
inline constexpr char kRightKindChange[] = "{9D0B7260-B826-413B-81ED-33ECF08E5550}";
inline constexpr char kRightKindDelete[] = "{4E63DCF7-0EC5-404B-988D-119DFAAC9E8F}";
inline constexpr char kRightKindView[] = "{52C1AE69-1CB8-426A-9625-1313D8652E21}";

class TTableRight : public TAbstractRight {
  KALO_CLASS(TTableRight, TAbstractRight)
 public:
  TTableRight(const std::string& TableName, const TAttributeRecordArray& Attributes, bool Allowed,
              const std::string& RightKind)
      : TAbstractRight(Attributes, Allowed), TableName(TableName), RightKind(RightKind) {}
  std::string TableName;
  std::string RightKind;

  static bool GetRight(TAuthorization* Authorization, const std::string& TableName,
                       const std::string& RightKind);
  static bool GetRight(TAuthorization* Authorization, const std::string& TableName,
                       const std::string& RightKind, TTableRight*& Right);
  static bool FindRightInCache(TAuthorization* Authorization, const std::string& TableName,
                               const std::string& RightKind);
  static bool FindRightInCache(TAuthorization* Authorization, const std::string& TableName,
                               const std::string& RightKind, TTableRight*& Right);
};

class TDeskMenuItemRight : public TAbstractRight {
  KALO_CLASS(TDeskMenuItemRight, TAbstractRight)
 public:
  // The code's bytes are copied.
  TDeskMenuItemRight(const std::string& Code, const TAttributeRecordArray& Attributes, bool Allowed)
      : TAbstractRight(Attributes, Allowed), Code(Code.begin(), Code.end()) {}
  std::vector<uint8_t> Code;
  // The first code byte; nil for an empty code.
  const uint8_t* GetDeskMenuItemCode() const { return Code.empty() ? nullptr : Code.data(); }
  std::string GetDeskMenuItemCodeAsString() const { return std::string(Code.begin(), Code.end()); }

  static bool GetRight(TAuthorization* Authorization, const std::string& Code);
  static bool GetRight(TAuthorization* Authorization, const std::string& Code,
                       TDeskMenuItemRight*& Right);
  static bool FindRightInCache(TAuthorization* Authorization, const std::string& Code);
  static bool FindRightInCache(TAuthorization* Authorization, const std::string& Code,
                               TDeskMenuItemRight*& Right);
};

// While one lives on this thread, the login road (sessions, the user's own
// password and hash) writes the authorization tables past the guard that
// keeps them from every other post of a user without all rights.
class TAuthorizationTablesWrite {
 public:
  TAuthorizationTablesWrite();
  ~TAuthorizationTablesWrite();
  TAuthorizationTablesWrite(const TAuthorizationTablesWrite&) = delete;
  TAuthorizationTablesWrite& operator=(const TAuthorizationTablesWrite&) = delete;
  static bool Active();
};

// While one lives on this thread, code that users write runs (a report's
// formulas and common code in the embedded Python, a designer report's
// scripts, a module of the procedural language): every record it writes,
// in any table, asks the logged-in user's table right, as the cards ask
// before they write. Outside it the program's own roads write the ordinary
// tables they keep (protocols, counters, marks) for the user, and only the
// authorization tables are asked on every road.
class TUserCodeRun {
 public:
  TUserCodeRun();
  ~TUserCodeRun();
  TUserCodeRun(const TUserCodeRun&) = delete;
  TUserCodeRun& operator=(const TUserCodeRun&) = delete;
  static bool Active();
};

class TAuthorization : public TSBaseClass {
  KALO_CLASS(TAuthorization, TSBaseClass)
 public:
  // The connection is not owned. A new object is logged out (SetLoginState
  // false), which resets the process-wide user state.
  explicit TAuthorization(TCustomConnection* Connection = nullptr);
  ~TAuthorization() override;

  TCustomConnection* Connection() const { return connection_; }
  // True exactly when the access level was 0 at the last SetLoginState: a
  // right not found is then granted.
  bool AllRights() const { return allRights_; }

  virtual void ClearRights();
  virtual bool AllRightsAreInCache() { return true; }
  // The look-ups in the database: the base finds nothing.
  virtual bool GetAlgorithmRightFromDB(const std::string& Code, TAlgorithmRight*& Right);
  virtual bool GetTableRightFromDB(const std::string& TableName, const std::string& RightKind,
                                   TTableRight*& Right);
  virtual bool GetDeskMenuItemRightFromDB(const std::string& Code, TDeskMenuItemRight*& Right);
  // Cached look-ups: the Allowed flag of the right (nil when denied).
  virtual bool GetAlgorithmRight(const std::string& Code, TAlgorithmRight*& Right);
  virtual bool GetTableRight(const std::string& TableName, const std::string& RightKind,
                             TTableRight*& Right);
  virtual bool GetDeskMenuItemRight(const std::string& Code, TDeskMenuItemRight*& Right);
  // The algorithm right alone.
  virtual bool GetAlgorithmRight(const std::string& Code);

  // Fills (LoggedIn, from the user record's "ЛичныйКод", "Уровень" and
  // "ИмяПольз.") or clears the process-wide user state, sets AllRights and
  // mirrors the level into the configuration field "УрПользов". A stored
  // level outside 0..255 counts as 255 (no rights).
  virtual void SetLoginState(bool LoggedIn, TDataSet* User);
  // The login dialog; true with the typed texts when the user pressed OK.
  virtual bool AskUserPassword(std::string& Login, std::string& Password);
  // Derived classes find the user, check the password, call CheckUserLogIn,
  // SetLoginState and fill the rights, and end with LogInNotify. The base
  // raises the abstract-method error.
  virtual void LogIn(const std::string& Login, const std::string& Password);
  // ClearRights, then LogOutNotify.
  virtual void LogOut();
  // AskUserPassword, then the login with the two texts when OK.
  virtual void InteractiveLogin();
  // LogIn, then the greeting with the connection's user name. An ordinary
  // error is shown and followed by "Вход в систему не выполнен!"; the user
  // stays logged out. Other exceptions pass on.
  virtual void InteractiveLogin(const std::string& Login, const std::string& Password);
  virtual void ChangeUserPassword(const std::string&, const std::string&) {}
  virtual void SetUserPassword(TDataSet*, const std::string&) {}
  // Before a user record is posted: another "USERS" record with the same
  // login (a record other than User's own, unless User is being inserted;
  // records are told apart by "ЛичныйКод") raises EError. Where users are
  // bound to network addresses, only the records of User's address count,
  // and a schema without the address directory raises EError
  // _stCantFindNetAddr, logged.
  virtual void CheckUserDuplicate(TDataSet* User);
  virtual bool IsSubRole(int32_t, int32_t) { return false; }
  // RoleContents_ElemRights when "RTELRIGT" has a record of the role,
  // else RoleContents_Subroles when "RTSUBROL" has one, else
  // RoleContents_None (also for a connection without IMeridConnection).
  virtual TRoleContents GetRoleContents(int32_t Role);
  // Abstract in the base (the abstract-method error).
  virtual TRolesRelation GetRolesRelation(int32_t Role1, int32_t Role2);
  virtual TDataSet* GetRoleElemRights(int32_t Role);
  virtual void ChangeSubrolePriority(int32_t Role, int32_t SubRole, bool& Changed, bool Increase);
  virtual std::string GetUserLogin() { return std::string(); }

  // Takes Right over: on success the cache owns it; a nil right, a right of
  // another class or a duplicate raises EAuthorization after freeing it,
  // and the cache stays as it was.
  void AddRightToCache(TAbstractRight* Right);
  // Sends "8BE7ER5FE" with the user record; a handler vetoes by raising.
  void CheckUserLogIn(TDataSet* User);
  void LogInNotify();
  void LogOutNotify();

  // The caches, for FindRightInCache (keys exact).
  template <class R>
  using TRightMap = std::map<std::string, std::unique_ptr<R, FreeObjectDeleter>, std::less<>>;
  using TTableRightMap = std::map<std::string, TRightMap<TTableRight>, std::less<>>;
  const TRightMap<TAlgorithmRight>& AlgorithmRights() const { return algorithmRights_; }
  const TTableRightMap& TableRights() const { return tableRights_; }
  const TRightMap<TDeskMenuItemRight>& DeskMenuItemRights() const { return deskMenuRights_; }

 protected:
  // For a derived SetLoginState that narrows the level after the base's.
  void SetAllRights(bool Value) { allRights_ = Value; }

 private:
  bool allRights_ = false;
  TRightMap<TAlgorithmRight> algorithmRights_;
  TTableRightMap tableRights_;
  TRightMap<TDeskMenuItemRight> deskMenuRights_;
  TCustomConnection* connection_;
};

// Asks the application for the authorization of a connection
// ("KEX37DRUI"); nil when nobody answers.
TAuthorization* CreateAuthorization(TCustomConnection* Connection);
// What the role is made of by the tables, as TAuthorization's
// GetRoleContents answers it.
TRoleContents RoleContentsInTables(TCustomConnection* Connection, int32_t Role);
// The developer mark of new roles: "JXOY590VT" with 2 preset.
int32_t GetRolesDeveloper();
// True when the schema has all seventeen tables of the rights model.
bool IsAuthorizationSupported(IDBSchemaSpec* Schema);
// Lets input, change and deletion (sub-flag bits 0 to 2) into those rights
// tables of the schema that the rights administration edits; tables the
// schema lacks are skipped.
void AllowChangeAuthorizationTables(TSchemaDef* Schema);
// "DYAKC87Y2" for the connection; when a handler raises, the connection's
// authorization (if any) is logged out and the exception passes on.
void LogInNotify(TCustomConnection* Connection);
// "6UTI54NQY" for the connection.
void LogOutNotify(TCustomConnection* Connection);
