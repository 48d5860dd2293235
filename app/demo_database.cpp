#include "app/demo_database.h"

#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "app/demo_addresses.h"
#include "app/demo_deskmenu.h"
#include "app/demo_guests.h"
#include "app/demo_reports.h"
#include "app/demo_standins.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "core/sys/resources.h"
#include "dblayer/records/operation_password.h"
#include "dblayer/startup/ks_init.h"
#include "dblayer/startup/net_cnf.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/table_files.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/password_hash.h"
#include "descriptions/schema/ks_descr.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/os/lock.h"
#include "platform/rtl/format.h"
#include "uiframework/shell/authorization.h"
#include "uiframework/shell/program_params.h"

namespace {

os::FileSystem& Fs() { return *os::CurrentFileSystem(); }

[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
  throw ELog(EError(Format("Не удалось создать демонстрационную базу данных: %s \"%s\" (%s).",
                           what.c_str(), path.c_str(), os::ErrorText(err).c_str())),
             1);
}

// Holds an exclusive lock of the file for its life.
class LockFile {
 public:
  explicit LockFile(const std::string& path) {
    int err = Fs().Open(path, os::kOpenReadWrite | os::kOpenCreate, 0600, &file_);
    if (err == 0) err = os::LockRange(file_->Fd(), 0, 1, os::LockKind::kExclusive, true);
    if (err != 0) Fail("блокировка", path, err);
  }

