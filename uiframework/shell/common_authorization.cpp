/*
 * Works out a user's rights from access levels and, for input, change and deletion, from the
 * entries of the user's groups in "TAB_RTS". The constructor, LogIn and LogOut all pass through
 * SetLoginState, which sets the levels and category, drops the cached rights and mirrors the
 * result into the configuration. The look-ups then build rights on demand against that state.
 * Group codes are collected at the first look-up that needs them and kept in groupCodes_ for the
 * next ones. LogIn needs user_ to be set beforehand.
 */
#include "uiframework/shell/common_authorization.h"

#include <algorithm>
#include <cstring>

#include "descriptions/db_const.h"
#include "descriptions/old_auth_const.h"
#include "descriptions/password_hash.h"
#include "descriptions/schema/schema_intf.h"
#include "lib/crypto/cryptograph.h"
#include "platform/classes/custom_connection.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/field_copy.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/shell/auth_utils.h"

namespace {

constexpr char kUsersTable[] = "USERS";
constexpr char kTableRightsTable[] = "TAB_RTS";
constexpr char kUserCodeField[] = "КодПольз.";
constexpr char kBlockedField[] = "Заблокиров";

// A users table without the field blocks nobody. FillGroupCodes asks this of departments too.
bool IsBlocked(TDataSet* User) {
  TField* blocked = User->FindField(kBlockedField);
  return blocked != nullptr && blocked->AsBoolean();
}

bool SchemaHasTable(TCustomConnection* Connection, const char* Name) {
  ComPtr<ITableSpec> table;
  return GetIConnection(Connection)->GetDBSchemaSpec()->TryGetTableSpecByName(Name, table);
}

// The "TAB_RTS" field of a changing right kind; nil for the others.
const char* TableRightField(const std::string& RightKind) {
  if (RightKind == kRightKindInput) return "Ввод";
  if (RightKind == kRightKindChange) return "Изменение";
  if (RightKind == kRightKindDelete) return "Удаление";
  return nullptr;
}

}  // namespace

TCommonAuthorization::TCommonAuthorization(TCustomConnection* Connection)
    : TAuthorization(Connection) {
  // While the base constructor runs, a virtual call cannot reach this override, so the logged-out
  // state is set again here with the session level, category and group codes included.
  TCommonAuthorization::SetLoginState(false, nullptr);
}

bool TCommonAuthorization::GetAlgorithmRightFromDB(const std::string& Code,
                                                   TAlgorithmRight*& Right) {
  // This class has no stored algorithm rights to read, so a user without all rights gets a new
  // allowed right. With all rights nothing is found, and the base grants what is not found.
  Right = AllRights() ? nullptr : new TAlgorithmRight(Code, {}, true);
  return Right != nullptr;
}

bool TCommonAuthorization::GetDeskMenuItemRightFromDB(const std::string& Code,
                                                      TDeskMenuItemRight*& Right) {
  Right = AllRights() ? nullptr : new TDeskMenuItemRight(Code, {}, true);
  return Right != nullptr;
}

// Allowed stays true unless a check below lowers it: a table the schema does not know, another
// right kind or a schema without "TAB_RTS" leaves the right granted.
bool TCommonAuthorization::GetTableRightFromDB(const std::string& TableName,
                                               const std::string& RightKind, TTableRight*& Right) {
  Right = nullptr;
  if (AllRights()) return false;
  bool allowed = true;
  if (RightKind == kRightKindView) {
    ComPtr<ITableSpec> table;
    if (GetIConnection(Connection())->GetDBSchemaSpec()->TryGetTableSpecByName(TableName, table))
      allowed = table->GetAccessLevel() >= UserAccessLevel;
  } else if (const char* field = TableRightField(RightKind);
             field != nullptr && SchemaHasTable(Connection(), kTableRightsTable)) {
    // Nobody logged in has no group: changes are denied.
    if (groupCodes_.empty() && user_ != nullptr && UserPrivateCode != 0) FillGroupCodes();
    allowed = GroupRight(TableName, field);
  }
  Right = new TTableRight(TableName, {}, allowed, RightKind);
  return true;
}

