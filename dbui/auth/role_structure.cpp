// The role structure of TKestarAuthorization: the triggers that keep the
// rights tables consistent while administrators edit them, the relations
// between roles, the rights in force of one role and the order of a role's
// sub-roles.
//
// Triggers run in the connection's data-change chain of their table before
// the change is applied; a refusal raises, and the change is not applied.
// A trigger that must see the change applied inside its transaction passes
// the event on first (the rest of the chain and the write), which makes a
// later pass do nothing.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "core/bus/bus.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/table_utils.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/auth/auth_kestar.h"
#include "dbui/auth/role_priorities.h"
#include "dbui/auth/role_weights.h"
#include "dbui/auth/table_scan.h"
#include "dbui/datasets/mdb_connection.h"
#include "descriptions/keys_with_id.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/shell/authorization.h"

namespace {

constexpr char kSubRoles[] = "RTSUBROL";
constexpr char kElemRights[] = "RTELRIGT";
constexpr char kWeightField[] = "ВесПодроли";
constexpr char kDeveloperField[] = "РазрабРоли";
constexpr char kActionObjectField[] = "ОбъектДств";
constexpr int32_t kLocalAdministrator = 2;

struct TActionObjectPart {
  const char* Table;
  int32_t Kind;
  // Where the part's name comes from: the part's field, the named table,
  // its key and its name field.
  const char* Field;
  const char* NameTable;
  const char* NameField;
};
constexpr TActionObjectPart kActionObjectParts[] = {
    {"RTOBJALG", 1, "КодАлгорС", "RTALGS", "НазвАлгорС"},
    {"RTOBJTAB", 2, "КодТаблицы", "S_TABLES", "Название"},
    {"RTOBJDSK", 3, "КодМеню", "DESKMENU", "ИмяЭлемент"},
};

int32_t IntOf(TDataSet* DataSet, const char* Field) {
  TField* field = DataSet->FieldByName(Field);
  return field->IsNull() ? 0 : field->AsInteger();
}

// An insert, or a modification that changes the field.
bool Concerns(const TEvent_MeridDB_DataChange& Change, const char* Field) {
  if (Change.Operation == DC_INSERT) return true;
  if (Change.Operation != DC_MODIFY) return false;
  TField* field = Change.DataSet->FieldByName(Field);
  return field->Value() != field->OldValue();
}

// Role -> its sub-roles, from the stored links.
std::unordered_map<int32_t, std::vector<int32_t>> Links(tASubd* Database) {
  std::unordered_map<int32_t, std::vector<int32_t>> links;
  TTableScan scan(Database, kSubRoles);
  const int16_t role = scan.Field("Роль"), sub = scan.Field("Подроль");
  while (scan.Next()) links[scan.Int(role)].push_back(scan.Int(sub));
  return links;
}

// 1 when A is a direct sub-role of B, 2 when an indirect one, 5 otherwise;
// the widening stops when the reached set no longer grows, so a stored
// cycle ends it too.
int SearchRelation(const std::unordered_map<int32_t, std::vector<int32_t>>& links, int32_t A,
                   int32_t B) {
  auto direct = links.find(B);
  if (direct == links.end()) return RolesRelation_Unrelated;
  if (std::count(direct->second.begin(), direct->second.end(), A) > 0)
    return RolesRelation_Subrole_Direct;
  std::unordered_set<int32_t> reached(direct->second.begin(), direct->second.end());
  std::vector<int32_t> level(direct->second.begin(), direct->second.end());
  while (!level.empty()) {
    std::vector<int32_t> next;
    for (int32_t role : level) {
      auto subs = links.find(role);
      if (subs == links.end()) continue;
      for (int32_t sub : subs->second) {
        if (sub == A) return RolesRelation_Subrole_Indirect;
        if (reached.insert(sub).second) next.push_back(sub);
      }
    }
    level.swap(next);
  }
  return RolesRelation_Unrelated;
}

// The stored role (RTROLES) of Code; nil when there is none.
Owned<TDataSet> StoredRole(TCustomConnection* Connection, int32_t Code) {
  Owned<TDataSet> role(SelectByFieldValue(Connection, "RTROLES", "Код роли", tReqValue::Int(Code)));
  role->First();
  if (role->Eof()) role.reset();
  return role;
}

// The name of an action object's concrete part, trimmed; empty when its
// table or record is missing.
std::string PartName(TCustomConnection* Connection, const TActionObjectPart& Part,
                     TDataSet* Record) {
  ComPtr<ITableSpec> table;
  if (!GetIConnection(Connection)->GetDBSchemaSpec()->TryGetTableSpecByName(Part.NameTable, table))
    return std::string();
  TField* key = Record->FieldByName(Part.Field);
  Owned<TDataSet> named(
      SelectByFieldValue(Connection, Part.NameTable, Part.Field, tReqValue::Var(key->Value())));
  named->First();
  return named->Eof() ? std::string() : TrimmedText(named->FieldByName(Part.NameField)->AsString());
}

// Writes the name into the abstract part when it differs; whether it did.
bool PutName(TDataSet* Object, const std::string& Name) {
  TField* field = Object->FieldByName("НазвОбъДей");
  if (TrimmedText(field->AsString()) == Name) return false;
  field->SetAsString(Name);
  return true;
}

}  // namespace

