#include "uiframework/shell/rights_guards.h"

#include <deque>
#include <string>
#include <vector>

#include "core/text/strings.h"
#include "descriptions/common_db_utils.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/shell/auth_utils.h"
#include "uiframework/shell/authorization.h"

namespace {

constexpr char kRoleField[] = "Код роли";
constexpr char kUseField[] = "ВидПримен";
constexpr char kDeveloperField[] = "РазрабРоли";
constexpr char kRightObjectField[] = "КодОбъПрав";
constexpr char kActionObjectField[] = "ОбъектДств";
constexpr char kNoPermittingRightsInRegionalServiceRole[] =
    "В служебной роли регионального администратора не должно быть разрешительных прав.";

int32_t IntOf(TDataSet* DataSet, const char* Field) {
  return DataSet->FieldByName(Field)->AsInteger();
}

// The records of Table whose Field equals Value.
Owned<TDataSet> RowsOf(TCustomConnection* Connection, const char* Table, const char* Field,
                       int32_t Value) {
  Owned<TDataSet> found(SelectByFieldValue(Connection, Table, Field, tReqValue::Int(Value)));
  found->First();
  return found;
}

// The network binding of a key with an identifier.
uint32_t KeyBinding(int32_t Key) { return static_cast<uint32_t>(Key) >> 20; }

// Whether DataSet's record is another than the stored one of Key (an
// inserted record is another than every stored one).
bool IsOtherRecord(TDataSet* DataSet, const char* KeyField, int32_t StoredKey) {
  return DataSet->State() == dsInsert || IntOf(DataSet, KeyField) != StoredKey;
}

// NameField of the record of Table whose Key is Value, trimmed; empty when
// there is none or the table has no such field.
std::string NameOf(TCustomConnection* Connection, const char* Table, const char* Key,
                   int32_t Value, const char* NameField) {
  Owned<TDataSet> found = RowsOf(Connection, Table, Key, Value);
  TField* name = found->Eof() ? nullptr : found->FindField(NameField);
  return name == nullptr ? std::string() : TrimSp(name->AsString());
}

// The role's stored record, positioned; Eof when there is none.
Owned<TDataSet> StoredRole(TCustomConnection* Connection, int32_t Role) {
  return RowsOf(Connection, "RTROLES", kRoleField, Role);
}

bool IsForeignLocalAdministratorRole(TCustomConnection* Connection, int32_t Role) {
  if (GetRolesDeveloper() != kLocalAdministrator) return false;
  Owned<TDataSet> role = StoredRole(Connection, Role);
  return !role->Eof() && IntOf(role.get(), kDeveloperField) == kLocalAdministrator &&
         KeyBinding(Role) != GetProjectId();
}

bool IsAdministratorWithoutRole(TDataSet* User) {
  return IntOf(User, kRoleField) == 0 && IntOf(User, "Уровень") == 0;
}

// Another administrator without role than PrivateCode among the users of
// the current user's department (all users when nobody limits them).
void CheckAnotherAdministrator(TCustomConnection* Connection, int64_t PrivateCode) {
  const std::string limits = GetDepartUsersSelectStr(Connection);
  Owned<TDataSet> users(limits.empty() ? OpenTable(Connection, "USERS")
                                       : SelectByReqStr(Connection, "USERS", limits));
  for (users->First(); !users->Eof(); users->Next()) {
    if (users->FieldByName("ЛичныйКод")->AsLargeInt() != PrivateCode &&
        IsAdministratorWithoutRole(users.get()))
      return;
  }
  throw EError("В БД должен быть хотя бы один администратор без роли.");
}

// Whether an elementary right refers to one of the right objects.
bool AnyElemRightOn(TCustomConnection* Connection, const std::vector<int32_t>& RightObjects) {
  for (int32_t object : RightObjects)
    if (!RowsOf(Connection, "RTELRIGT", kRightObjectField, object)->Eof()) return true;
  return false;
}

std::vector<int32_t> RightObjectsWhere(TCustomConnection* Connection, const char* Field,
                                       int32_t Value) {
  std::vector<int32_t> codes;
  Owned<TDataSet> objects = RowsOf(Connection, "RTRTOBJ", Field, Value);
  for (; !objects->Eof(); objects->Next()) codes.push_back(IntOf(objects.get(), kRightObjectField));
  return codes;
}

}  // namespace