// Needs user_ to be set. The user's own entry comes first, followed by the departments above;
// without a user code field the user is the only group.
void TCommonAuthorization::FillGroupCodes() {
  groupCodes_.clear();
  TField* ownCode = user_->FindField(kUserCodeField);
  groupCodes_.push_back({user_->FieldByName("ЛичныйКод")->AsLargeInt(),
                         ownCode ? GetAsCode(ownCode).GetAsRawString() : std::string()});
  if (ownCode == nullptr) return;
  // The departments above the user: the owner codes down to level 1.
  std::vector<std::string> owners;
  tCodeValue code = GetAsCode(ownCode), owner;
  while (TryGetOwnerCode(code, owner) && owner.Level() > 0) {
    owners.push_back(owner.GetAsRawString());
    code = owner;
  }
  // Without departments above, the pass over the whole users table is spared.
  if (owners.empty()) return;
  Owned<TDataSet> users(OpenTable(Connection(), kUsersTable));
  for (users->First(); !users->Eof(); users->Next()) {
    std::string userCode = GetAsCode(users->FieldByName(kUserCodeField)).GetAsRawString();
    // A blocked department adds no group, so its entries in "TAB_RTS" do not count for the users
    // below it.
    if (std::find(owners.begin(), owners.end(), userCode) == owners.end() || IsBlocked(users.get()))
      continue;
    groupCodes_.push_back({users->FieldByName("ЛичныйКод")->AsLargeInt(), userCode});
  }
}

// Turns the table name into its codes, then searches the rows of each group for one of them. A
// table not listed in "S_TABLES", or one without a matching row, is denied.
bool TCommonAuthorization::GroupRight(const std::string& TableName, const char* Field) {
  std::vector<int32_t> tableCodes;
  Owned<TDataSet> tables(
      SelectByFieldValue(Connection(), "S_TABLES", "Таблица", tReqValue::Str(TableName)));
  for (tables->First(); !tables->Eof(); tables->Next())
    tableCodes.push_back(tables->FieldByName("КодТаблицы")->AsInteger());
  if (tableCodes.empty()) return false;
  // The entry of the most specific group decides: the greatest user code.
  const std::string* bestCode = nullptr;
  bool allowed = false;
  for (const GroupCode& group : groupCodes_) {
    Owned<TDataSet> rights(SelectByFieldValue(Connection(), kTableRightsTable, "ЛичныйКод",
                                              tReqValue::Int64(group.PrivateCode)));
    for (rights->First(); !rights->Eof(); rights->Next()) {
      const int32_t table = rights->FieldByName("КодТаблицы")->AsInteger();
      if (std::find(tableCodes.begin(), tableCodes.end(), table) == tableCodes.end()) continue;
      // Codes compare as strings, so a longer code beats its own prefix: if "A" allows and "AB"
      // denies, the answer is a denial in whatever order the groups come. An equal code is skipped
      // too, so the first matching row of a group stands.
      if (bestCode != nullptr && group.UserCode <= *bestCode) continue;
      bestCode = &group.UserCode;
      allowed = rights->FieldByName(Field)->AsBoolean();
    }
  }
  return allowed;
}