// --- Triggers ---

void TKestarAuthorization::RegisterTriggers(bool Install) {
  TMeridDB_Connection* connection = GetConnection();
  auto set = [&](const std::string& table, const TComEventHandler& handler) {
    if (Install) {
      connection->RegisterTrigger(table, handler);
    } else if (TSBaseClass* holder = connection->FindProps(table)) {
      RemoveEventHandler(holder, kEvEngineTableTrigger, handler);
    }
  };
  set(kSubRoles, TComEventHandler::Bind<&TKestarAuthorization::trigger_Subrole>(this));
  for (const char* table : {kSubRoles, kElemRights})
    set(table, TComEventHandler::Bind<&TKestarAuthorization::trigger_RoleContent>(this));
  for (const TActionObjectPart& part : kActionObjectParts)
    set(part.Table, TComEventHandler::Bind<&TKestarAuthorization::trigger_ActionObject>(this));
  // The tables are remembered: at removal the database may be gone.
  if (Install && connection->DBMS() != nullptr) {
    TSchemaDef* schema = connection->DBMS()->Schema();
    for (int i = 0; i < schema->get_SubSchemaCount(); ++i) {
      TSubSchema* table = schema->get_SubSchema(i);
      const int field = table->FindField(kDeveloperField);
      if (field <= 0 || (table->get_SubSchemaField(field - 1)->GetFieldFlag() & kSfMain) != 0)
        continue;
      developerTables_.push_back(table->GetSubSchemaName());
    }
  }
  for (const std::string& table : developerTables_)
    set(table, TComEventHandler::Bind<&TKestarAuthorization::trigger_RoleDeveloper>(this));
  for (const char* table : kGuardedAuthorizationTables)
    set(table, TComEventHandler::Bind<&TKestarAuthorization::trigger_GuardedTable>(this));
  if (!Install) developerTables_.clear();
}

void TKestarAuthorization::CheckWriteRight(const std::string& Table, const char* Kind) {
  // Nobody logged in: the login road itself, or the database's making.
  if (login_.empty() || TAuthorizationTablesWrite::Active()) return;
  // A temporary table ("$" and letters) is the program's own scratch.
  if (!Table.empty() && Table[0] == '$') return;
  const bool guarded =
      std::any_of(std::begin(kGuardedAuthorizationTables), std::end(kGuardedAuthorizationTables),
                  [&](const char* t) { return SameText(t, Table); });
  if (!guarded && !TUserCodeRun::Active()) return;
  // The right the cards ask; all rights grant it.
  if (TTableRight::GetRight(this, Table, Kind)) return;
  throw EError(_stNotEnoughRights);
}

