// The correction routines of the integrity check, by check and by who runs
// it. Each deletes only what belongs to its developer of roles; the
// developer's variants report what they see and delete nothing.
#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "core/text/words.h"
#include "dblayer/startup/subd.h"
#include "dbui/auth/auth_safety.h"
#include "dbui/auth/auth_safety_parts.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/db_transactions.h"

using namespace safety;

namespace {

TMeridDB_Connection* ConnectionOf(TDataSet* DataSet) {
  return As<TMeridDB_Table>(DataSet)->Connection();
}

// --- Check 1 ---

constexpr char _SOthersHeader[] = "Записи локального администратора.";

void OthersNone(TStream* Protocol, bool& Found, bool& Fixed, bool& Fatal) {
  Line(Protocol, _SOthersHeader);
  Found = Fixed = Fatal = false;
}

// --- Check 2 ---

// Whether To is reached from From along sub-role links within Roles.
bool Reaches(const TRoles& Links, const std::set<int32_t>& Roles, int32_t From, int32_t To) {
  std::set<int32_t> seen;
  std::vector<int32_t> next{From};
  while (!next.empty()) {
    const int32_t role = next.back();
    next.pop_back();
    auto subs = Links.Subs.find(role);
    if (subs == Links.Subs.end()) continue;
    for (int32_t sub : subs->second) {
      if (sub == To) return true;
      if (Roles.count(sub) != 0 && seen.insert(sub).second) next.push_back(sub);
    }
  }
  return false;
}

// The cycles among the damaged roles: groups of roles that reach each
// other, in the dataset's order; a role that only holds a cycle is in none.
void WriteCycles(TDataSet* Roles, TStream* Protocol) {
  const TRoles links = ReadRoles(ConnectionOf(Roles)->DBMS());
  std::vector<int32_t> order = CodesOf(Roles, "Код роли");
  std::map<int32_t, std::string> lines;
  for (Roles->First(); !Roles->Eof(); Roles->Next())
    lines[IntOf(Roles, "Код роли")] = RoleLine(Roles);
  const std::set<int32_t> damaged(order.begin(), order.end());
  std::set<int32_t> listed;
  Line(Protocol, "  В БД обнаружены циклы в структуре подчинения ролей:");
  bool first = true;
  for (int32_t role : order) {
    if (listed.count(role) != 0 || !Reaches(links, damaged, role, role)) continue;
    if (!first) Line(Protocol);
    first = false;
    for (int32_t other : order) {
      if (other != role &&
          !(Reaches(links, damaged, role, other) && Reaches(links, damaged, other, role)))
        continue;
      listed.insert(other);
      auto line = lines.find(other);
      Line(Protocol, line != lines.end()
                         ? line->second
                         : Format("  [%d] <Не удалось получить название роли>", other));
    }
  }
}

void CorrectRolesCycles(TDataSet* Roles, TStream* Protocol, int32_t Developer, bool& Fixed,
                        bool& Fatal) {
  WriteCycles(Roles, Protocol);
  Line(Protocol, "Следующие роли, входящие в циклы и/или их (циклы) содержащие, будут удалены:");
  int own = 0, others = 0;
  for (Roles->First(); !Roles->Eof(); Roles->Next()) {
    if (IntOf(Roles, kDeveloperField) != Developer) {
      ++others;
      continue;
    }
    Line(Protocol, RoleLine(Roles));
    ++own;
  }
  Line(Protocol, Format("Всего - %d.", own));
  DeleteWhere(Roles, [&](TDataSet* r) { return IntOf(r, kDeveloperField) == Developer; });
  Fatal = others > 0;
  Fixed = !Fatal;
}

// --- Check 3 ---

std::string ServiceRolesText(const char* Whose) {
  return Format("  Обнаружено несколько служебных ролей %s", Whose);
}

// --- Check 5 ---

void CorrectUnrelatedParts(TDataSet* Objects, TStream* Protocol, int32_t Developer, bool& Fixed,
                           bool& NotAllFixed) {
  const std::vector<int32_t> codes = CodesOf(Objects, kActionObjectField);
  Line(Protocol,
       "  В БД были обнаружены абстрактные части объектов действия, не связанные\r\n"
       "с конкретными.\r\n  Коды объектов действия:");
  Codes(Protocol, codes);
  const int n = static_cast<int>(codes.size());
  Line(Protocol,
       Format("  Всего %d %s.", n, GetWordForm(n, "объект", "объекта", "объектов").c_str()));
  Fixed = NotAllFixed = false;
  if (Developer == kDeveloper) return;
  const int deleted =
      DeleteWhere(Objects, [&](TDataSet* o) { return IntOf(o, kDeveloperField) == Developer; });
  Fixed = deleted == n;
  NotAllFixed = !Fixed;
  Line(Protocol, Fixed ? "  Все они были удалены." : "  Не все они были удалены.");
}

// --- Check 6 ---

void CorrectConcreteParts(const std::vector<TDataSet*>& Parts, TStream* Protocol, int32_t Developer,
                          bool& Fixed, bool& NotAllFixed) {
  std::vector<int32_t> codes;
  int total = 0;
  for (TDataSet* part : Parts)
    for (int32_t code : CodesOf(part, kActionObjectField)) {
      ++total;
      if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
  Line(Protocol,
       "В БД обнаружены несколько конкретных частей объектов действия, ссылающихся на одну "
       "абстрактную.\rКоды объектов: ");
  Codes(Protocol, codes);
  Fixed = NotAllFixed = false;
  if (Developer == kDeveloper) return;
  int deleted = 0;
  for (TDataSet* part : Parts)
    deleted +=
        DeleteWhere(part, [&](TDataSet* p) { return IntOf(p, kDeveloperField) == Developer; });
  Fixed = deleted == total;
  NotAllFixed = !Fixed;
  Line(Protocol, Fixed ? "  Все некорректные конекретные части были удалены."
                       : "  Не все некорректные конекретные части были удалены.");
}

}  // namespace

// --- Check 1 ---

void AuthorizationSafety_OthersRecords_LocalAdmin(TMeridDB_Connection*, TStream* Protocol,
                                                  bool& Found, bool& Fixed, bool& Fatal) {
  OthersNone(Protocol, Found, Fixed, Fatal);
}

void AuthorizationSafety_OthersRecords_Developer(TMeridDB_Connection*, TStream* Protocol,
                                                 bool& Found, bool& Fixed, bool& Fatal) {
  OthersNone(Protocol, Found, Fixed, Fatal);
}

void AuthorizationSafety_OthersRecords_RegionalAdmin(TMeridDB_Connection* Connection,
                                                     TStream* Protocol, bool& Found, bool& Fixed,
                                                     bool& Fatal) {
  Line(Protocol, _SOthersHeader);
  Found = false;
  std::vector<TSubSchema*> tables;
  TSchemaDef* schema = Connection->DBMS()->Schema();
  std::vector<std::string> names;
  for (int i = 0; i < schema->get_SubSchemaCount(); ++i) {
    TSubSchema* table = schema->get_SubSchema(i);
    const int field = table->FindField(kDeveloperField);
    if (field <= 0 || (table->get_SubSchemaField(field - 1)->GetFieldFlag() & kSfMain) != 0)
      continue;
    tables.push_back(table);
    names.push_back(table->GetSubSchemaName());
  }
  InTransaction(Connection, names, [&] {
    for (TSubSchema* table : tables) {
      Owned<TMeridDB_Table> records =
          RecordsWhere(Connection, table->GetSubSchemaName(),
                       [](TDataSet* r) { return IntOf(r, kDeveloperField) == kLocalAdmin; });
      const int count = records->RecordCount();
      if (count == 0) continue;
      if (!Found) Line(Protocol, "  В БД обнаружены записи локального администратора:");
      Found = true;
      Line(Protocol, Format("  в таблице %s \"%s\" - %d", table->GetSubSchemaName().c_str(),
                            table->GetSubSchemaTitle().c_str(), count));
      DeleteWhere(records.get(), [](TDataSet*) { return true; });
    }
  });
  if (Found) Line(Protocol, "  Все они были удалены.");
  Fixed = true;
  Fatal = false;
}

// --- Check 2 ---

void AuthorizationSafety_CorrectRolesCycles_LocalAdmin(TDataSet* Roles, TStream* Protocol,
                                                       bool& Fixed, bool& Fatal) {
  CorrectRolesCycles(Roles, Protocol, kLocalAdmin, Fixed, Fatal);
}

void AuthorizationSafety_CorrectRolesCycles_RegionalAdmin(TDataSet* Roles, TStream* Protocol,
                                                          bool& Fixed, bool& Fatal) {
  CorrectRolesCycles(Roles, Protocol, kRegionalAdmin, Fixed, Fatal);
}

void AuthorizationSafety_CorrectRolesCycles_Developer(TDataSet* Roles, TStream* Protocol,
                                                      bool& Fixed, bool& Fatal) {
  WriteCycles(Roles, Protocol);
  Fixed = Fatal = false;
}

// --- Check 3 ---

void AuthorizationSafety_CorrectMultipleServiceRoles_LocalAdmin(TDataSet*, TStream* Protocol,
                                                                bool& Fixed, bool& Fatal) {
  Line(Protocol, ServiceRolesText("разработчика и/или регионального администратора"));
  Fixed = false;
  Fatal = true;
}

void AuthorizationSafety_CorrectMultipleServiceRoles_RegionalAdmin(TDataSet* Roles,
                                                                   TStream* Protocol, bool& Fixed,
                                                                   bool& Fatal) {
  bool allRegional = true;
  for (Roles->First(); !Roles->Eof(); Roles->Next())
    allRegional = allRegional && IntOf(Roles, kDeveloperField) == kRegionalAdmin;
  if (!allRegional) {
    Line(Protocol, ServiceRolesText("разработчика"));
    Fixed = false;
    Fatal = true;
    return;
  }
  Line(Protocol, ServiceRolesText("регионального администратора"));
  Line(Protocol, "  Удалены следующие роли:");
  bool first = true;
  for (Roles->First(); !Roles->Eof(); Roles->Next()) {
    if (!first) Line(Protocol, RoleLine(Roles));
    first = false;
  }
  first = true;
  DeleteWhere(Roles, [&](TDataSet*) { return !std::exchange(first, false); });
  Fixed = true;
  Fatal = false;
}

void AuthorizationSafety_CorrectMultipleServiceRoles_Developer(TDataSet* Roles, TStream* Protocol,
                                                               bool& Fixed, bool& Fatal) {
  const std::pair<int32_t, const char*> levels[] = {
      {kDeveloper, "разработчика"}, {kRegionalAdmin, "регионального администратора"}};
  for (const auto& [developer, whose] : levels) {
    std::vector<std::string> lines;
    for (Roles->First(); !Roles->Eof(); Roles->Next())
      if (IntOf(Roles, kDeveloperField) == developer) lines.push_back(RoleLine(Roles));
    if (lines.empty()) continue;
    Line(Protocol, ServiceRolesText(whose));
    for (const std::string& line : lines) Line(Protocol, line);
  }
  Fixed = Fatal = false;
}

// --- Check 5 ---

void AuthorizationSafety_CorrectUnrelatedActionObjectAbstractParts_LocalAdmin(TDataSet* Objects,
                                                                              TStream* Protocol,
                                                                              bool& Fixed,
                                                                              bool& NotAllFixed) {
  CorrectUnrelatedParts(Objects, Protocol, kLocalAdmin, Fixed, NotAllFixed);
}

void AuthorizationSafety_CorrectUnrelatedActionObjectAbstractParts_RegionalAdmin(
    TDataSet* Objects, TStream* Protocol, bool& Fixed, bool& NotAllFixed) {
  CorrectUnrelatedParts(Objects, Protocol, kRegionalAdmin, Fixed, NotAllFixed);
}

void AuthorizationSafety_CorrectUnrelatedActionObjectAbstractParts_Developer(TDataSet* Objects,
                                                                             TStream* Protocol,
                                                                             bool& Fixed,
                                                                             bool& NotAllFixed) {
  CorrectUnrelatedParts(Objects, Protocol, kDeveloper, Fixed, NotAllFixed);
}

// --- Check 6 ---

void AuthorizationSafety_CorrectMultipleActionObjectConcreteParts_LocalAdmin(
    const std::vector<TDataSet*>& Parts, TStream* Protocol, bool& Fixed, bool& NotAllFixed) {
  CorrectConcreteParts(Parts, Protocol, kLocalAdmin, Fixed, NotAllFixed);
}

void AuthorizationSafety_CorrectMultipleActionObjectConcreteParts_RegionalAdmin(
    const std::vector<TDataSet*>& Parts, TStream* Protocol, bool& Fixed, bool& NotAllFixed) {
  CorrectConcreteParts(Parts, Protocol, kRegionalAdmin, Fixed, NotAllFixed);
}

void AuthorizationSafety_CorrectMultipleActionObjectConcreteParts_Developer(
    const std::vector<TDataSet*>& Parts, TStream* Protocol, bool& Fixed, bool& NotAllFixed) {
  CorrectConcreteParts(Parts, Protocol, kDeveloper, Fixed, NotAllFixed);
}
