/*
 * Answers whether the logged-in user holds a right to an algorithm, a table or a desk menu item,
 * and keeps the user variables that go with the log-in. The three kinds of question share one
 * look-up: the cache, then the database hook unless the cache is complete, then the all-rights
 * flag. Answers stay cached until ClearRights, so they belong to one user's session. Log-in and
 * log-out are announced on the application list, and a handler that fails during the log-in
 * announcement causes a log-out. LogIn and the role routines raise here and need a descendant.
 */
#include "uiframework/shell/authorization.h"

#include <cstring>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "core/text/codes.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/dataset.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/sdataset.h"
#include "uiframework/shell/password_prompt.h"

const char* const _stNotEnoughRights = "У вас недостаточно прав для выполнения данной операции.";

namespace {
// Counters rather than flags, so that scopes can nest: with two objects alive the count is 2, and
// after the inner one ends it is 1 and Active still holds. Each thread counts its own.
thread_local int authorizationTablesWrites = 0;
thread_local int userCodeRuns = 0;
}  // namespace

TAuthorizationTablesWrite::TAuthorizationTablesWrite() { ++authorizationTablesWrites; }
TAuthorizationTablesWrite::~TAuthorizationTablesWrite() { --authorizationTablesWrites; }
bool TAuthorizationTablesWrite::Active() { return authorizationTablesWrites > 0; }

TUserCodeRun::TUserCodeRun() { ++userCodeRuns; }
TUserCodeRun::~TUserCodeRun() { --userCodeRuns; }
bool TUserCodeRun::Active() { return userCodeRuns > 0; }
const char* const _stLoginDenied = "Неверно имя пользователя/пароль, вход в систему запрещается";
const char* const _stEnterPassword = "Ввод пароля";
const char* const _stCantFindNetAddr = "Не найдена таблица, содержащая сетевые адреса.";

namespace {

// Being noreturn, it lets slots with a result call it without a return statement.
[[noreturn]] void AbstractSlot(const char* name) {
  throw EError(Format("Абстрактный метод %s не реализован.", name));
}

// The inner map of a table's rights; nil when the table has none.
const TAuthorization::TRightMap<TTableRight>* TableMap(TAuthorization* a,
                                                       const std::string& table) {
  // find, not the index operator, which would leave an empty inner map behind for every table
  // merely asked about.
  auto it = a->TableRights().find(table);
  return it == a->TableRights().end() ? nullptr : &it->second;
}

template <class R, class Map>
bool FindIn(const Map* map, const std::string& key, R*& Right) {
  // Cleared first, so that a caller never sees an old pointer after a miss. On a hit the object
  // still belongs to the map.
  Right = nullptr;
  if (map == nullptr) return false;
  auto it = map->find(key);
  if (it == map->end()) return false;
  Right = it->second.get();
  return true;
}

void Inform(const std::string& text, int kind) { MessageBox(os::AnsiToOem(text), kind | kMbOk); }

}  // namespace

// ---- Class functions of the rights ----

bool TAlgorithmRight::GetRight(TAuthorization* Authorization, const std::string& Code) {
  // No authorization counts as no right.
  return Authorization != nullptr && Authorization->GetAlgorithmRight(Code);
}
bool TAlgorithmRight::GetRight(TAuthorization* Authorization, const std::string& Code,
                               TAlgorithmRight*& Right) {
  Right = nullptr;
  return Authorization != nullptr && Authorization->GetAlgorithmRight(Code, Right);
}
// True here means only that an entry exists. A remembered denial is found as well, so the caller
// must look at Allowed; GetRight does that itself.
bool TAlgorithmRight::FindRightInCache(TAuthorization* Authorization, const std::string& Code) {
  TAlgorithmRight* right;
  return FindRightInCache(Authorization, Code, right);
}
bool TAlgorithmRight::FindRightInCache(TAuthorization* Authorization, const std::string& Code,
                                       TAlgorithmRight*& Right) {
  return FindIn(Authorization ? &Authorization->AlgorithmRights() : nullptr, Code, Right);
}

bool TTableRight::GetRight(TAuthorization* Authorization, const std::string& TableName,
                           const std::string& RightKind) {
  TTableRight* right;
  return GetRight(Authorization, TableName, RightKind, right);
}
bool TTableRight::GetRight(TAuthorization* Authorization, const std::string& TableName,
                           const std::string& RightKind, TTableRight*& Right) {
  Right = nullptr;
  return Authorization != nullptr && Authorization->GetTableRight(TableName, RightKind, Right);
}
bool TTableRight::FindRightInCache(TAuthorization* Authorization, const std::string& TableName,
                                   const std::string& RightKind) {
  TTableRight* right;
  return FindRightInCache(Authorization, TableName, RightKind, right);
}
bool TTableRight::FindRightInCache(TAuthorization* Authorization, const std::string& TableName,
                                   const std::string& RightKind, TTableRight*& Right) {
  // A missing authorization and a table without an inner map both reach FindIn as nil and come
  // back as not found.
  return FindIn(Authorization ? TableMap(Authorization, TableName) : nullptr, RightKind, Right);
}