void TKestarAuthorization::trigger_GuardedTable(TComEvent& event) {
  const auto& change = *static_cast<TEvent_MeridDB_DataChange*>(event.Data);
  CheckWriteRight(GetTableName(change.DataSet), change.Operation == DC_INSERT   ? kRightKindInput
                                                : change.Operation == DC_DELETE ? kRightKindDelete
                                                                                : kRightKindChange);
}

void TKestarAuthorization::SetWriteGuard(bool LoggedIn) {
  TMeridDB_Connection* connection = GetConnection();
  tASubd* database = connection->DBMS();
  // A database the connection no longer holds is gone: nothing to take back.
  if (guardedDatabase_ != nullptr && guardedDatabase_ == database)
    guardedDatabase_->SetWriteGuard({});
  guardedDatabase_ = nullptr;
  if (!LoggedIn || database == nullptr) return;
  database->SetWriteGuard([this](const std::string& Table, TTableWriteKind Kind) {
    CheckWriteRight(Table, Kind == twkInput    ? kRightKindInput
                           : Kind == twkChange ? kRightKindChange
                                               : kRightKindDelete);
  });
  guardedDatabase_ = database;
}

void TKestarAuthorization::trigger_Subrole(TComEvent& event) {
  const auto& change = *static_cast<TEvent_MeridDB_DataChange*>(event.Data);
  if (!Concerns(change, "Подроль")) return;
  TDataSet* link = change.DataSet;
  const int32_t role = IntOf(link, "Роль");
  const int32_t sub = IntOf(link, "Подроль");
  Owned<TDataSet> subRole = StoredRole(Connection(), sub);
  if (subRole == nullptr) throw EError(Format("Запись подроли не найдена. Код роли: %d.", sub));
  if (IntOf(subRole.get(), "ВидПримен") == kServiceRoleUse)
    throw EError(Format(
        "Роль с кодом %d не может быть подролью другой роли, т. к. она является служебной.", sub));
  switch (GetRolesRelation(role, sub)) {
    case RolesRelation_Same:
      throw EError(Format("Роль не может быть подролью самой себя. Код роли: %d.", sub));
    case RolesRelation_Subrole_Direct:
    case RolesRelation_Subrole_Indirect:
      throw EError(
          Format("Роль с кодом %d не может быть подролью роли с кодом %d, т. к. роль с "
                 "кодом %d является подролью роли с кодом %d.",
                 sub, role, role, sub));
    case RolesRelation_Superrole_Direct:
      throw EError(Format("Роль с кодом %d уже является подролью роли с кодом %d.", sub, role));
    default:
      break;
  }
  if (IntOf(link, kDeveloperField) == kLocalAdministrator &&
      IntOf(subRole.get(), kDeveloperField) == kLocalAdministrator &&
      TKeyWithID_Long::Unpack(sub, TKeyWithID_Long::kMainKeyShift).NetAddr !=
          TKeyWithID_Long::Unpack(role, TKeyWithID_Long::kMainKeyShift).NetAddr)
    throw EError(
        Format("Роль %d не может быть подролью роли %d. Роль локального администратора "
               "не может входить в роль локального администратора с другой сетевой "
               "привязкой",
               sub, role));
  if (change.Operation != DC_INSERT) return;
  // First in the role's order: above the heaviest link, on a whole number.
  Owned<TDataSet> links(SelectByFieldValue(Connection(), kSubRoles, "Роль", tReqValue::Int(role)));
  double weight = 0;
  bool any = false;
  for (links->First(); !links->Eof(); links->Next()) {
    const double w = links->FieldByName(kWeightField)->AsFloat();
    weight = any ? std::max(weight, w) : w;
    any = true;
  }
  link->FieldByName(kWeightField)->SetAsFloat(any ? std::ceil(weight) + 1 : 1.0);
}

