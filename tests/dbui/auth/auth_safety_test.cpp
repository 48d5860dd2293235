// The integrity check of the authorization tables over the demo database's
// rights tables: its protocol, the damage of each check with its repair, the
// answers of the hosting program through the correction routines, an event
// nobody answers and a fatal report.
#include "dbui/auth/auth_safety.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "dblayer/startup/subd.h"
#include "dbui/auth/auth_kestar_handlers.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/schema/schema_def.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/file.h"
#include "tests/dbui/auth/safety_host.h"
#include "tests/support/batch_rows.h"
#include "tests/support/demo_root.h"
#include "tests/support/engine_connection.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"

namespace {

// Through the system's file layer, which takes names in code page 1251.
std::string ReadOsFile(const std::string& Name) {
  std::string bytes;
  EXPECT_EQ(os::ReadWholeFile(*os::CurrentFileSystem(), Name, &bytes), 0) << Name;
  return bytes;
}

using TRow = TBatchRow;

class AuthSafety : public ::testing::Test {
 public:
  AuthSafety() {
    InstallAuthorizationKestarHhandlers(true);
    db_.emplace(
        DemoRoot(dir_), [](TSchemaDef*) {}, "ST1");
    THost::Who = THost::kRegional;
    // An undamaged structure of the regional administrator: the clerk's
    // role holds one sub-role, whose right concerns a table object named as
    // its table.
    Insert("S_TABLES", {{{"КодТаблицы", 1}, {"Таблица", "GUESTS"}, {"Название", "Гости"}}});
    Role(10, "Портье");
    Role(11, "Работа с гостями");
    Link(10, 11);
    Object(1, 2, "Гости", 1);
    Insert("RTOBJTAB", {{{"ОбъектДств", 1}, {"КодТаблицы", 1}, {"РазрабРоли", 1}}});
    Insert("RTELRIGT", {{{"КодЭлПрава", 1},
                         {"Код роли", 11},
                         {"КодОбъПрав", 1},
                         {"КодВидПрав", 1},
                         {"РазрабРоли", 1}}});
  }
  ~AuthSafety() override {
    if (hosted_) THost::Install(false);
    db_.reset();
    InstallAuthorizationKestarHhandlers(false);
  }

  void Host() {
    THost::Install(true);
    hosted_ = true;
  }
  TMeridDB_Connection* Connection() { return db_->Connection(); }
  void Insert(const char* table, const std::vector<TRow>& rows) {
    InsertRows(Connection()->DBMS(), table, rows);
  }
  void Role(int code, const char* name, int use = 1, int developer = 1) {
    Insert(
        "RTROLES",
        {{{"Код роли", code}, {"НазвРоли", name}, {"ВидПримен", use}, {"РазрабРоли", developer}}});
  }
  void Link(int role, int sub) {
    static double weight = 0;
    Insert("RTSUBROL", {{{"Роль", role}, {"Подроль", sub}, {"ВесПодроли", ++weight}}});
  }
  void Object(int code, int kind, const char* name, int developer) {
    Insert("RTOBJ", {{{"ОбъектДств", code},
                      {"ВидОбДств", kind},
                      {"НазвОбъДей", name},
                      {"РазрабРоли", developer}}});
  }
  // The values of Field over the table's records, in its order.
  std::vector<int> Column(const char* table, const char* field) {
    Owned<TMeridDB_Table> records(Connection()->OpenDataSet(table, true));
    std::vector<int> values;
    for (records->First(); !records->Eof(); records->Next())
      values.push_back(records->FieldByName(field)->AsInteger());
    return values;
  }
  std::string TextOf(const char* table, const char* keyField, int key, const char* field) {
    Owned<TMeridDB_Table> records(Connection()->OpenDataSet(table, true));
    for (records->First(); !records->Eof(); records->Next())
      if (records->FieldByName(keyField)->AsInteger() == key)
        return records->FieldByName(field)->AsString();
    return "<none>";
  }

  std::string File() const { return dir_.File(kSafetyProtocolFile); }
  TSafetyRunResult Run() { return RunAuthorizationSafetyChecks(Connection(), File()); }
  // The protocol without its dated second line.
  std::string Protocol() {
    std::string text = ReadOsFile(File());
    const size_t first = text.find("\r\n") + 2;
    const size_t second = text.find("\r\n", first) + 2;
    dated_ = text.substr(first, second - first);
    return text.erase(first, second - first);
  }