bool TDeskMenuItemRight::GetRight(TAuthorization* Authorization, const std::string& Code) {
  TDeskMenuItemRight* right;
  return GetRight(Authorization, Code, right);
}
bool TDeskMenuItemRight::GetRight(TAuthorization* Authorization, const std::string& Code,
                                  TDeskMenuItemRight*& Right) {
  Right = nullptr;
  return Authorization != nullptr && Authorization->GetDeskMenuItemRight(Code, Right);
}
bool TDeskMenuItemRight::FindRightInCache(TAuthorization* Authorization, const std::string& Code) {
  TDeskMenuItemRight* right;
  return FindRightInCache(Authorization, Code, right);
}
bool TDeskMenuItemRight::FindRightInCache(TAuthorization* Authorization, const std::string& Code,
                                          TDeskMenuItemRight*& Right) {
  return FindIn(Authorization ? &Authorization->DeskMenuItemRights() : nullptr, Code, Right);
}

// ---- TAuthorization ----

TAuthorization::TAuthorization(TCustomConnection* Connection) : connection_(Connection) {
  // Creating an authorization also resets the user variables, since they are not members of the
  // object.
  SetLoginState(false, nullptr);
}

TAuthorization::~TAuthorization() { ClearRights(); }

// The maps own the rights, so pointers handed out earlier by the look-ups dangle after this.
void TAuthorization::ClearRights() {
  algorithmRights_.clear();
  tableRights_.clear();
  deskMenuRights_.clear();
}

// The base class has no database source. An override that returns true hands over a new object,
// which the cache then owns, and its key must be the one asked for: under another key the next
// look-up would miss again, and adding the same right twice raises.
bool TAuthorization::GetAlgorithmRightFromDB(const std::string&, TAlgorithmRight*& Right) {
  Right = nullptr;
  return false;
}
bool TAuthorization::GetTableRightFromDB(const std::string&, const std::string&,
                                         TTableRight*& Right) {
  Right = nullptr;
  return false;
}
bool TAuthorization::GetDeskMenuItemRightFromDB(const std::string&, TDeskMenuItemRight*& Right) {
  Right = nullptr;
  return false;
}

// The cached look-up that the three kinds share: the cache, then (for an
// incomplete cache) the database, then AllRights or a remembered denial.
template <class R, class Find, class FromDB, class Make>
bool CachedLookUp(TAuthorization* self, R*& Right, Find find, FromDB fromDB, Make make) {
  Right = nullptr;
  // A cached entry is final: a stored denial skips this whole block and refuses at the end, even
  // for a user with all rights.
  if (!find(Right)) {
    R* fromDb = nullptr;
    // A hook that returns true with a nil object counts as having found nothing.
    if (!self->AllRightsAreInCache() && fromDB(fromDb) && fromDb != nullptr) {
      // Cached before Allowed is examined, so a refusal read from the database is remembered too
      // and is turned into nil below.
      self->AddRightToCache(fromDb);
      Right = fromDb;
    }
    if (Right == nullptr) {
      // Reached only when neither the cache nor the database knows the right. The granted entry is
      // cached even when the cache is complete, because the caller gets a pointer that needs an
      // owner.
      if (self->AllRights()) {
        Right = make(true);
        self->AddRightToCache(Right);
        return true;
      }
      // The denial saves later trips to the database: the first question about an unknown code
      // adds an entry with Allowed false, the second finds it and stops there. In a complete cache
      // the absence already says no, so nothing is added.
      if (!self->AllRightsAreInCache()) self->AddRightToCache(make(false));
      return false;
    }
  }
  // A caller gets either true with an allowed right or false with nil, never a denied object.
  if (!Right->Allowed) Right = nullptr;
  return Right != nullptr;
}

bool TAuthorization::GetAlgorithmRight(const std::string& Code, TAlgorithmRight*& Right) {
  return CachedLookUp(
      this, Right,
      [&](TAlgorithmRight*& r) { return TAlgorithmRight::FindRightInCache(this, Code, r); },
      [&](TAlgorithmRight*& r) { return GetAlgorithmRightFromDB(Code, r); },
      [&](bool allowed) { return new TAlgorithmRight(Code, {}, allowed); });
}