void TKestarAuthorization::trigger_RoleContent(TComEvent& event) {
  const auto& change = *static_cast<TEvent_MeridDB_DataChange*>(event.Data);
  const std::string table = GetTableName(change.DataSet);
  const char* watched;
  const char* other;
  const char* otherField;
  if (table == kSubRoles) {
    watched = "Роль";
    other = kElemRights;
    otherField = "Код роли";
  } else if (table == kElemRights) {
    watched = "Код роли";
    other = kSubRoles;
    otherField = "Роль";
  } else {
    throw EAuthorization(Format("Неверная таблица содержимого роли - \"%s\".", table.c_str()));
  }
  if (!Concerns(change, watched)) return;
  const int32_t role = IntOf(change.DataSet, watched);
  InTransaction(Connection(), {kSubRoles, kElemRights}, [&] {
    Owned<TDataSet> content(
        SelectByFieldValue(Connection(), other, otherField, tReqValue::Int(role)));
    content->First();
    if (!content->Eof())
      throw EError(
          Format("Нельзя доабвить в роль подроль, т. к. роль уже содержит элементарные "
                 "права. Код роли %d.",
                 role));
    PassEvent(event);
  });
}

void TKestarAuthorization::trigger_ActionObject(TComEvent& event) {
  const auto& change = *static_cast<TEvent_MeridDB_DataChange*>(event.Data);
  const std::string table = GetTableName(change.DataSet);
  const TActionObjectPart* part = nullptr;
  for (const TActionObjectPart& p : kActionObjectParts)
    if (table == p.Table) part = &p;
  if (part == nullptr)
    throw EAuthorization(Format("Неверная таблица объекта действия - \"%s\".", table.c_str()));
  TDataSet* record = change.DataSet;
  auto storedObject = [&] {
    Owned<TDataSet> object(SelectByFieldValue(Connection(), "RTOBJ", kActionObjectField,
                                              tReqValue::Int(IntOf(record, kActionObjectField))));
    object->First();
    if (object->Eof())
      throw ESException(
          "Не найдена абстрактная часть объекта действия. Возможно, нарушена целостность БД.");
    return object;
  };
  InTransaction(Connection(), {table, "RTOBJ"}, [&] {
    switch (change.Operation) {
      case DC_INSERT: {
        Owned<TDataSet> object(OpenEmptyTable(Connection(), "RTOBJ"));
        object->Append();
        PutName(object.get(), PartName(Connection(), *part, record));
        object->FieldByName("ВидОбДств")->SetAsInteger(part->Kind);
        object->Post();
        record->FieldByName(kActionObjectField)
            ->SetAsInteger(object->FieldByName(kActionObjectField)->AsInteger());
        break;
      }
      case DC_MODIFY: {
        Owned<TDataSet> object = storedObject();
        object->Edit();
        if (PutName(object.get(), PartName(Connection(), *part, record)))
          object->Post();
        else
          object->Cancel();
        break;
      }
      case DC_DELETE: {
        Owned<TDataSet> object = storedObject();
        PassEvent(event);
        object->Delete();
        break;
      }
    }
    PassEvent(event);
  });
}

void TKestarAuthorization::trigger_RoleDeveloper(TComEvent& event) {
  const auto& change = *static_cast<TEvent_MeridDB_DataChange*>(event.Data);
  if (change.Operation != DC_INSERT) return;
  TField* developer = change.DataSet->FieldByName(kDeveloperField);
  if (developer->IsNull()) developer->SetAsInteger(GetRolesDeveloper());
}

// --- Relations ---

bool TKestarAuthorization::IsSubRole(int32_t SubRole, int32_t Role) {
  return SearchRelation(Links(GetConnection()->DBMS()), SubRole, Role) != RolesRelation_Unrelated;
}