std::set<int32_t> CollectSubRoles(TCustomConnection* Connection, int32_t Role) {
  std::set<int32_t> below;
  std::deque<int32_t> pending{Role};
  while (!pending.empty()) {
    Owned<TDataSet> rows = RowsOf(Connection, "RTSUBROL", "Роль", pending.front());
    pending.pop_front();
    for (; !rows->Eof(); rows->Next()) {
      const int32_t sub = IntOf(rows.get(), "Подроль");
      if (below.insert(sub).second) pending.push_back(sub);
    }
  }
  return below;
}

void CheckSubRolePost(TCustomConnection* Connection, TDataSet* SubRole) {
  const int32_t role = IntOf(SubRole, "Роль");
  const int32_t sub = IntOf(SubRole, "Подроль");
  if (sub == role) throw EError("Роль не может быть подролью самой себя.");
  Owned<TDataSet> stored = StoredRole(Connection, sub);
  if (!stored->Eof() && IntOf(stored.get(), kUseField) == kServiceRole)
    throw EError("Служебная роль не может быть подролью другой роли.");
  if (IsForeignLocalAdministratorRole(Connection, sub) && KeyBinding(sub) != KeyBinding(role))
    throw EError("Нельзя использовать роли с другой сетевой привязкой.");
  if (CollectSubRoles(Connection, sub).count(role) != 0) {
    throw EError(
        "Эта роль не может быть подролью редактируемой, т. к. редактируемая является её "
        "подролью.");
  }
}

void CheckRolePost(TCustomConnection* Connection, TDataSet* Role) {
  if (IntOf(Role, kUseField) != kServiceRole) return;
  const int32_t developer = IntOf(Role, kDeveloperField);
  const int32_t code = IntOf(Role, kRoleField);
  if (developer == kRegionalAdministrator || developer == kDeveloper) {
    Owned<TDataSet> same = RowsOf(Connection, "RTROLES", kDeveloperField, developer);
    for (; !same->Eof(); same->Next()) {
      if (IntOf(same.get(), kUseField) == kServiceRole &&
          IsOtherRecord(Role, kRoleField, IntOf(same.get(), kRoleField))) {
        throw EError(Format(
            "В БД уже существует служебная роль %s.",
            developer == kRegionalAdministrator ? "регионального администратора" : "разработчика"));
      }
    }
  }
  if (developer != kRegionalAdministrator) return;
  if (!RowsOf(Connection, "RTSUBROL", "Роль", code)->Eof()) {
    // The first letter is a Latin "C", as the message has always been.
    throw EError("Cлужебная роль регионального администратора не должна состоять из подролей.");
  }
  Owned<TDataSet> rights = RowsOf(Connection, "RTELRIGT", kRoleField, code);
  for (; !rights->Eof(); rights->Next()) {
    if (IntOf(rights.get(), "КодВидПрав") == kPermittingRight)
      throw EError(kNoPermittingRightsInRegionalServiceRole);
  }
}

void CheckElemRightPost(TCustomConnection* Connection, TDataSet* Right) {
  if (IntOf(Right, "КодВидПрав") == kPermittingRight) {
    Owned<TDataSet> role = StoredRole(Connection, IntOf(Right, kRoleField));
    if (!role->Eof() && IntOf(role.get(), kUseField) == kServiceRole &&
        IntOf(role.get(), kDeveloperField) == kRegionalAdministrator)
      throw EError(kNoPermittingRightsInRegionalServiceRole);
  }
  Owned<TDataSet> same = RowsOf(Connection, "RTELRIGT", kRoleField, IntOf(Right, kRoleField));
  for (; !same->Eof(); same->Next()) {
    if (IntOf(same.get(), kRightObjectField) != IntOf(Right, kRightObjectField) ||
        !IsOtherRecord(Right, "КодЭлПрава", IntOf(same.get(), "КодЭлПрава")))
      continue;
    throw EElemRightHandler_Exception(
        IntOf(same.get(), "КодВидПрав") == IntOf(Right, "КодВидПрав")
            ? "В данной роли уже существует такое же элементарное право."
            : "В данной роли уже существует противоречащее элементарное право.");
  }
}