// A table right has a two-part key, so a denial for one kind on a table leaves the other kinds on
// it undecided.
bool TAuthorization::GetTableRight(const std::string& TableName, const std::string& RightKind,
                                   TTableRight*& Right) {
  return CachedLookUp(
      this, Right,
      [&](TTableRight*& r) { return TTableRight::FindRightInCache(this, TableName, RightKind, r); },
      [&](TTableRight*& r) { return GetTableRightFromDB(TableName, RightKind, r); },
      [&](bool allowed) { return new TTableRight(TableName, {}, allowed, RightKind); });
}

bool TAuthorization::GetDeskMenuItemRight(const std::string& Code, TDeskMenuItemRight*& Right) {
  return CachedLookUp(
      this, Right,
      [&](TDeskMenuItemRight*& r) { return TDeskMenuItemRight::FindRightInCache(this, Code, r); },
      [&](TDeskMenuItemRight*& r) { return GetDeskMenuItemRightFromDB(Code, r); },
      [&](bool allowed) { return new TDeskMenuItemRight(Code, {}, allowed); });
}

bool TAuthorization::GetAlgorithmRight(const std::string& Code) {
  TAlgorithmRight* right;
  return GetAlgorithmRight(Code, right);
}

void TAuthorization::AddRightToCache(TAbstractRight* Right) {
  // Ownership is taken before any test, so the right is destroyed on each raising path and the
  // caller must not use or free it afterwards. It is released only into the map.
  Owned<TAbstractRight> owned(Right);
  if (Right == nullptr)
    throw EAuthorization("AddRightToCache: не задан объект, описывающий право.");
  if (auto* a = As<TAlgorithmRight>(Right)) {
    // Tested beforehand because emplace would keep the old entry without a word.
    if (algorithmRights_.count(a->Code) != 0) {
      throw EAuthorization(
          Format("AddRightToCache: право на этот алгоритм уже существует. Код алгоритма: \"%s\".",
                 a->Code.c_str()));
    }
    algorithmRights_.emplace(a->Code, static_cast<TAlgorithmRight*>(owned.release()));
  } else if (auto* t = As<TTableRight>(Right)) {
    // inner is nil for a table seen for the first time, and the index operator below then creates
    // its map. Two kinds on one table make one outer entry with two inner ones.
    const auto* inner = TableMap(this, t->TableName);
    if (inner != nullptr && inner->count(t->RightKind) != 0) {
      throw EAuthorization(
          Format("AddRightToCache: право на эту таблицу уже существует. Имя таблицы: \"%s\", "
                 "код субъекта действия: \"%s\".",
                 t->TableName.c_str(), t->RightKind.c_str()));
    }
    tableRights_[t->TableName].emplace(t->RightKind, static_cast<TTableRight*>(owned.release()));
  } else if (auto* d = As<TDeskMenuItemRight>(Right)) {
    // The key comes from the object, while the look-up uses the code it was asked for. The two
    // must be the same text, or a cached item would not be found and adding it again would raise.
    std::string key = d->GetDeskMenuItemCodeAsString();
    if (deskMenuRights_.count(key) != 0) {
      throw EAuthorization(Format(
          "AddRightToCache: право на этот интерактивный элемент уже существует. Код элемента^ "
          "\"%s\".",
          CodeToStr(d->GetDeskMenuItemCode(), static_cast<int>(d->Code.size()), 3).c_str()));
    }
    deskMenuRights_.emplace(key, static_cast<TDeskMenuItemRight*>(owned.release()));
  } else {
    throw EAuthorization(
        Format("AddRightToCache: неверный тип объекта, описывающего право - \"%s\".",
               Right->ClassName().c_str()));
  }
}

void TAuthorization::SetLoginState(bool LoggedIn, TDataSet* User) {
  // A log-in without a user record is treated as a log-out.
  if (LoggedIn && User != nullptr) {
    UserPrivateCode = User->FieldByName("ЛичныйКод")->AsLargeInt();
    // The level is a byte in the user state; a stored value that does not
    // fit is no grant of all rights but none at all.
    int64_t level = User->FieldByName("Уровень")->AsLargeInt();
    // The range is tested on the 64-bit value: cut to a byte, 256 would become 0, the level of all
    // rights.
    UserAccessLevel = level < 0 || level > 255 ? kNoRightsLevel : static_cast<int32_t>(level);
    // Trimmed before the cut, so that leading blanks do not use up the length.
    CurrWorker =
        TrimmedText(User->FieldByName("ИмяПольз.")->AsString()).substr(0, kCurrWorkerLength);
    ComPtr<IFieldSpec> spec;
    // Without a field description the type and size keep their former values, which are 0 after a
    // call for the logged-out state.
    if (TryExtractFieldSpecFromField(User->FieldByName("ЛичныйКод"), spec)) {
      ComPtr<IDataTypeSpec> type = spec->GetDataTypeSpec();
      UserPrivateCodeType = static_cast<uint8_t>(type->GetTypeId());
      UserPrivateCodeSize = static_cast<int16_t>(type->GetSize());
    }
  } else {
    UserPrivateCode = 0;
    UserAccessLevel = kNoRightsLevel;
    CurrWorker.clear();
    UserPrivateCodeType = 0;
    UserPrivateCodeSize = 0;
  }
  // Worked out after both branches, so the flag cannot keep the previous user's answer.
  allRights_ = UserAccessLevel == kAllRightsLevel;
  // The default is handed over as the address of a single byte, which is why the level is held to
  // 0..255 above.
  const auto level = static_cast<uint8_t>(UserAccessLevel);
  SetDefaults(kUserLevelConfigField, &level);
}

