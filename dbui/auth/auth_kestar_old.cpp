#include "dbui/auth/auth_kestar_old.h"

#include <algorithm>
#include <vector>

#include "dblayer/records/int_record.h"
#include "dblayer/records/usr_util.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/auth/auth_kestar.h"
#include "dbui/auth/department_users.h"
#include "dbui/auth/old_auth_password.h"
#include "dbui/auth/password.h"
#include "dbui/auth/sessions.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/deskmenu/desk_menu.h"
#include "dbui/deskmenu/old_auth_desk_menu.h"
#include "dbui/periodic/time_zone_check.h"
#include "descriptions/common_db_utils.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/ks_descr.h"
#include "descriptions/schema/schema_def.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/shell/password_prompt.h"

namespace {

constexpr char kUsers[] = "USERS";
constexpr char kPrivatePassword[] = "ЛичнПароль";

// Codes are compared without the zero bytes that fill the unused levels.
std::string CodeKey(std::string code) {
  code.erase(std::find_if(code.rbegin(), code.rend(), [](char c) { return c != '\0'; }).base(),
             code.end());
  return code;
}

// The desk-menu codes that RIGHTS grants the signed-in user or the user's
// owners in the users' code tree; empty when the user cannot be found (also
// without the department's address directory).
std::set<std::string> GrantedByRights(TMeridDB_Connection* connection, tTabSelect* rights) {
  std::set<std::string> granted;
  TDepartmentUsers answer;
  Owned<tTabSelect> users = DepartmentUsers(connection, answer);
  if (users == nullptr || fpUsIdentU <= 0 || fpUsCodeU <= 0) return granted;
  tIARecord* userRecord = users->Record();
  userRecord->SetAsIntegerByNumber(fpUsIdentU, UserPrivateCode);
  Owned<tTabSelect> me =
      SelectionWithFieldBytes(users.get(), fpUsIdentU, FieldBytes(userRecord, fpUsIdentU));
  if (me->tItemNum() == 0) return granted;
  me->ItemGet(1);
  const std::string code = FieldBytes(me->Record(), fpUsCodeU);
  Owned<tTabSelect> owners(users->CopyTableFull(-1));
  SelectOwnerUsers(owners.get(), reinterpret_cast<const uint8_t*>(code.data()),
                   static_cast<int>(code.size()));

  const int16_t mainKey = UsersMainKeyField(owners->Record());
  if (mainKey == 0)
    throw ELog(EError(Format("%s Не найден главный ключ подсхемы", kUsers)), 1);
  const int16_t rightsKey = rights->Record()->FieldFromNameE(owners->Record()->FieldName(mainKey));
  const int16_t itemField = rights->Record()->FieldFromNameE(kDmCode);
  for (int32_t i = 1; i <= owners->tItemNum(); ++i) {
    owners->ItemGet(i);
    Owned<tTabSelect> own =
        SelectionWithFieldBytes(rights, rightsKey, FieldBytes(owners->Record(), mainKey));
    for (int32_t r = 1; r <= own->tItemNum(); ++r) {
      own->ItemGet(r);
      granted.insert(CodeKey(FieldBytes(own->Record(), itemField)));
    }
  }
  return granted;
}

}  // namespace

TOldKestarAuthorization::TOldKestarAuthorization(TCustomConnection* Connection)
    : TAuthorization(Connection) {}

TMeridDB_Connection* TOldKestarAuthorization::get_MeridDB_Connection() const {
  auto* connection = As<TMeridDB_Connection>(Connection());
  if (connection == nullptr) throw EInvalidCast();
  return connection;
}

bool TOldKestarAuthorization::GetAlgorithmRightFromDB(const std::string& Code,
                                                      TAlgorithmRight*& Right) {
  Right = AllRights() ? nullptr : new TAlgorithmRight(Code, {}, true);
  return Right != nullptr;
}

bool TOldKestarAuthorization::GetTableRightFromDB(const std::string& TableName,
                                                  const std::string& RightKind,
                                                  TTableRight*& Right) {
  Right = nullptr;
  if (AllRights()) return false;
  const bool usersView = SameText(TableName, kUsers) && RightKind == kRightKindView;
  Right = new TTableRight(TableName, {}, !usersView, RightKind);
  return true;
}

bool TOldKestarAuthorization::GetDeskMenuItemRightFromDB(const std::string& Code,
                                                         TDeskMenuItemRight*& Right) {
  Right = nullptr;
  if (AllRights()) return false;
  Right = new TDeskMenuItemRight(Code, {}, items_.count(CodeKey(Code)) != 0);
  return true;
}

