#include "dbui/auth/auth_safety.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "core/bus/bus.h"
#include "core/dates/long_date_text.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "dblayer/startup/subd.h"
#include "dbui/auth/auth_safety_parts.h"
#include "dbui/auth/table_scan.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "lib/log/exception_report.h"
#include "lib/progress/progress.h"
#include "lib/progress/static_text.h"
#include "platform/classes/dataset.h"
#include "platform/classes/handle_stream.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "uiframework/datasets/db_transactions.h"

using namespace safety;

namespace {

constexpr char _SOthersRecordsUnanswered[] =
    "Не удалось проверить наличие чужих записей в БД.\rОбратитесь к разработчику.";
constexpr char _SRolesCyclesUnanswered[] =
    "В БД обнаружены циклы в структуре подчинения ролей. Ошибка не была исправлена.\r"
    "Обратитесь к разработчику";
constexpr char _SServiceRolesUnanswered[] =
    "  В БД обнаружено несколько служебных ролей регионального администратора и/или "
    "разработчика.Ошибка не была исправлена.\r\n  Обратитесь к разработчику";
constexpr char _SUnrelatedPartsUnanswered[] =
    "В БД обнаружены абстрактные части объектов действия, не связанные с конкретными. "
    "Ошибка не была исправлена.\r\nОбратитесь к разработчику";
constexpr char _SConcretePartsUnanswered[] =
    "  В БД обнаружены несколько конкретных частей объектов действия, ссылающихся на одну "
    "абстрактную. Ошибка не была исправлена.\r\n  Обратитесь к разработчику";

constexpr char _SSummaryClean[] = "Проверка завершена";
constexpr char _SSummaryAllFixed[] =
    "Проверка завершена. В ходе проверки выявлены наружения целостности БД, все они исправлены";
constexpr char _SSummarySomeLeft[] =
    "Проверка завершена. В ходе проверки выявлены наружения целостности БД, некоторые из "
    "которых не удалось исправить";
constexpr char _SSummaryFatal[] =
    "НИМАНИЕ! База данных серьёзно повреждена. Необходимо переустановить программу.\r\n"
    "Из БД были удалены права на ряд объектов, работа с ней без переустановки невозможна.";

constexpr int kServiceRoleUse = 2;

struct TCheckResult {
  bool Found = false;
  bool Fixed = true;
  bool Fatal = false;
};

// Action object -> the kinds of its concrete parts, one entry a part.
std::map<int32_t, std::vector<int32_t>> ReadConcreteParts(tASubd* Database) {
  std::map<int32_t, std::vector<int32_t>> parts;
  for (const TConcretePart& part : kConcreteParts) {
    TTableScan scan(Database, part.Table);
    const int16_t object = scan.Field(kActionObjectField);
    while (scan.Next()) parts[scan.Int(object)].push_back(part.Kind);
  }
  return parts;
}

template <class Data>
void Ask(std::string_view Event, Data& data, const char* Unanswered) {
  SendEvent(GetAppEventList(), Event, &data);
  if (data.Handled == 0) throw EError(Unanswered);
}

// Hands the damaged records to the hosting program.
TCheckResult AskAbout(std::string_view Event, TDataSet* Records, TStream* Protocol,
                      const char* Unanswered) {
  TEvent_SafetyDamagedRecords data;
  data.Records = Records;
  data.Protocol = Protocol;
  Ask(Event, data, Unanswered);
  return {true, data.Fixed, data.Fatal};
}

// --- The checks; each returns what it found and did ---

TCheckResult OthersRecords(TMeridDB_Connection* Connection, TStream* Protocol) {
  TEvent_SafetyOthersRecords data;
  data.Connection = Connection;
  data.Protocol = Protocol;
  Ask(kEvSafetyOthersRecords, data, _SOthersRecordsUnanswered);
  return {data.Found, data.Fixed, data.Fatal};
}

// Roles with no sub-role among the remaining ones are dropped until the set
// stays: what is left lies on a cycle or holds one.
std::set<int32_t> RolesInCycles(const TRoles& Roles) {
  std::set<int32_t> left;
  for (const auto& [code, use] : Roles.Use) left.insert(code);
  for (bool shrunk = true; shrunk;) {
    shrunk = false;
    for (auto it = left.begin(); it != left.end();) {
      auto subs = Roles.Subs.find(*it);
      const bool holds =
          subs != Roles.Subs.end() && std::any_of(subs->second.begin(), subs->second.end(),
                                                  [&](int32_t s) { return left.count(s) != 0; });
      if (holds) {
        ++it;
      } else {
        it = left.erase(it);
        shrunk = true;
      }
    }
  }
  return left;
}

TCheckResult RolesCycles(TMeridDB_Connection* Connection, TStream* Protocol) {
  TCheckResult result;
  InTransaction(Connection, {"RTROLES"}, [&] {
    const std::set<int32_t> damaged = RolesInCycles(ReadRoles(Connection->DBMS()));
    if (damaged.empty()) return;
    Owned<TMeridDB_Table> roles = RecordsWhere(Connection, "RTROLES", [&](TDataSet* r) {
      return damaged.count(IntOf(r, "Код роли")) != 0;
    });
    result = AskAbout(kEvSafetyRolesCycles, roles.get(), Protocol, _SRolesCyclesUnanswered);
  });
  return result;
}

TCheckResult MultipleServiceRoles(TMeridDB_Connection* Connection, TStream* Protocol) {
  TCheckResult result;
  InTransaction(Connection, {"RTROLES"}, [&] {
    const TRoles all = ReadRoles(Connection->DBMS());
    std::map<int32_t, int> perLevel;
    for (const auto& [code, use] : all.Use) {
      const int32_t developer = all.Developer.at(code);
      if (use == kServiceRoleUse && (developer == kRegionalAdmin || developer == kDeveloper))
        ++perLevel[developer];
    }
    auto damaged = [&](TDataSet* r) {
      const int32_t developer = IntOf(r, kDeveloperField);
      return IntOf(r, "ВидПримен") == kServiceRoleUse &&
             (developer == kRegionalAdmin || developer == kDeveloper) && perLevel[developer] > 1;
    };
    if (std::none_of(perLevel.begin(), perLevel.end(), [](auto& p) { return p.second > 1; }))
      return;
    Owned<TMeridDB_Table> roles = RecordsWhere(Connection, "RTROLES", damaged);
    result =
        AskAbout(kEvSafetyMultipleServiceRoles, roles.get(), Protocol, _SServiceRolesUnanswered);
  });
  return result;
}

// Repaired here: the links go, the service roles stay.
TCheckResult ServiceSubRoles(TMeridDB_Connection* Connection, TStream* Protocol) {
  TCheckResult result;
  InTransaction(Connection, {"RTSUBROL"}, [&] {
    const TRoles all = ReadRoles(Connection->DBMS());
    auto isService = [&](int32_t role) {
      auto it = all.Use.find(role);
      return it != all.Use.end() && it->second == kServiceRoleUse;
    };
    Owned<TMeridDB_Table> links = RecordsWhere(
        Connection, "RTSUBROL", [&](TDataSet* link) { return isService(IntOf(link, "Подроль")); });
    if (links->RecordCount() == 0) return;
    Owned<TMeridDB_Table> roles(Connection->OpenDataSet("RTROLES", true));
    auto roleLine = [&](int32_t code) {
      for (roles->First(); !roles->Eof(); roles->Next())
        if (IntOf(roles.get(), "Код роли") == code) return RoleLine(roles.get());
      return Format("  [%d] ", code);
    };
    for (links->First(); !links->Eof(); links->Next())
      Line(Protocol,
           roleLine(IntOf(links.get(), "Роль")) + " - " + roleLine(IntOf(links.get(), "Подроль")));
    DeleteWhere(links.get(), [](TDataSet*) { return true; });
    Line(Protocol,
         "  Служебные роли исключены из ролей, в которые они входили как подроли (но не "
         "удалены).");
    result.Found = true;
  });
  return result;
}

TCheckResult UnrelatedAbstractParts(TMeridDB_Connection* Connection, TStream* Protocol) {
  TCheckResult result;
  InTransaction(Connection, {"RTOBJ"}, [&] {
    const auto parts = ReadConcreteParts(Connection->DBMS());
    Owned<TMeridDB_Table> objects = RecordsWhere(Connection, "RTOBJ", [&](TDataSet* object) {
      return parts.count(IntOf(object, kActionObjectField)) == 0;
    });
    if (objects->RecordCount() == 0) return;
    // The event has no fatal flag: a handler leaves it false.
    result = AskAbout(kEvSafetyUnrelatedAbstractParts, objects.get(), Protocol,
                      _SUnrelatedPartsUnanswered);
  });
  return result;
}

TCheckResult MultipleConcreteParts(TMeridDB_Connection* Connection, TStream* Protocol) {
  // Action object -> the tables that hold a part of it.
  std::map<int32_t, std::set<const char*>> tables;
  for (const TConcretePart& part : kConcreteParts) {
    TTableScan scan(Connection->DBMS(), part.Table);
    const int16_t object = scan.Field(kActionObjectField);
    while (scan.Next()) tables[scan.Int(object)].insert(part.Table);
  }
  std::vector<Owned<TMeridDB_Table>> damaged;
  TEvent_SafetyConcreteParts data;
  for (const TConcretePart& part : kConcreteParts) {
    Owned<TMeridDB_Table> records = RecordsWhere(Connection, part.Table, [&](TDataSet* r) {
      return tables[IntOf(r, kActionObjectField)].size() > 1;
    });
    if (records->RecordCount() == 0) continue;
    data.Records.push_back(records.get());
    damaged.push_back(std::move(records));
  }
  if (damaged.empty()) return {};
  data.Protocol = Protocol;
  Ask(kEvSafetyMultipleConcreteParts, data, _SConcretePartsUnanswered);
  return {true, data.Fixed, data.Fatal};
}

// The kind of the first concrete table that holds the object, 0 for none.
int32_t KindOfFirstPart(tASubd* Database, int32_t Object) {
  for (const TConcretePart& part : kConcreteParts) {
    TTableScan scan(Database, part.Table);
    const int16_t field = scan.Field(kActionObjectField);
    while (scan.Next())
      if (scan.Int(field) == Object) return part.Kind;
  }
  return 0;
}

// Repaired here: the kind follows the one concrete part.
TCheckResult ActionObjectKinds(TMeridDB_Connection* Connection, TStream* Protocol) {
  const auto parts = ReadConcreteParts(Connection->DBMS());
  auto wrongKind = [&](TDataSet* object) {
    auto it = parts.find(IntOf(object, kActionObjectField));
    return it != parts.end() && it->second.size() == 1 &&
           it->second.front() != IntOf(object, "ВидОбДств");
  };
  int found = 0, repaired = 0;
  bool failed = false;
  try {
    InTransaction(Connection, {"RTOBJ", "RTOBJALG", "RTOBJDSK", "RTOBJTAB"}, [&] {
      Owned<TMeridDB_Table> objects = RecordsWhere(Connection, "RTOBJ", wrongKind);
      found = objects->RecordCount();
      std::vector<int32_t> codes = CodesOf(objects.get(), kActionObjectField);
      std::sort(codes.begin(), codes.end());
      for (int32_t code : codes) {
        const int32_t kind = KindOfFirstPart(Connection->DBMS(), code);
        if (kind == 0) continue;
        for (objects->First(); !objects->Eof(); objects->Next()) {
          if (IntOf(objects.get(), kActionObjectField) != code) continue;
          objects->Edit();
          objects->FieldByName("ВидОбДств")->SetAsInteger(kind);
          objects->Post();
          ++repaired;
          break;
        }
      }
    });
  } catch (const Exception&) {
    failed = true;
  }
  if (found == 0) return {};
  std::string line = Format("  Обнаружено объектов действия с некорректным видом %d, ", found);
  if (failed) {
    line += "исправить не удалось.";
  } else if (repaired == found) {
    line += "все они были исправлены.";
  } else {
    line += Format("из них исправлено %d.", repaired);
  }
  Line(Protocol, line);
  return {true, !failed && repaired == found, false};
}

// Code of a part's named record -> its trimmed name.
std::map<int32_t, std::string> PartNames(tASubd* Database, const TConcretePart& Part) {
  std::map<int32_t, std::string> names;
  TTableScan named(Database, Part.NameTable);
  const int16_t key = named.Field(Part.Field), name = named.Field(Part.NameField);
  std::map<int32_t, std::string> byKey;
  while (named.Next()) byKey[named.Int(key)] = named.Text(name);
  TTableScan parts(Database, Part.Table);
  const int16_t object = parts.Field(kActionObjectField), code = parts.Field(Part.Field);
  while (parts.Next()) names[parts.Int(object)] = byKey[parts.Int(code)];
  return names;
}

// Repaired here: the name follows the one concrete part.
TCheckResult ActionObjectNames(TMeridDB_Connection* Connection, TStream* Protocol) {
  int incorrect = 0, repaired = 0, cut = 0;
  InTransaction(Connection, {"RTOBJ"}, [&] {
    const auto parts = ReadConcreteParts(Connection->DBMS());
    for (const TConcretePart& part : kConcreteParts) {
      const std::map<int32_t, std::string> names = PartNames(Connection->DBMS(), part);
      Owned<TMeridDB_Table> objects = RecordsWhere(Connection, "RTOBJ", [&](TDataSet* object) {
        const int32_t code = IntOf(object, kActionObjectField);
        auto kinds = parts.find(code);
        auto name = names.find(code);
        return kinds != parts.end() && kinds->second.size() == 1 && name != names.end() &&
               TrimmedText(object->FieldByName("НазвОбъДей")->AsString()) != name->second;
      });
      for (objects->First(); !objects->Eof(); objects->Next()) {
        TField* field = objects->FieldByName("НазвОбъДей");
        const std::string old = TrimmedText(field->AsString());
        const std::string& name = names.at(IntOf(objects.get(), kActionObjectField));
        ++incorrect;
        objects->Edit();
        field->SetAsString(name);
        objects->Post();
        const std::string stored = TrimmedText(field->AsString());
        if (stored != old) ++repaired;
        if (stored != name) ++cut;
      }
    }
  });
  if (incorrect == 0) return {};
  Line(Protocol, Format("  Обнаружено объектов действия с некорректным названием - %d исправлено "
                        "- %d.",
                        incorrect, repaired));
  if (cut > 0)
    Line(Protocol, Format("  Названий обрезано из-за недостаточного размера поля - %d.", cut));
  return {true, repaired == incorrect, false};
}

struct TCheck {
  const char* Header;  // nil: the correction routines write it
  TCheckResult (*Run)(TMeridDB_Connection*, TStream*);
};
constexpr TCheck kChecks[] = {
    {nullptr, &OthersRecords},
    {"Циклы в структуре подчинения ролей", &RolesCycles},
    {"Несколько служебных ролей одного уровня", &MultipleServiceRoles},
    {"Служебные подроли", &ServiceSubRoles},
    {"Несвязанные абстрактные части объектов действия", &UnrelatedAbstractParts},
    {"Несколько конкретных частей объектов действия на одну абстрактную", &MultipleConcreteParts},
    {"Вид объектов действия", &ActionObjectKinds},
    {"Названия объектов действия", &ActionObjectNames},
};

// The roles the database cannot do without lose what they hold, so that
// nobody works with rights that a damaged structure gave.
void DeleteDeveloperRoleContents(TMeridDB_Connection* Connection) {
  const TRoles roles = ReadRoles(Connection->DBMS());
  auto ofDeveloper = [&](int32_t role) {
    auto it = roles.Developer.find(role);
    return it != roles.Developer.end() && it->second == kDeveloper;
  };
  InTransaction(Connection, {"RTSUBROL", "RTELRIGT"}, [&] {
    const std::pair<const char*, const char*> contents[] = {{"RTSUBROL", "Роль"},
                                                            {"RTELRIGT", "Код роли"}};
    for (const auto& [table, field] : contents) {
      Owned<TMeridDB_Table> records(Connection->OpenDataSet(table, true));
      DeleteWhere(records.get(), [&](TDataSet* r) { return ofDeveloper(IntOf(r, field)); });
    }
  });
}

}  // namespace