bool TAuthorization::AskUserPassword(std::string& Login, std::string& Password) {
  return AskUserPasswordEx(Login, Password, "Логин", "Пароль", _stEnterPassword, "", false);
}

void TAuthorization::LogIn(const std::string&, const std::string&) { AbstractSlot("LogIn"); }

void TAuthorization::LogOut() {
  // Cleared before the announcement, so that its handlers do not meet the former user's cached
  // rights. The user variables are not touched here; SetLoginState resets them.
  ClearRights();
  LogOutNotify();
}

void TAuthorization::InteractiveLogin() {
  std::string login, password;
  // When the prompt returns false, nothing is attempted and no message appears.
  if (AskUserPassword(login, password)) InteractiveLogin(login, password);
}

void TAuthorization::InteractiveLogin(const std::string& Login, const std::string& Password) {
  try {
    LogIn(Login, Password);
  } catch (const Exception& e) {
    // Only a removable exception is shown and swallowed: the user sees the reason, then that the
    // log-in failed, and the method returns normally. A caller therefore cannot take a normal
    // return as success.
    if (!RemovableException(e)) throw;
    Inform(e.Message(), kMbKindError);
    Inform("Вход в систему не выполнен!", kMbKindError);
    return;
  }
  ComPtr<IMeridConnection> intf;
  // CurrWorker stands in when the connection does not offer the interface.
  std::string user = TryGetIConnection(connection_, intf) ? intf->UserName() : CurrWorker;
  Inform(Format("Добро пожаловать, %s!", user.c_str()), kMbKindInformation);
}

TRolesRelation TAuthorization::GetRolesRelation(int32_t, int32_t) {
  AbstractSlot("GetRolesRelation");
}
TDataSet* TAuthorization::GetRoleElemRights(int32_t) { AbstractSlot("GetRoleElemRights"); }
void TAuthorization::ChangeSubrolePriority(int32_t, int32_t, bool&, bool) {
  AbstractSlot("ChangeSubrolePriority");
}

void TAuthorization::CheckUserLogIn(TDataSet* User) {
  TEvent_CheckUserLogIn data{connection_, User};
  // Nothing is read back from data, so a handler that objects to the user has to raise.
  SendEvent(GetAppEventList(), kEvCheckUserLogIn, &data);
}

// The qualifier is needed because the member's name hides the unit routine.
void TAuthorization::LogInNotify() { ::LogInNotify(connection_); }
void TAuthorization::LogOutNotify() { ::LogOutNotify(connection_); }

// ---- Unit routines ----

TAuthorization* CreateAuthorization(TCustomConnection* Connection) {
  // Result stays nil when no handler fills it in, so the caller must expect nil.
  TEvent_CreateAuthorization data{Connection, nullptr};
  SendEvent(GetAppEventList(), kEvCreateAuthorization, &data);
  return data.Result;
}

int32_t GetRolesDeveloper() {
  // The event data is the bare int32_t, not a structure; 2 stands unless a handler overwrites it.
  int32_t developer = 2;
  SendEvent(GetAppEventList(), kEvGetRolesDeveloper, &developer);
  return developer;
}

void LogInNotify(TCustomConnection* Connection) {
  TEvent_AuthConnection data{Connection};
  try {
    SendEvent(GetAppEventList(), kEvUserLoggedIn, &data);
  } catch (...) {
    // A failing handler may leave others already told of the log-in, so the log-out is announced
    // too before the exception passes on. Without an authorization for the connection only the
    // exception passes.
    TAuthorization* authorization = nullptr;
    if (TryGetAuthorization(Connection, authorization)) authorization->LogOut();
    throw;
  }
}

void LogOutNotify(TCustomConnection* Connection) {
  TEvent_AuthConnection data{Connection};
  // Nothing is caught here: a handler's exception reaches the caller of LogOut, whose rights cache
  // is empty by then.
  SendEvent(GetAppEventList(), kEvUserLoggedOut, &data);
}