bool TOldKestarAuthorization::AskUserPassword(std::string& SysPassword,
                                              std::string& PrivPassword) {
  SysPassword.clear();
  PrivPassword.clear();
  if (CurrStationCode == 0) throw EError(Format(_SBadStationName, DBStationName.c_str()));
  return AskUserPasswordEx(SysPassword, PrivPassword, "Системный пароль", "Личный пароль",
                           "Ввод пароля", "", false);
}

void TOldKestarAuthorization::LogIn(const std::string& SysPassword,
                                    const std::string& PrivPassword) {
  TMeridDB_Connection* connection = get_MeridDB_Connection();
  CheckUserLockHeader(connection);
  Owned<TDataSet> user(UserByPassword(connection, SysPassword, PrivPassword));
  CheckUserLogIn(user.get());
  try {
    SetLoginState(true, user.get());
    AddSeansRecord(connection);
    SetAccessCategory(connection);
  } catch (...) {
    SetLoginState(false, nullptr);
    throw;
  }
  user.reset();
  LogInNotify();
  BuildDeskMenuItems();
}

void TOldKestarAuthorization::LogOut() {
  WriteEndSeansRecord(get_MeridDB_Connection());
  SetLoginState(false, nullptr);
  TAuthorization::LogOut();
  items_.clear();
}

void TOldKestarAuthorization::SetLoginState(bool LoggedIn, TDataSet* User) {
  TAuthorization::SetLoginState(LoggedIn, User);
  if (LoggedIn && User != nullptr) {
    OldUserAccessLevel = static_cast<uint8_t>(UserAccessLevel);
    UserAccessLevel = std::max<int32_t>(OldUserAccessLevel, PCAccessLevel);
  } else {
    OldUserAccessLevel = kNoRightsLevel;
    UserAccessLevel = kNoRightsLevel;
  }
  const auto userLevel = OldUserAccessLevel;
  const auto sessionLevel = static_cast<uint8_t>(UserAccessLevel);
  SetDefaults(kUserLevelConfigField, &userLevel);
  SetDefaults("УрСеанса", &sessionLevel);
  SetAllRights(UserAccessLevel == kAllRightsLevel);
  get_MeridDB_Connection()->SetUserName(CurrWorker);
}

void TOldKestarAuthorization::ChangeUserPassword(const std::string& OldPassword,
                                                 const std::string& NewPassword) {
  Owned<TDataSet> user(SelectByFieldValue(Connection(), kUsers, "ЛичныйКод",
                                          tReqValue::Int64(UserPrivateCode)));
  user->First();
  if (user->Eof()) throw ELog(EError("Не удалось найти запись текущего пользователя."), 1);
  if (TrimmedText(user->FieldByName(kPrivatePassword)->AsString()) != TrimmedText(OldPassword))
    throw EError(_SAccessViolation);
  user->Edit();
  user->FieldByName(kPrivatePassword)->SetAsString(NewPassword);
  user->Post();
}

void TOldKestarAuthorization::BuildDeskMenuItems() {
  items_.clear();
  TMeridDB_Connection* connection = get_MeridDB_Connection();
  tTabSelect* selection = nullptr;
  if (!GetDeskMenu(connection, selection) || selection == nullptr) return;
  Owned<tTabSelect> menu(selection);
  tIARecord* record = menu->Record();
  const int16_t codeField = record->FieldFromNameE(kDmCode);
  const int16_t notOffered = record->FieldFromName(kDmNotOffered);
  const int16_t level = record->FieldFromName(kDmLevel);
  std::vector<std::string> codes;
  for (int32_t i = 1; i <= menu->tItemNum(); ++i) {
    menu->ItemGet(i);
    // One byte, whether the schema calls it a byte or a Boolean.
    if (notOffered > 0 && *record->GetFieldAddr(notOffered) != 0) continue;
    if (level > 0 && record->GetAsIntegerByNumber(level) < UserAccessLevel) continue;
    codes.push_back(CodeKey(FieldBytes(record, codeField)));
  }
  Owned<tTabSelect> rights = OpenTableSelection(connection, "RIGHTS");
  if (!codes.empty() && UserAccessLevel > 1 && rights != nullptr &&
      rights->Record()->FieldFromName(kDmCode) > 0) {
    const std::set<std::string> granted = GrantedByRights(connection, rights.get());
    std::erase_if(codes, [&](const std::string& code) { return granted.count(code) == 0; });
  }
  // Every level of a kept item's code, so its menu path stays reachable.
  for (const std::string& code : codes) {
    for (size_t n = 1; n <= code.size(); ++n) items_.insert(code.substr(0, n));
  }
}