 private:
  std::unique_ptr<os::File> file_;
};

void WriteWhole(const std::string& path, const std::string& bytes) {
  std::unique_ptr<os::File> file;
  int err = Fs().Open(path, os::kOpenWrite | os::kOpenCreate | os::kOpenTruncate, 0600, &file);
  if (err == 0) err = os::WriteAll(*file, 0, bytes.data(), bytes.size());
  if (err == 0) err = file->Sync();
  if (err == 0) err = file->Close();
  if (err != 0) Fail("файл", path, err);
}

using TRow = std::vector<std::pair<const char*, Variant>>;

void Insert(TMeridDB_Connection* connection, const char* table, const std::vector<TRow>& rows) {
  Owned<TMeridDB_Table> dataset(connection->OpenDataSet(table, true));
  for (const TRow& row : rows) {
    dataset->Append();
    for (const auto& [field, value] : row) dataset->FieldByName(field)->SetAsVariant(value);
    dataset->Post();
  }
}

// This station, the administrator (level 0, every right without a role)
// and a clerk of level 1 whose role holds two others: one lets the clerk see the
// guests and enter stays, the other run the reports.
void FillDemoRows(TMeridDB_Connection* c) {
  const std::string station = DBStationName.empty() ? kDefaultStationName : DBStationName;
  Insert(c, "STATIONS", {{{"КодСтанции", 1}, {"ИмяСтанции", station}, {"Уровень", 0}}});
  auto user = [](int code, const char* login, const char* password, const char* defaultLogin,
                 const char* defaultPassword, const char* name, int level, int role) {
    TRow row = {{"ЛичныйКод", code},
                {"Логин", GetParamString(login, defaultLogin)},
                {"ИмяПольз.", name},
                {"ХешПароль", GetPasswordHash(GetParamString(password, defaultPassword))},
                {"Уровень", level}};
    if (role != 0) row.push_back({"Код роли", role});
    return row;
  };
  Insert(c, "USERS",
         {user(1, kDemoLoginParam, kDemoPasswordParam, kDefaultDemoLogin, kDefaultDemoPassword,
               "Администратор", 0, 0),
          user(2, kDemoClerkLoginParam, kDemoClerkPasswordParam, kDefaultDemoClerkLogin,
               kDefaultDemoClerkPassword, "Портье", 1, 10)});
  Insert(c, "S_TABLES",
         {{{"КодТаблицы", 1}, {"Таблица", "GUESTS"}, {"Название", "Гости"}},
          {{"КодТаблицы", 2}, {"Таблица", "VISITS"}, {"Название", "Проживание"}}});
  // The reports menu's commands carry the identifier of algorithm 2, which
  // the clerk's role "Отчёты" may run (object 10, below).
  Insert(c, "RTALGS",
         {{{"КодАлгорС", 1}, {"ВнутрИдент", "REPORTS"}, {"НазвАлгорС", "Отчёты"}},
          {{"КодАлгорС", 2},
           {"ВнутрИдент", "{06A4AB47-1809-48E9-9418-E96FBEBBBA66}"},
           {"НазвАлгорС", "Меню отчётов"}}});
  Insert(c, "RTSUBJ",
         {{{"СубъекДств", 1}, {"ВнутрИдент", kRightKindView}},
          {{"СубъекДств", 2}, {"ВнутрИдент", kRightKindInput}},
          {{"СубъекДств", 3}, {"ВнутрИдент", "RUN"}},
          {{"СубъекДств", 4}, {"ВнутрИдент", kRightKindChange}}});
  // The kinds an action object is of, offered when a new one is entered.
  Insert(c, "RTOBJTYP",
         {{{"ВидОбДств", 1}, {"Название", "Алгоритм"}},
          {{"ВидОбДств", 2}, {"Название", "Таблица"}},
          {{"ВидОбДств", 3}, {"Название", "Пункт меню"}}});
  Insert(c, "RTOBJ",
         {{{"ОбъектДств", 1}, {"ВидОбДств", 2}, {"НазвОбъДей", "Гости"}},
          {{"ОбъектДств", 2}, {"ВидОбДств", 2}, {"НазвОбъДей", "Проживание"}},
          {{"ОбъектДств", 3}, {"ВидОбДств", 1}, {"НазвОбъДей", "Отчёты"}}});
  Insert(c, "RTOBJTAB",
         {{{"ОбъектДств", 1}, {"КодТаблицы", 1}}, {{"ОбъектДств", 2}, {"КодТаблицы", 2}}});
  Insert(c, "RTOBJALG", {{{"ОбъектДств", 3}, {"КодАлгорС", 1}}});
  Insert(c, "RTRTOBJ",
         {{{"КодОбъПрав", 1}, {"ОбъектДств", 1}, {"СубъекДств", 1}},
          {{"КодОбъПрав", 2}, {"ОбъектДств", 2}, {"СубъекДств", 2}},
          {{"КодОбъПрав", 3}, {"ОбъектДств", 3}, {"СубъекДств", 3}}});
  Insert(c, "RTROLES",
         {{{"Код роли", 10}, {"НазвРоли", "Портье"}, {"ВидПримен", 1}, {"РазрабРоли", 2}},
          {{"Код роли", 11}, {"НазвРоли", "Работа с гостями"}, {"ВидПримен", 1}, {"РазрабРоли", 2}},
          {{"Код роли", 12}, {"НазвРоли", "Отчёты"}, {"ВидПримен", 1}, {"РазрабРоли", 2}}});
  Insert(
      c, "RTSUBROL",
      {{{"id_RTSUBRO", 1}, {"Роль", 10}, {"Подроль", 11}, {"ВесПодроли", 2.0}, {"РазрабРоли", 2}},
       {{"id_RTSUBRO", 2}, {"Роль", 10}, {"Подроль", 12}, {"ВесПодроли", 1.0}, {"РазрабРоли", 2}}});
  Insert(c, "RTELRIGT",
         {{{"КодЭлПрава", 1}, {"Код роли", 11}, {"КодОбъПрав", 1}, {"КодВидПрав", 1}},
          {{"КодЭлПрава", 2}, {"Код роли", 11}, {"КодОбъПрав", 2}, {"КодВидПрав", 1}},
          {{"КодЭлПрава", 3}, {"Код роли", 12}, {"КодОбъПрав", 3}, {"КодВидПрав", 1}}});
  // The table's action object, and the role's elementary rights on it: each
  // a subject (1 view, 2 input) and the right's number.
  const auto grant = [c](int table, int object, const char* name,
                         std::initializer_list<std::pair<int, int>> subjectRights) {
    Insert(c, "S_TABLES", {{{"КодТаблицы", table}, {"Таблица", name}, {"Название", name}}});
    Insert(c, "RTOBJ", {{{"ОбъектДств", object}, {"ВидОбДств", 2}, {"НазвОбъДей", name}}});
    Insert(c, "RTOBJTAB", {{{"ОбъектДств", object}, {"КодТаблицы", table}}});
    for (const auto& [subject, right] : subjectRights) {
      Insert(c, "RTRTOBJ",
             {{{"КодОбъПрав", right}, {"ОбъектДств", object}, {"СубъекДств", subject}}});
      Insert(c, "RTELRIGT",
             {{{"КодЭлПрава", right}, {"Код роли", 11}, {"КодОбъПрав", right}, {"КодВидПрав", 1}}});
    }
  };
  const auto grantTable = [&grant](int table, int object, const char* name) {
    grant(table, object, name, {{1, 2 * object + 1}, {2, 2 * object + 2}});
  };
  // The clerk's role "Работа с гостями" also views and enters the
  // registrations of both kinds and the pre-registrations, the guests,
  // documents and host sides a registration card chooses, and the scans of
  // registrations and pre-registrations, which the clerk makes and reads by
  // OCR. Object 10 is the reports' menu (below).
  const char* registrationTables[] = {"REGISTRY", "REG_RF",   "PREDREG",
                                      "PERSON",   "DOCUMENT", "HOSTSIDE"};
  for (int i = 0; i < 6; ++i) grantTable(3 + i, 4 + i, registrationTables[i]);  // rights 9 .. 20
  grantTable(9, 11, "REG_FILE");                                                // 23, 24
  grantTable(10, 12, "PR_FILE");                                                // 25, 26
  // The clerk also changes the registrations of both kinds (objects 4 and
  // 5): a departure is marked and a notice's print noted in the
  // registration.
  for (int object : {4, 5}) {
    const int right = 26 + object;  // 30, 31
    Insert(c, "RTRTOBJ", {{{"КодОбъПрав", right}, {"ОбъектДств", object}, {"СубъекДств", 4}}});
    Insert(c, "RTELRIGT",
           {{{"КодЭлПрава", right}, {"Код роли", 11}, {"КодОбъПрав", right}, {"КодВидПрав", 1}}});
  }
  // The clerk views the tables those records name: the dictionaries their
  // fields are chosen from (a field whose table the user may not view is
  // shown read-only), the citizens, addresses, organisations and legal
  // representatives a registration names. Objects 13 on, rights 40 on.
  const char* namedTables[] = {"S_SEX",    "S_STATE",  "S_DOCUM",  "S_FMS",    "S_KPP",   "S_PROF",
                               "S_PURPOS", "S_BLOK",   "VIS_CATG", "VIS_MULT", "GR_PURP", "PERS_RF",
                               "ADDRESS",  "FRG_ADDR", "COMPANY",  "LEG_REPR"};
  for (int i = 0; i < static_cast<int>(std::size(namedTables)); ++i)
    grant(11 + i, 13 + i, namedTables[i], {{1, 40 + i}});
  Insert(c, "RTOBJ", {{{"ОбъектДств", 10}, {"ВидОбДств", 1}, {"НазвОбъДей", "Меню отчётов"}}});
  Insert(c, "RTOBJALG", {{{"ОбъектДств", 10}, {"КодАлгорС", 2}}});
  Insert(c, "RTRTOBJ", {{{"КодОбъПрав", 21}, {"ОбъектДств", 10}, {"СубъекДств", 3}}});
  Insert(c, "RTELRIGT",
         {{{"КодЭлПрава", 21}, {"Код роли", 12}, {"КодОбъПрав", 21}, {"КодВидПрав", 1}}});
  // The hotel: its name in the main window's caption, its owner code in the
  // state system and its region, which sends through the web sender.
  Insert(c, "SETTINGS",
         {{{"КлючНастр", "general.company_name"}, {"ЗначТекст", kDemoCompanyName}},
          {{"КлючНастр", "ppo_t.owner_id"}, {"ЗначТекст", "000000000001"}},
          {{"КлючНастр", "notice.code_region_okato"}, {"ЗначТекст", "45"}}});
  Insert(c, "REG_INTR", {{{"КодРегИнт", 1}, {"КодИзОКАТО", "45"}, {"Схема", 3}}});
}

// Every table of the schema, then the demo rows.
void FillDatabase(const std::string& kst) {
  Owned<TMeridDB_Connection> connection = MakeOwned<TMeridDB_Connection>();
  connection->SetDBDName(kst);
  try {
    connection->Open();
    TSchemaDef* schema = connection->DBMS()->Schema();
    for (int i = 0; i < schema->get_SubSchemaCount(); ++i) {
      TSubSchema* table = schema->get_SubSchema(i);
      if (!ExistTable(true, table)) CreateTableE(table);
    }
    FillDemoRows(connection.get());
    FillDemoAddresses(connection.get());
    AddDemoDeskMenu(connection.get());
    FillDemoGuests(connection.get());
    connection.reset();
  } catch (...) {
    connection.reset();
    if (IsKsInstalled()) ksUnInstall();
    throw;
  }
  if (IsKsInstalled()) ksUnInstall();
}

// A demo made by an earlier version of the program lacks the tables and
// fields this one works with; it is kept whole beside the new one, as
// "<folder>.old", "<folder>.old2", …, rather than upgraded or removed, so
// nothing entered into it is lost.
void SetAsideOutdated(const std::string& Folder) {
  std::string aside = Folder + ".old";
  for (int n = 2; PathExists(aside); ++n) aside = Folder + ".old" + std::to_string(n);
  if (int err = Fs().Rename(Folder, aside, false); err != 0) Fail("каталог", aside, err);
  if (int err = Fs().SyncDir(ParentOf(Folder)); err != 0) Fail("каталог", ParentOf(Folder), err);
}

}  // namespace