TRolesRelation TKestarAuthorization::GetRolesRelation(int32_t Role1, int32_t Role2) {
  if (Role1 == Role2) return RolesRelation_Same;
  const auto links = Links(GetConnection()->DBMS());
  const int down = SearchRelation(links, Role1, Role2);
  if (down != RolesRelation_Unrelated) return static_cast<TRolesRelation>(down);
  switch (SearchRelation(links, Role2, Role1)) {
    case RolesRelation_Subrole_Direct:
      return RolesRelation_Superrole_Direct;
    case RolesRelation_Subrole_Indirect:
      return RolesRelation_Superrole_Indirect;
    default:
      return RolesRelation_Unrelated;
  }
}

TDataSet* TKestarAuthorization::GetRoleElemRights(int32_t Role) {
  tASubd* db = GetConnection()->DBMS();
  std::string limits;
  for (const TEffectiveRight& right : EffectiveElemRights(db, ExpandRoles(db, {Role})))
    limits += GetSelectStr("КодЭлПрава", slEqual, right.ElemRight);
  Owned<TDataSet> rights(CreateTable(Connection(), kElemRights));
  if (limits.empty()) {
    MakeEmpty(rights.get());
  } else {
    AddReqStr(rights.get(), GetListSelects(opOr, false, limits));
    rights->Open();
  }
  return rights.release();
}

// --- The order of sub-roles ---

std::vector<std::pair<double, int32_t>> TKestarAuthorization::LinksOf(int32_t Role) {
  Owned<TDataSet> links(SelectByFieldValue(Connection(), kSubRoles, "Роль", tReqValue::Int(Role)));
  std::vector<std::pair<double, int32_t>> order;
  for (links->First(); !links->Eof(); links->Next())
    order.emplace_back(links->FieldByName(kWeightField)->AsFloat(), IntOf(links.get(), "Подроль"));
  return order;
}

void TKestarAuthorization::ChangeSubrolePriority(int32_t Role, int32_t SubRole, bool& Changed,
                                                 bool Up) {
  Changed = false;
  if (MoveSubrole(Role, SubRole, Up, Changed)) return;
  InTransaction(Connection(), {kSubRoles}, [&] {
    Owned<tTable> links(OpenTable(GetConnection()->DBMS(), kSubRoles));
    auto* selection = As<tTabSelect>(links.get());
    selection->KeySelect(opAnd, ftEqual, "Роль", &Role);
    tBatchModifyPtr batch = CreateBatchModify(selection);
    new TBMHAdjustWeights(batch.get(), LinksOf(Role));
    batch->ModifyRecords(nullptr);
    Changed = true;
    MoveSubrole(Role, SubRole, Up, Changed);
  });
}

bool TKestarAuthorization::MoveSubrole(int32_t Role, int32_t SubRole, bool Up, bool& Changed) {
  std::vector<std::pair<double, int32_t>> order = LinksOf(Role);
  std::stable_sort(order.begin(), order.end(), [Up](const auto& a, const auto& b) {
    return Up ? a.first > b.first : a.first < b.first;
  });
  auto at = std::find_if(order.begin(), order.end(),
                         [SubRole](const auto& link) { return link.second == SubRole; });
  if (at == order.end())
    throw ESException(
        Format("Запись подроли не найдена. Код роли: %d, код подроли: %d", Role, SubRole));
  const size_t i = static_cast<size_t>(at - order.begin());
  if (i == 0) return true;
  const TSubroleMove move = PlanSubroleMove(order, i, Up);
  if (!move.Done) return false;
  Owned<TDataSet> links(SelectByFieldValue(Connection(), kSubRoles, "Роль", tReqValue::Int(Role)));
  for (links->First(); !links->Eof(); links->Next()) {
    if (IntOf(links.get(), "Подроль") != move.SubRole) continue;
    links->Edit();
    links->FieldByName(kWeightField)->SetAsFloat(move.Weight);
    links->Post();
    Changed = true;
    break;
  }
  return true;
}