void TCommonAuthorization::SetLoginState(bool LoggedIn, TDataSet* User) {
  // The base goes first because it loads UserAccessLevel, which the lines below narrow.
  TAuthorization::SetLoginState(LoggedIn, User);
  // The rights are cached per login: what was answered to nobody, or to the
  // user before, is asked again.
  ClearRights();
  if (LoggedIn && User != nullptr) {
    TField* code = User->FindField(kUserCodeField);
    if (code != nullptr)
      UserCode = GetAsCode(code);
    else
      UserCode.SetNullValue();
    OldUserAccessLevel = static_cast<uint8_t>(UserAccessLevel);
    // The session gets the weaker of the user's and the computer's level, while OldUserAccessLevel
    // keeps the user's own. User 0 on a computer of level 3 works at 3; user 5 there stays at 5.
    UserAccessLevel = std::max<int32_t>(OldUserAccessLevel, PCAccessLevel);
    AccessCategory = GetUserAccessCategory(Connection(), UserAccessLevel);
  } else {
    UserCode.SetNullValue();
    OldUserAccessLevel = kNoRightsLevel;
    AccessCategory = 0;
    groupCodes_.clear();
  }
  const auto userLevel = OldUserAccessLevel;
  const auto sessionLevel = static_cast<uint8_t>(UserAccessLevel);
  const auto category = static_cast<uint8_t>(AccessCategory);
  // The base mirrored the level before it was narrowed; this field carries the user's own level
  // and the next one the session's.
  SetDefaults(kUserLevelConfigField, &userLevel);
  SetDefaults("УрСеанса", &sessionLevel);
  SetDefaults("КатгДоступ", &category);
  // Overrides the base's decision, which rested on the user's own level: user 0 on a computer of
  // level 3 must not keep all rights.
  SetAllRights(UserAccessLevel == kAllRightsLevel);
}

// Expects user_ to be found and its password checked already, as only the block mark and the
// CheckUserLogIn handlers are asked here. A blocked user is turned away before any state changes.
void TCommonAuthorization::LogIn(const std::string& Login, const std::string& Password) {
  Contract(user_ != nullptr, "TCommonAuthorization::LogIn: не задана запись пользователя.");
  if (IsBlocked(user_)) {
    throw EError(Format("Внимание! Пользователь \"%s\" заблокирован. Обратитесь к администратору.",
                        TrimmedText(user_->FieldByName("ИмяПольз.")->AsString()).c_str()));
  }
  try {
    CheckUserLogIn(user_);
    SetLoginState(true, user_);
    Connection()->set_Attr(kLoginAttr, Variant(StdEncryptString(Login)));
    Connection()->set_Attr(kPasswordAttr, Variant(StdEncryptString(Password)));
  } catch (...) {
    // A veto or a failure halfway must leave no trace, so both attributes and the login state are
    // undone before the exception passes on.
    Connection()->DeleteAttr(kLoginAttr);
    Connection()->DeleteAttr(kPasswordAttr);
    SetLoginState(false, nullptr);
    throw;
  }
  // Sent last, so that handlers find the levels and the connection's attributes already in place.
  LogInNotify();
}

void TCommonAuthorization::LogOut() {
  Connection()->DeleteAttr(kLoginAttr);
  Connection()->DeleteAttr(kPasswordAttr);
  // Comes before the base's LogOut, whose notice then reaches handlers with nobody logged in.
  SetLoginState(false, nullptr);
  TAuthorization::LogOut();
}

// Reads the current user's record afresh by UserPrivateCode and compares with the hash stored
// there. A wrong current password raises before Edit, so the record stays untouched.
void TCommonAuthorization::ChangeUserPassword(const std::string& Current, const std::string& New) {
  Owned<TDataSet> own(SelectByFieldValue(Connection(), kUsersTable, "ЛичныйКод",
                                         tReqValue::Int64(UserPrivateCode)));
  own->First();
  if (own->Eof()) throw ELog(EError("Не удалось найти запись текущего пользователя."), 1);
  if (!ComparePassword(Current, TrimmedText(own->FieldByName("ХешПароль")->AsString())))
    throw EError("Текущий пароль указан некорректно. Смена пароля не произведена.");
  own->Edit();
  own->FieldByName("ХешПароль")->SetAsString(GetPasswordHash(New));
  own->Post();
}

void TCommonAuthorization::SetUserPassword(TDataSet* User, const std::string& Password) {
  SetUserPasswordByAdministrator(User, Password);
}

std::string TCommonAuthorization::GetUserLogin() {
  return user_ == nullptr ? std::string() : TrimmedText(user_->FieldByName("Логин")->AsString());
}