namespace {

std::string DemoDescription() {
  std::string description;
  if (!FindAnyModuleResource(RT_RCDATA, kDemoKstName, &description))
    Fail("описание", kDemoKstName, ENOENT);
  return description;
}

bool HoldsDescription(const std::string& Kst, const std::string& Description) {
  std::string stored;
  return os::ReadWholeFile(Fs(), Kst, &stored) == 0 && stored == Description;
}

}  // namespace

bool IsDemoDescriptionFile(const std::string& Kst) {
  if (ExtractFileName(Kst) != kDemoKstName || ExtractFileName(ParentOf(Kst)) != kDemoFolderName ||
      !SFileExistsE(Kst))
    return false;
  return HoldsDescription(Kst, DemoDescription());
}

std::string EnsureDemoDatabase(const std::string& Folder) {
  const std::string kst = Folder + "/" + kDemoKstName;
  LockFile lock(Folder + ".lock");
  const std::string description = DemoDescription();
  if (SFileExistsE(kst)) {
    if (HoldsDescription(kst, description)) {
      InstallDemoStandIns(Folder);
      return kst;
    }
    SetAsideOutdated(Folder);
  }

  const std::string building = Folder + ".new";
  if (PathExists(building)) {
    RemoveDirTree(building);
    Fs().RemoveDir(building);
  }
  if (!SCreateDir(building)) Fail("каталог", building, os::LastError());
  WriteWhole(building + "/" + kDemoKstName, description);
  // The demo's own operation secret: no two demos share one.
  MakeOperationPasswordSecretFile(building + "/" + kOperationSecretFileName);
  FillDatabase(building + "/" + kDemoKstName);
  WriteDemoReports(building + "/WRW");
  if (int err = Fs().SyncDir(building); err != 0) Fail("каталог", building, err);
  if (int err = Fs().Rename(building, Folder, false); err != 0) Fail("каталог", Folder, err);
  if (int err = Fs().SyncDir(ParentOf(Folder)); err != 0) Fail("каталог", ParentOf(Folder), err);
  InstallDemoStandIns(Folder);
  return kst;
}