void CheckAttributeBindingPost(TCustomConnection* Connection, TDataSet* Binding) {
  TField* subject = Binding->FindField("СубъекДств");
  if (subject == nullptr) return;
  const int32_t attribute = IntOf(Binding, "АтрибСуб");
  Owned<TDataSet> bound = RowsOf(Connection, "RTATOBSB", "СубъекДств", subject->AsInteger());
  for (; !bound->Eof(); bound->Next()) {
    TField* object = bound->FindField(kActionObjectField);
    if (IntOf(bound.get(), "АтрибСуб") != attribute ||
        !IsOtherRecord(Binding, "id_RTATOBS", IntOf(bound.get(), "id_RTATOBS")) ||
        (object != nullptr && !object->IsNull() && object->AsInteger() != 0))
      continue;
    throw EAttributeToSubjectHandler(Format(
        "Атрибут \"%s\" уже связан с субъектом действия \"%s\" для всех объектов действия",
        NameOf(Connection, "RTATTR", "АтрибСуб", attribute, "НазвАтрСуб").c_str(),
        NameOf(Connection, "RTSUBJ", "СубъекДств", subject->AsInteger(), "НазвСубДей").c_str()));
  }
}

void CheckUserPost(TCustomConnection* Connection, TDataSet* User) {
  TAuthorization* authorization = nullptr;
  if (TryGetAuthorization(Connection, authorization)) authorization->CheckUserDuplicate(User);
  const int64_t privateCode = User->FieldByName("ЛичныйКод")->AsLargeInt();
  const int32_t role = IntOf(User, kRoleField);
  int32_t storedRole = 0;
  if (User->State() != dsInsert) {
    Owned<TDataSet> stored(
        SelectByFieldValue(Connection, "USERS", "ЛичныйКод", tReqValue::Int64(privateCode)));
    stored->First();
    if (!stored->Eof()) {
      storedRole = IntOf(stored.get(), kRoleField);
      if (IsAdministratorWithoutRole(stored.get()) && !IsAdministratorWithoutRole(User))
        CheckAnotherAdministrator(Connection, privateCode);
    }
  }
  if (role != 0 && role != storedRole && IsForeignLocalAdministratorRole(Connection, role)) {
    throw EError(
        "Нельзя назначать пользователям роли локального администратора с другой сетевой "
        "привзякой.");
  }
}

void CheckUserDelete(TCustomConnection* Connection, TDataSet* User) {
  if (IsAdministratorWithoutRole(User))
    CheckAnotherAdministrator(Connection, User->FieldByName("ЛичныйКод")->AsLargeInt());
}

bool IsRightsRecordChangeable(TCustomConnection* Connection, TDataSet* DataSet) {
  std::string table;
  if (!TryGetTableName(DataSet, table) || DataSet->IsEmpty()) return true;
  if (table != "RTROLDEV" && DataSet->FindField(kDeveloperField) != nullptr) {
    const int32_t developer = GetRolesDeveloper();
    if (IntOf(DataSet, kDeveloperField) != developer) return false;
    TField* key = DataSet->FindField(kRoleField);
    if (developer == kLocalAdministrator && key != nullptr &&
        KeyBinding(key->AsInteger()) != GetProjectId())
      return false;
  }
  if (table == "RTOBJ")
    return !AnyElemRightOn(Connection, RightObjectsWhere(Connection, kActionObjectField,
                                                         IntOf(DataSet, kActionObjectField)));
  if (table == "RTOBJALG" || table == "RTOBJDSK" || table == "RTOBJTAB")
    return !AnyElemRightOn(Connection, RightObjectsWhere(Connection, kActionObjectField,
                                                         IntOf(DataSet, "ОбъектДств")));
  if (table == "RTRTOBJ") return !AnyElemRightOn(Connection, {IntOf(DataSet, kRightObjectField)});
  if (table == "RTSUBJ")
    return !AnyElemRightOn(
        Connection, RightObjectsWhere(Connection, "СубъекДств", IntOf(DataSet, "СубъекДств")));
  return true;
}