TSafetyRunResult RunAuthorizationSafetyChecks(TMeridDB_Connection* Connection,
                                              const std::string& FileName) {
  TSafetyRunResult run;
  if (Connection->GetAuthorization() == nullptr) return run;
  Owned<TFileStream> protocol = OpenAppendedProtocol(FileName);
  const TDateTime now = Now();
  Line(protocol.get(), Format("Протокол проверки целостности БД, связанной с санкционированием."
                              "\r\n%s, %s.",
                              LongDateText(now).c_str(), LongTimeText(now).c_str()));
  Owned<tProgress> progress =
      CreateProgressWindowDef("Контроль целостности таблиц санкционирования", "", true, 0);
  int done = 0;
  for (const TCheck& check : kChecks) {
    if (check.Header != nullptr) Line(protocol.get(), check.Header);
    const TCheckResult result = check.Run(Connection, protocol.get());
    if (!result.Found) Line(protocol.get(), _SSafetyNoProblems);
    Line(protocol.get());
    run.Found = run.Found || result.Found;
    if (result.Found) {
      run.Fixed = run.Fixed && result.Fixed;
      if (!result.Fixed) run.Fatal = result.Fatal;
    }
    if (progress != nullptr) progress->UpdateRatio(static_cast<float>(++done) / std::size(kChecks));
    if (run.Fatal) {
      DeleteDeveloperRoleContents(Connection);
      break;
    }
  }
  run.Summary = !run.Found  ? _SSummaryClean
                : run.Fixed ? _SSummaryAllFixed
                : run.Fatal ? _SSummaryFatal
                            : _SSummarySomeLeft;
  Wrapped(protocol.get(), run.Summary, 0);
  Line(protocol.get(), WrapStaticTextEx("\x03--- * ---", kProtocolWidth, 0));
  Line(protocol.get());
  return run;
}