  TempDir dir_;
  std::optional<EngineConnection> db_;
  bool hosted_ = false;
  std::string dated_;
};

const char kHeading[] = "Протокол проверки целостности БД, связанной с санкционированием.\r\n";
// Centred in the protocol's 74 columns, blanks on both sides.
const std::string kEnd = std::string(32, ' ') + "--- * ---" + std::string(33, ' ') + "\r\n\r\n";

TEST_F(AuthSafety, AnUndamagedDatabaseGivesEightCleanSections) {
  Host();
  const TSafetyRunResult run = Run();
  EXPECT_FALSE(run.Found);
  EXPECT_EQ(run.Summary, "Проверка завершена");
  const std::string clean = "  Проблем не обнаружено.\r\n\r\n";
  EXPECT_EQ(Protocol(),
            std::string(kHeading) + "Записи локального администратора.\r\n" + clean +
                "Циклы в структуре подчинения ролей\r\n" + clean +
                "Несколько служебных ролей одного уровня\r\n" + clean + "Служебные подроли\r\n" +
                clean + "Несвязанные абстрактные части объектов действия\r\n" + clean +
                "Несколько конкретных частей объектов действия на одну "
                "абстрактную\r\n" +
                clean + "Вид объектов действия\r\n" + clean + "Названия объектов действия\r\n" +
                clean + "Проверка завершена\r\n" + kEnd);
  EXPECT_NE(dated_.find(" г., "), std::string::npos) << dated_;
  EXPECT_EQ(dated_.substr(dated_.size() - 3), ".\r\n");

  // A second run follows the first after an empty line.
  Run();
  const std::string twice = ReadOsFile(File());
  const size_t again = twice.find(kHeading, 1);
  ASSERT_NE(again, std::string::npos);
  EXPECT_EQ(twice.substr(again - 2 - kEnd.size(), kEnd.size() + 2), kEnd + "\r\n");
}

struct TDamage {
  const char* Name;
  std::function<void(AuthSafety&)> Make;
  std::vector<std::string> Lines;  // in the protocol, in this order
  std::function<void(AuthSafety&)> Repaired;
  const char* Summary;
};

const char kAllFixed[] =
    "Проверка завершена. В ходе проверки выявлены наружения целостности БД, все они исправлены";
const char kSomeLeft[] =
    "Проверка завершена. В ходе проверки выявлены наружения целостности БД, некоторые из "
    "которых не удалось исправить";

class AuthSafetyDamage : public AuthSafety, public ::testing::WithParamInterface<TDamage> {};

TEST_P(AuthSafetyDamage, IsReportedAndRepaired) {
  Host();
  GetParam().Make(*this);
  const TSafetyRunResult run = Run();
  EXPECT_TRUE(run.Found);
  EXPECT_EQ(run.Summary, GetParam().Summary);
  const std::string protocol = Protocol();
  size_t at = 0;
  for (const std::string& line : GetParam().Lines) {
    const size_t found = protocol.find(line + "\r\n", at);
    ASSERT_NE(found, std::string::npos) << line << "\nin\n" << protocol;
    at = found + line.size();
  }
  GetParam().Repaired(*this);
}

using V = std::vector<int>;

INSTANTIATE_TEST_SUITE_P(
    EachCheck, AuthSafetyDamage,
    ::testing::Values(
        TDamage{"LocalAdministratorsRecords",
                [](AuthSafety& t) { t.Role(90, "Чужая", 1, 2); },
                {"Записи локального администратора.",
                 "  В БД обнаружены записи локального администратора:",
                 "  в таблице RTROLES \"Роли\" - 1", "  Все они были удалены.",
                 "Циклы в структуре подчинения ролей"},
                [](AuthSafety& t) {
                  EXPECT_EQ(t.Column("RTROLES", "Код роли"), (V{10, 11}));
                },
                kAllFixed},
        TDamage{"ACycle",
                [](AuthSafety& t) {
                  t.Role(20, "Первая", 1, 1);
                  t.Role(21, "Вторая", 1, 1);
                  t.Role(22, "Над циклом", 1, 1);
                  t.Link(20, 21);
                  t.Link(21, 20);
                  t.Link(22, 20);
                },
                {"Циклы в структуре подчинения ролей",
                 "  В БД обнаружены циклы в структуре подчинения ролей:", "  [20] Первая",
                 "  [21] Вторая",
                 "Следующие роли, входящие в циклы и/или их (циклы) содержащие, будут удалены:",
                 "  [20] Первая", "  [21] Вторая", "  [22] Над циклом", "Всего - 3."},
                [](AuthSafety& t) {
                  EXPECT_EQ(t.Column("RTROLES", "Код роли"), (V{10, 11}));
                },
                kAllFixed},
        TDamage{"TwoRegionalServiceRoles",
                [](AuthSafety& t) {
                  t.Role(30, "Служебная", 2, 1);
                  t.Role(31, "Вторая служебная", 2, 1);
                },
                {"Несколько служебных ролей одного уровня",
                 "  Обнаружено несколько служебных ролей регионального администратора",
                 "  Удалены следующие роли:", "  [31] Вторая служебная"},
                [](AuthSafety& t) {
                  EXPECT_EQ(t.Column("RTROLES", "Код роли"), (V{10, 11, 30}));
                },
                kAllFixed},
        TDamage{"AServiceSubRole",
                [](AuthSafety& t) {
                  t.Role(41, "Служебная", 2, 1);
                  t.Link(10, 41);
                },
                {"Служебные подроли", "  [10] Портье -   [41] Служебная",
                 "  Служебные роли исключены из ролей, в которые они входили как подроли (но "
                 "не удалены)."},
                [](AuthSafety& t) {
                  EXPECT_EQ(t.Column("RTSUBROL", "Подроль"), V{11});
                  EXPECT_EQ(t.Column("RTROLES", "Код роли"), (V{10, 11, 41}));
                },
                kAllFixed},
        TDamage{"UnrelatedAbstractParts",
                [](AuthSafety& t) {
                  t.Object(50, 2, "Без части", 1);
                  t.Object(51, 2, "Без части", 1);
                },
                {"Несвязанные абстрактные части объектов действия",
                 "  В БД были обнаружены абстрактные части объектов действия, не связанные\r\n"
                 "с конкретными.\r\n  Коды объектов действия:",
                 "  50, 51", "  Всего 2 объекта.", "  Все они были удалены."},
                [](AuthSafety& t) { EXPECT_EQ(t.Column("RTOBJ", "ОбъектДств"), V{1}); },
                kAllFixed},
        TDamage{"TwoConcreteParts",
                [](AuthSafety& t) {
                  t.Insert("RTALGS", {{{"КодАлгорС", 7}, {"НазвАлгорС", "Отчёты"}}});
                  t.Insert("RTOBJALG", {{{"ОбъектДств", 1}, {"КодАлгорС", 7}, {"РазрабРоли", 3}}});
                },
                {"Несколько конкретных частей объектов действия на одну абстрактную",
                 "В БД обнаружены несколько конкретных частей объектов действия, ссылающихся на "
                 "одну абстрактную.\rКоды объектов: ",
                 "  1", "  Не все некорректные конекретные части были удалены."},
                [](AuthSafety& t) {
                  EXPECT_EQ(t.Column("RTOBJALG", "ОбъектДств"), V{1});
                  EXPECT_EQ(t.Column("RTOBJTAB", "ОбъектДств"), V{});
                  EXPECT_EQ(t.Column("RTOBJ", "ОбъектДств"), V{1}) << "the abstract part stays";
                },
                kSomeLeft},
        TDamage{"WrongKinds",
                [](AuthSafety& t) {
                  t.Insert("S_TABLES", {{{"КодТаблицы", 2}, {"Название", "Проживание"}}});
                  t.Object(70, 1, "Проживание", 1);
                  t.Insert("RTOBJTAB", {{{"ОбъектДств", 70}, {"КодТаблицы", 2}}});
                },
                {"Вид объектов действия",
                 "  Обнаружено объектов действия с некорректным видом 1, все они были "
                 "исправлены."},
                [](AuthSafety& t) {
                  EXPECT_EQ(t.Column("RTOBJ", "ВидОбДств"), (V{2, 2}));
                },
                kAllFixed},
        TDamage{"WrongNames",
                [](AuthSafety& t) {
                  t.Insert("S_TABLES", {{{"КодТаблицы", 2}, {"Название", "Проживание"}}});
                  t.Object(80, 2, "Старое название", 1);
                  t.Insert("RTOBJTAB", {{{"ОбъектДств", 80}, {"КодТаблицы", 2}}});
                },
                {"Названия объектов действия",
                 "  Обнаружено объектов действия с некорректным названием - 1 исправлено - 1."},
                [](AuthSafety& t) {
                  EXPECT_EQ(t.TextOf("RTOBJ", "ОбъектДств", 80, "НазвОбъДей"), "Проживание");
                },
                kAllFixed}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(AuthSafety, AnUnansweredEventStopsTheCheckWithItsText) {
  // Nobody answers the first event.
  EXPECT_EQ(ErrorText([&] { Run(); }),
            "Не удалось проверить наличие чужих записей в БД.\rОбратитесь к разработчику.");
  const std::string protocol = ReadOsFile(File());
  EXPECT_EQ(protocol.find("Циклы"), std::string::npos);
  // The file is closed: a new run appends to it.
  Host();
  Run();
  EXPECT_NE(ReadOsFile(File()).find(kHeading, protocol.size()), std::string::npos);
}

TEST_F(AuthSafety, AFatalReportStopsTheChecksAndEmptiesTheDevelopersRoles) {
  Host();
  THost::Who = THost::kLocal;
  Role(30, "Служебная разработчика", 2, 3);
  Role(31, "Вторая служебная разработчика", 2, 3);
  Role(32, "Роль разработчика", 1, 3);
  Role(41, "Служебная", 2, 1);
  Link(32, 11);
  Link(10, 41);  // check 4 would repair it
  Insert("RTELRIGT", {{{"КодЭлПрава", 2},
                       {"Код роли", 32},
                       {"КодОбъПрав", 1},
                       {"КодВидПрав", 1},
                       {"РазрабРоли", 3}}});
  const TSafetyRunResult run = Run();
  EXPECT_TRUE(run.Fatal);
  EXPECT_EQ(run.Summary,
            "НИМАНИЕ! База данных серьёзно повреждена. Необходимо переустановить программу.\r\n"
            "Из БД были удалены права на ряд объектов, работа с ней без переустановки "
            "невозможна.");
  const std::string protocol = Protocol();
  EXPECT_NE(protocol.find("  Обнаружено несколько служебных ролей разработчика и/или "
                          "регионального администратора\r\n"),
            std::string::npos);
  EXPECT_EQ(protocol.find("Служебные подроли"), std::string::npos);
  EXPECT_EQ(Column("RTSUBROL", "Роль"), (V{10, 10})) << "only the developer's link went";
  EXPECT_EQ(Column("RTELRIGT", "КодЭлПрава"), V{1});
  EXPECT_EQ(Column("RTROLES", "Код роли"), (V{10, 11, 30, 31, 32, 41}));
}

// Check 2's routines by suffix: each deletes its own developer's roles, and
// a cycle through another developer's role stays fatal.
TEST_F(AuthSafety, TheRoutinesOfEachSuffixDeleteOnlyTheirOwn) {
  struct TCase {
    THost::TWho Who;
    V RolesLeft;
    bool Fixed, Fatal;
  };
  const TCase cases[] = {
      {THost::kLocal, V{10, 11, 21}, false, true},
      {THost::kRegional, V{10, 11, 20}, false, true},
      {THost::kDeveloper, V{10, 11, 20, 21}, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Who);
    Owned<TMeridDB_Table> roles(Connection()->OpenDataSet("RTROLES", true));
    for (roles->First(); !roles->Eof();)
      if (roles->FieldByName("Код роли")->AsInteger() >= 20)
        roles->Delete();
      else
        roles->Next();
    Role(20, "Местная", 1, 2);
    Role(21, "Региональная", 1, 1);
    Link(20, 21);
    Link(21, 20);
    Owned<TMeridDB_Table> damaged(Connection()->OpenDataSet("RTROLES", true));
    for (damaged->First(); !damaged->Eof();)
      if (damaged->FieldByName("Код роли")->AsInteger() < 20)
        damaged->ExcludeRow();
      else
        damaged->Next();
    Owned<TStream> protocol(new TFileStream(dir_.File("routine.log"), fmCreate));
    bool fixed = true, fatal = false;
    using F = void (*)(TDataSet*, TStream*, bool&, bool&);
    const F routines[] = {&AuthorizationSafety_CorrectRolesCycles_LocalAdmin,
                          &AuthorizationSafety_CorrectRolesCycles_RegionalAdmin,
                          &AuthorizationSafety_CorrectRolesCycles_Developer};
    routines[c.Who](damaged.get(), protocol.get(), fixed, fatal);
    EXPECT_EQ(fixed, c.Fixed);
    EXPECT_EQ(fatal, c.Fatal);
    EXPECT_EQ(Column("RTROLES", "Код роли"), c.RolesLeft);
    Owned<TMeridDB_Table> links(Connection()->OpenDataSet("RTSUBROL", true));
    for (links->First(); !links->Eof();)
      if (links->FieldByName("Роль")->AsInteger() >= 20)
        links->Delete();
      else
        links->Next();
  }
}

}  // namespace
