// The login over the demo database's users and rights tables: which rights a
// user gets from the role trees, the refusals of the login, the session
// record and the access category.
#include "dbui/auth/auth_kestar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/bus/bus.h"
#include "dblayer/records/changer.h"
#include "dblayer/startup/subd.h"
#include "dbui/auth/auth_kestar_handlers.h"
#include "dbui/auth/key_with_id.h"
#include "dbui/auth/login_failures.h"
#include "dbui/auth/sessions.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/settings/ks_settings.h"
#include "descriptions/db_const.h"
#include "descriptions/password_hash.h"
#include "descriptions/schema/ks_descr.h"
#include "descriptions/schema/schema_def.h"
#include "platform/os/wall_clock.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "tests/support/batch_rows.h"
#include "tests/support/demo_root.h"
#include "tests/support/engine_connection.h"
#include "tests/support/error_text.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/request_datasets.h"

namespace {

using TRow = TBatchRow;

class KestarLogin : public ::testing::Test {
 public:
  KestarLogin() {
    InstallAuthorizationKestarHhandlers(true);
    // The program's connection: keys given when records are posted.
    db_.emplace(
        DemoRoot(dir_), [](TSchemaDef*) {}, "ST1", kFeatureKeyWithId);
  }
  ~KestarLogin() override {
    if (Auth() != nullptr) Auth()->LogOut();
    db_.reset();
    InstallAuthorizationKestarHhandlers(false);
  }

  TMeridDB_Connection* Connection() { return db_->Connection(); }
  TKestarAuthorization* Auth() {
    return As<TKestarAuthorization>(Connection()->GetAuthorization());
  }
  // Rows written by the data layer's batch addition: past the datasets and
  // so past the triggers that guard what administrators edit.
  // Fixture rows, past the triggers.
  void Insert(const char* table, const std::vector<TRow>& rows) {
    InsertRows(Connection()->DBMS(), table, rows);
  }
  // The error text of a post of the table's dataset after Change ("<no
  // error>" when it passes).
  std::string Post(const char* table, const std::function<void(TDataSet*)>& change) {
    Owned<TMeridDB_Table> dataset(Connection()->OpenDataSet(table, true));
    return ErrorText([&] {
      try {
        change(dataset.get());
        dataset->Post();
      } catch (...) {
        dataset->Cancel();
        throw;
      }
    });
  }
  int Count(const char* table) {
    Owned<TMeridDB_Table> dataset(Connection()->OpenDataSet(table, true));
    return dataset->RecordCount();
  }
  void User(int code, const char* login, int level, int role = 0) {
    TRow row = {{"ЛичныйКод", code},
                {"Логин", login},
                {"ИмяПольз.", std::string("Пользователь ") + login},
                {"ХешПароль", GetPasswordHash("SECRET1")},
                {"Уровень", level}};
    if (role != 0) row.push_back({"Код роли", role});
    Insert("USERS", {row});
  }
  void Role(int code, int use = 1, int developer = 2) {
    Insert("RTROLES", {{{"Код роли", code}, {"ВидПримен", use}, {"РазрабРоли", developer}}});
  }
  void Link(int role, int sub, double weight) {
    Insert("RTSUBROL", {{{"Роль", role}, {"Подроль", sub}, {"ВесПодроли", weight}}});
  }
  // An action object of a kind with its right object (same code) for
  // subject 1; the concrete part as given.
  void Object(int code, int kind) {
    Insert("RTOBJ", {{{"ОбъектДств", code}, {"ВидОбДств", kind}}});
    Insert("RTRTOBJ", {{{"КодОбъПрав", code}, {"ОбъектДств", code}, {"СубъекДств", 1}}});
  }
  void Right(int code, int role, int object, int kind) {
    Insert(
        "RTELRIGT",
        {{{"КодЭлПрава", code}, {"Код роли", role}, {"КодОбъПрав", object}, {"КодВидПрав", kind}}});
  }

  TempDir dir_;
  std::optional<EngineConnection> db_;
};

enum TOutcome { kAbsent, kGranted, kDenied };

TOutcome TableRight(TAuthorization* a, const char* table) {
  TTableRight* right = nullptr;
  if (!TTableRight::FindRightInCache(a, table, kRightKindView, right)) return kAbsent;
  return right->Allowed ? kGranted : kDenied;
}
TOutcome AlgorithmRight(TAuthorization* a, const char* code) {
  TAlgorithmRight* right = nullptr;
  if (!TAlgorithmRight::FindRightInCache(a, code, right)) return kAbsent;
  return right->Allowed ? kGranted : kDenied;
}

// Roles: the regional administrator's service role 1 and the developer's 2;
// the clerk's role 10 holds 11 (weight 2) and 12 (weight 1), stored lighter
// first; 11 holds 13; 12 holds 14 (weight 2) and 13 again (weight 1).
// Depth first: 1, 13 (through 11), 14, 2.
class KestarRights : public KestarLogin {
 public:
  KestarRights() {
    Insert("RTSUBJ", {{{"СубъекДств", 1}, {"ВнутрИдент", kRightKindView}}});
    Insert("S_TABLES", {{{"КодТаблицы", 1}, {"Таблица", "GUESTS"}},
                        {{"КодТаблицы", 2}, {"Таблица", "VISITS"}}});
    Insert("RTALGS", {{{"КодАлгорС", 1}, {"ВнутрИдент", "ALG1"}},
                      {{"КодАлгорС", 2}, {"ВнутрИдент", "ALG2"}}});
    for (int object : {101, 102}) Object(object, 2);
    Insert("RTOBJTAB",
           {{{"ОбъектДств", 101}, {"КодТаблицы", 1}}, {{"ОбъектДств", 102}, {"КодТаблицы", 2}}});
    for (int object : {103, 104}) Object(object, 1);
    Insert("RTOBJALG",
           {{{"ОбъектДств", 103}, {"КодАлгорС", 1}}, {{"ОбъектДств", 104}, {"КодАлгорС", 2}}});
    Role(1, 2, 1);
    Role(2, 2, 3);
    for (int role : {10, 11, 12, 13, 14}) Role(role);
    Link(10, 12, 1.0);
    Link(10, 11, 2.0);
    Link(11, 13, 1.0);
    Link(12, 14, 2.0);
    Link(12, 13, 1.0);
    Right(1, 1, 101, 2);   // regional: GUESTS denied
    Right(2, 13, 101, 1);  //  over the clerk's grant
    Right(3, 13, 102, 1);  // clerk: VISITS granted
    Right(4, 2, 102, 2);   //  over the developer's denial
    Right(5, 14, 103, 2);  // ALG1: 14 denies, 13 grants first
    Right(6, 13, 103, 1);
    Right(7, 2, 104, 1);  // ALG2: the developer alone
    User(1, "CLERK", 10, 10);
    User(2, "NOROLE", 10);
  }
};

TEST_F(KestarRights, RightsFollowServiceRolesThenTheUsersTreeThenTheDeveloper) {
  const struct {
    const char* login;
    TOutcome guests, visits, alg1, alg2;
  } cases[] = {
      {"CLERK", kDenied, kGranted, kGranted, kGranted},
      // Without a role: the service roles alone.
      {"NOROLE", kDenied, kDenied, kAbsent, kGranted},
  };
  for (const auto& c : cases) {
    Auth()->LogIn(c.login, "SECRET1");
    EXPECT_EQ(TableRight(Auth(), "GUESTS"), c.guests) << c.login;
    EXPECT_EQ(TableRight(Auth(), "VISITS"), c.visits) << c.login;
    EXPECT_EQ(AlgorithmRight(Auth(), "ALG1"), c.alg1) << c.login;
    EXPECT_EQ(AlgorithmRight(Auth(), "ALG2"), c.alg2) << c.login;
    EXPECT_FALSE(Auth()->AllRights());
    Auth()->LogOut();
  }
  // One role alone: the rights in force of its tree, without service roles.
  Owned<TDataSet> own(Auth()->GetRoleElemRights(10));
  std::set<int> codes;
  for (own->First(); !own->Eof(); own->Next())
    codes.insert(own->FieldByName("КодЭлПрава")->AsInteger());
  EXPECT_EQ(codes, (std::set<int>{2, 3, 6}));
}

const struct {
  std::function<void(KestarRights*)> damage;
  std::string message;
} kIntegrityFaults[] = {
    {[](KestarRights* t) { t->Role(3, 2, 1); },
     "Науршение целостности БД: несколько служебных ролей регионального администратора."},
    {[](KestarRights* t) { t->Role(3, 2, 3); },
     "Науршение целостности БД: несколько служебных ролей разработчика."},
    {[](KestarRights* t) {
       t->Object(105, 1);
       t->Right(8, 13, 105, 1);
     },
     "FillRights: не удалось получить код алгоритма. Возможно, нарушена целостность БД. Код "
     "объекта действия: 105."},
    {[](KestarRights* t) {
       t->Object(105, 2);
       t->Right(8, 13, 105, 1);
     },
     "FillRights: не удалось получить имя таблицы. Возможно, нарушена целостность БД. Код "
     "объекта действия: 105."},
    {[](KestarRights* t) {
       t->Object(105, 3);
       t->Right(8, 13, 105, 1);
     },
     "FillRights: не удалось получить код интерактивного элемента. Возможно, нарушена "
     "целостность БД. Код объекта действия: 105."},
    {[](KestarRights* t) { t->Right(8, 13, 104, 3); }, "FillRights: некорректный вид права - 3."},
};

class KestarIntegrity : public KestarRights, public ::testing::WithParamInterface<size_t> {};

TEST_P(KestarIntegrity, AFaultRefusesTheLoginAndLeavesNobodyAndNoSession) {
  const auto& fault = kIntegrityFaults[GetParam()];
  fault.damage(this);
  EXPECT_EQ(ErrorText<EAuthorization>([&] { Auth()->LogIn("CLERK", "SECRET1"); }), fault.message);
  EXPECT_EQ(UserAccessLevel, kNoRightsLevel);
  EXPECT_EQ(Count("SEANS"), 0);
  EXPECT_EQ(::Connection, 0);
  EXPECT_TRUE(Auth()->TableRights().empty());
}
INSTANTIATE_TEST_SUITE_P(Faults, KestarIntegrity,
                         ::testing::Range<size_t>(0, std::size(kIntegrityFaults)));

TEST_F(KestarLogin, RefusalsSayAsLittleAsPossibleAndNoneLeavesAUser) {
  User(1, "IVANOV", 10);
  User(2, "TWICE", 10);
  User(3, "TWICE", 10);
  // The login is refused before the password is looked at: a wrong one
  // would say otherwise.
  EXPECT_EQ(ErrorText<EAuthTooManyUsers>([&] { Auth()->LogIn("TWICE", "WRONG"); }),
            "Указаному логину соответствует более одного пользователя.\rОбратитесь к "
            "администратору!");
  for (const auto& [login, password] : {std::pair{"IVANOV", "WRONG"}, {"NOBODY", "SECRET1"}}) {
    EXPECT_EQ(ErrorText<EAuthUserNotFound>([&] { Auth()->LogIn(login, password); }),
              "Нарушение права доступа!")
        << login;
  }
  auto veto = [](void*, TComEvent&) { throw EError("Дата неверна."); };
  InstallAppEventHandler(kEvCheckUserLogIn, ProcToEventHandler(veto));
  EXPECT_EQ(ErrorText<EError>([&] { Auth()->LogIn("IVANOV", "SECRET1"); }), "Дата неверна.");
  RemoveAppEventHandler(kEvCheckUserLogIn, ProcToEventHandler(veto));
  EXPECT_EQ(UserAccessLevel, kNoRightsLevel);
  EXPECT_EQ(Auth()->GetUserLogin(), "");
  EXPECT_EQ(Count("SEANS"), 0);

  // The password hash is closed to readers of the users table.
  TSchemaDef* schema = Connection()->DBMS()->Schema();
  EXPECT_EQ(ErrorText<EError>([&] { CheckSecretField(schema, "USERS", "ХешПароль"); }),
            "Запрещен доступ к полю USERS.ХешПароль.");
  EXPECT_NO_THROW(CheckSecretField(schema, "USERS", "Логин"));
}

TEST_F(KestarLogin, ALoginOpensOneSessionAndTheLogOutClosesIt) {
  User(1, "IVANOV", 10);
  int logIns = 0;
  auto counted = [](void* n, TComEvent&) { ++*static_cast<int*>(n); };
  InstallAppEventHandler(kEvUserLoggedIn, ProcToEventHandler(&logIns, counted));
  Auth()->LogIn("IVANOV", "SECRET1");
  RemoveAppEventHandler(kEvUserLoggedIn, ProcToEventHandler(&logIns, counted));
  EXPECT_EQ(logIns, 1);
  EXPECT_EQ(Auth()->GetUserLogin(), "IVANOV");
  EXPECT_EQ(Connection()->UserName(), "Пользователь IVANOV");
  EXPECT_NE(::Connection, 0);
  EXPECT_NE(CurrStationCode, 0);
  AddSeansRecord(Connection());
  ASSERT_EQ(Count("SEANS"), 1);
  // Without an identified station nobody is asked for a password.
  const int32_t station = CurrStationCode;
  CurrStationCode = 0;
  std::string login = "x", password = "y";
  EXPECT_EQ(ErrorText<EError>([&] { Auth()->AskUserPassword(login, password); }),
            "Имя рабочей станции \"ST1\" отсутствует в списке рабочих станций.");
  EXPECT_EQ(login + password, "");
  CurrStationCode = station;

  // The user's own password: the old one is checked first.
  EXPECT_EQ(ErrorText<EError>([&] { Auth()->ChangeUserPassword("WRONG", "SECRET2"); }),
            "Нарушение права доступа!");
  Auth()->ChangeUserPassword("SECRET1", "SECRET2");

  Auth()->LogOut();
  EXPECT_EQ(::Connection, 0);
  EXPECT_THROW(Auth()->LogIn("IVANOV", "SECRET1"), EAuthUserNotFound);
  Auth()->LogIn("IVANOV", "SECRET2");
  Auth()->LogOut();
  Owned<TMeridDB_Table> sessions(Connection()->OpenDataSet("SEANS", true));
  ASSERT_EQ(sessions->RecordCount(), 2) << "one a login";
  EXPECT_EQ(sessions->FieldByName("КодСтанции")->AsInteger(), CurrStationCode);
  EXPECT_FALSE(sessions->FieldByName("ДатаВхода")->IsNull());
  EXPECT_FALSE(sessions->FieldByName("ДатаВыхода")->IsNull());
  EXPECT_FALSE(sessions->FieldByName("ВремяВыход")->IsNull());
}

TEST_F(KestarLogin, WrongPasswordsDelayThenLockTheUserUntilAnAdministratorSetsAPassword) {
  User(1, "IVANOV", 10);
  User(2, "ADMIN", 0);
  os::ManualWallClock clock(int64_t{1'800'000'000} * 1'000'000'000);
  os::ScopedWallClock scoped(&clock);
  auto advance = [&](int64_t seconds) {
    clock.permitted = true;
    clock.Set(clock.NowNs() + seconds * 1'000'000'000);
  };
  LogCapture log;
  auto attempt = [&](const char* password) {
    return ErrorText<EAuthUserNotFound>([&] { Auth()->LogIn("IVANOV", password); });
  };
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(attempt("WRONG"), "Нарушение права доступа!") << i;
  EXPECT_EQ(LoginFailureCount(Connection(), 1), 4);
  // The 5th failure starts the delay: even the right password must wait,
  // and a refused attempt counts nothing.
  EXPECT_EQ(attempt("WRONG"), "Нарушение права доступа!");
  const std::string delayed = Format(_SLoginDelayed, 5);
  EXPECT_EQ(attempt("SECRET1"), delayed);
  EXPECT_EQ(attempt("WRONG"), delayed);
  EXPECT_EQ(LoginFailureCount(Connection(), 1), 5);
  for (int failures = 5; failures < kLoginFailuresLockOut; ++failures) {
    advance(LoginFailureDelay(failures) - 1);
    EXPECT_EQ(attempt("WRONG"), Format(_SLoginDelayed, 1)) << failures;
    advance(1);
    EXPECT_EQ(attempt("WRONG"), "Нарушение права доступа!") << failures;
  }
  EXPECT_EQ(LoginFailureDelay(6), 10);
  // Ten in a row lock the user out, the right password and any wait
  // included, at every station: the count lies in the database.
  advance(86400);
  const std::string locked = Format(_SLoginLockedOut, "IVANOV", 10);
  EXPECT_EQ(attempt("SECRET1"), locked);
  EXPECT_EQ(ReadStringSettingFromDB(Connection(), "LoginFailures.1").substr(0, 3), "10 ");
  EXPECT_EQ(UserAccessLevel, kNoRightsLevel);

  // Each failure and the lock-out are in the log; the password never is.
  const std::vector<std::string> lines = log.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Неверный пароль при входе пользователя \"IVANOV\" (1-й подряд)."),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Вход пользователя \"IVANOV\" заблокирован после 10 неверных паролей "
                      "подряд."),
            lines.end());
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("WRONG"), std::string::npos) << line;
    EXPECT_EQ(line.find("SECRET1"), std::string::npos) << line;
  }

  // The administrator's new password lifts the lock-out.
  Auth()->LogIn("ADMIN", "SECRET1");
  {
    Owned<TDataSet> user(
        SelectByFieldValue(Connection(), "USERS", "Логин", tReqValue::Str("IVANOV")));
    user->First();
    Auth()->SetUserPassword(user.get(), "NEW-2");
  }
  Auth()->LogOut();
  EXPECT_EQ(LoginFailureCount(Connection(), 1), 0);
  Auth()->LogIn("IVANOV", "NEW-2");
  Auth()->LogOut();

  // A successful login forgets the failures before it.
  EXPECT_EQ(attempt("WRONG"), "Нарушение права доступа!");
  EXPECT_EQ(LoginFailureCount(Connection(), 1), 1);
  Auth()->LogIn("IVANOV", "NEW-2");
  Auth()->LogOut();
  EXPECT_EQ(LoginFailureCount(Connection(), 1), 0);
}

TEST_F(KestarLogin, AnEarlierFormHashIsReplacedAtTheNextLoginAndLetterCaseThenCounts) {
  Insert("USERS", {{{"ЛичныйКод", 1},
                    {"Логин", "IVANOV"},
                    {"ИмяПольз.", "Иванов"},
                    {"ХешПароль", PasswordHashWithSalt("ABCDEFGHIJ", "Secret1")},
                    {"Уровень", 10}}});
  auto stored = [&] {
    Owned<TDataSet> user(
        SelectByFieldValue(Connection(), "USERS", "Логин", tReqValue::Str("IVANOV")));
    user->First();
    return TrimmedText(user->FieldByName("ХешПароль")->AsString());
  };
  // The earlier form ignored letter case; the login as typed is kept.
  Auth()->LogIn("IVANOV", "Secret1");
  Auth()->LogOut();
  const std::string now = stored();
  EXPECT_TRUE(IsCurrentPasswordHash(now)) << now;
  EXPECT_TRUE(ComparePassword("Secret1", now));
  EXPECT_THROW(Auth()->LogIn("IVANOV", "SECRET1"), EAuthUserNotFound);
  Auth()->LogIn("IVANOV", "Secret1");
  Auth()->LogOut();
  EXPECT_EQ(stored(), now) << "a current hash is left as it is";
}

// The clerk refused a change of USERS by the card gets the same refusal
// through a plain dataset of his connection, and cannot forge a session
// either; the login road and the administrator still write both.
TEST_F(KestarLogin, OnlyTheLoginRoadAndAnAdministratorWriteTheAuthorizationTables) {
  User(1, "CLERK", 10);
  User(2, "ADMIN", 0);
  auto post = [&](const char* table, const std::function<void(TDataSet*)>& change) {
    return Post(table, change);
  };
  auto ownLevel = [](TDataSet* users) {
    users->First();
    users->Edit();
    users->FieldByName("Уровень")->SetAsInteger(0);
  };
  auto forgedSession = [](TDataSet* sessions) {
    sessions->Append();
    sessions->FieldByName("КодСтанции")->SetAsInteger(CurrStationCode);
    sessions->FieldByName("ДатаВхода")->SetAsDateTime(Now() + 1);
  };
  Auth()->LogIn("CLERK", "SECRET1");
  EXPECT_EQ(Count("SEANS"), 1) << "the login's own session";
  EXPECT_EQ(post("USERS", ownLevel), _stNotEnoughRights);
  EXPECT_EQ(post("SEANS", forgedSession), _stNotEnoughRights);
  {
    Owned<TMeridDB_Table> users(Connection()->OpenDataSet("USERS", true));
    users->First();
    EXPECT_EQ(ErrorText([&] { users->Delete(); }), _stNotEnoughRights);
  }
  Auth()->ChangeUserPassword("SECRET1", "SECRET2");
  Auth()->LogOut();
  EXPECT_EQ(Count("SEANS"), 1);
  Auth()->LogIn("CLERK", "SECRET2");
  Auth()->LogOut();

  Auth()->LogIn("ADMIN", "SECRET1");
  EXPECT_EQ(post("USERS", ownLevel), "<no error>");
  Auth()->LogOut();

  // A role granting the change of USERS lets its user change it, as the
  // card would; the sessions stay closed to him.
  Insert("RTSUBJ", {{{"СубъекДств", 2}, {"ВнутрИдент", kRightKindChange}}});
  Insert("S_TABLES", {{{"КодТаблицы", 9}, {"Таблица", "USERS"}}});
  Insert("RTOBJ", {{{"ОбъектДств", 201}, {"ВидОбДств", 2}}});
  Insert("RTRTOBJ", {{{"КодОбъПрав", 201}, {"ОбъектДств", 201}, {"СубъекДств", 2}}});
  Insert("RTOBJTAB", {{{"ОбъектДств", 201}, {"КодТаблицы", 9}}});
  Role(20);
  Right(1, 20, 201, 1);
  User(3, "KEEPER", 10, 20);
  Auth()->LogIn("KEEPER", "SECRET1");
  EXPECT_EQ(post("USERS", ownLevel), "<no error>");
  EXPECT_EQ(post("SEANS", forgedSession), _stNotEnoughRights);
  Auth()->LogOut();
}

// The lowest-role clerk, whose role may enter SETTINGS rows but neither
// change nor delete them and holds no right on REG_INTR: while code users
// write runs, every road of the data layer (a dataset, the changer, a table
// object as scripts and modules use it, a batch addition) asks the same
// right the cards ask and refuses with the cards' text. The program's own
// roads keep their ordinary tables for him; logged out, nothing is asked.
TEST_F(KestarLogin, EveryWriteRoadOfUsersCodeAsksTheClerksRightOnOrdinaryTables) {
  Insert("RTSUBJ", {{{"СубъекДств", 1}, {"ВнутрИдент", kRightKindInput}}});
  Insert("S_TABLES", {{{"КодТаблицы", 9}, {"Таблица", "SETTINGS"}}});
  Insert("RTOBJ", {{{"ОбъектДств", 201}, {"ВидОбДств", 2}}});
  Insert("RTRTOBJ", {{{"КодОбъПрав", 201}, {"ОбъектДств", 201}, {"СубъекДств", 1}}});
  Insert("RTOBJTAB", {{{"ОбъектДств", 201}, {"КодТаблицы", 9}}});
  Role(20);
  Right(1, 20, 201, 1);
  User(1, "CLERK", 10, 20);
  Insert("SETTINGS", {{{"КлючНастр", "first"}, {"ЗначТекст", "1"}}});
  const auto entered = [](TDataSet* settings) {
    settings->Append();
    settings->FieldByName("КлючНастр")->SetAsString("second");
  };
  const auto changed = [](TDataSet* settings) {
    settings->First();
    settings->Edit();
    settings->FieldByName("ЗначТекст")->SetAsString("2");
  };
  const auto changerDeletes = [&] {
    Owned<tTable> table(Connection()->DBMS()->GetSubTable("SETTINGS"));
    Owned<tChangerBase> changer(CreateChanger(table.get()));
    changer->SetPhNumber(1);
    changer->Start_Change_Rec(kOpDelete);
    changer->Finish_Change_Rec(kOpDelete);
  };
  const auto tableDeletes = [&] {
    Owned<tTable> table(Connection()->DBMS()->GetSubTable("SETTINGS"));
    table->DeleteDomain(1);
  };
  const auto batchAdds = [&] { Insert("REG_INTR", {{{"КодРегИнт", 7}}}); };

  Auth()->LogIn("CLERK", "SECRET1");
  {
    TUserCodeRun usersCode;
    EXPECT_EQ(Post("SETTINGS", entered), "<no error>");
    EXPECT_EQ(Post("SETTINGS", changed), _stNotEnoughRights);
    {
      Owned<TMeridDB_Table> settings(Connection()->OpenDataSet("SETTINGS", true));
      settings->First();
      EXPECT_EQ(ErrorText([&] { settings->Delete(); }), _stNotEnoughRights);
    }
    EXPECT_EQ(ErrorText(changerDeletes), _stNotEnoughRights);
    EXPECT_EQ(ErrorText(tableDeletes), _stNotEnoughRights);
    EXPECT_EQ(ErrorText(batchAdds), _stNotEnoughRights);
    // The authorization tables through the same roads.
    EXPECT_EQ(ErrorText([&] {
                Insert("SEANS", {{{"КодСтанции", CurrStationCode}}});
              }),
              _stNotEnoughRights);
  }
  EXPECT_EQ(Count("SETTINGS"), 2);
  EXPECT_EQ(Count("REG_INTR"), 0);
  // Past the datasets, the authorization tables are still asked on every
  // road; the program's own road keeps an ordinary table.
  EXPECT_EQ(ErrorText([&] {
              Insert("SEANS", {{{"КодСтанции", CurrStationCode}}});
            }),
            _stNotEnoughRights);
  EXPECT_EQ(ErrorText(batchAdds), "<no error>");
  Auth()->LogOut();
  EXPECT_EQ(Count("SEANS"), 1) << "the login's own session";

  EXPECT_EQ(ErrorText(tableDeletes), "<no error>");
  EXPECT_EQ(Count("REG_INTR"), 1);
  EXPECT_EQ(Count("SETTINGS"), 1);
}

TEST_F(KestarLogin, TheAccessCategoryIsTheHighestOfTheLevelsAtLeastAsStrict) {
  Insert("S_ACCESS", {{{"Уровень", 5}, {"КатгДоступ", 3}},
                      {{"Уровень", 20}, {"КатгДоступ", 7}},
                      {{"Уровень", 30}, {"КатгДоступ", 4}}});
  const struct {
    int level;
    int category;
  } cases[] = {{0, 255}, {10, 7}, {25, 4}, {40, 0}};
  for (const auto& c : cases) {
    UserAccessLevel = c.level;
    SetAccessCategory(Connection());
    EXPECT_EQ(AccessCategory, c.category) << c.level;
  }
  UserAccessLevel = kNoRightsLevel;
}

}  // namespace

namespace {

// The role structure while administrators edit it: links and rights go in
// through the connection's datasets, so the triggers judge them.
class KestarRoles : public KestarLogin {
 public:
  KestarRoles() {
    for (int role : {1, 2, 3, 4}) Role(role);
    Role(9, 2, 1);
    Auth();
  }
  // A post through the connection; the refusal's text, "" when posted.
  std::string Post(const char* table, const TRow& row) {
    Owned<TMeridDB_Table> dataset(Connection()->OpenDataSet(table, true));
    dataset->Append();
    for (const auto& [field, value] : row) dataset->FieldByName(field)->SetAsVariant(value);
    try {
      dataset->Post();
    } catch (const Exception& e) {
      dataset->Cancel();
      return e.Message();
    }
    return "";
  }
  std::string LinkThrough(int role, int sub) {
    return Post("RTSUBROL", {{"Роль", role}, {"Подроль", sub}});
  }
  // The sub-roles of a role with their weights, heaviest first.
  std::vector<std::pair<int, double>> Order(int role) {
    std::vector<std::pair<int, double>> order;
    Owned<TMeridDB_Table> links(Connection()->OpenDataSet("RTSUBROL", true));
    for (links->First(); !links->Eof(); links->Next()) {
      if (links->FieldByName("Роль")->AsInteger() != role) continue;
      order.emplace_back(links->FieldByName("Подроль")->AsInteger(),
                         links->FieldByName("ВесПодроли")->AsFloat());
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return order;
  }
};

TEST_F(KestarRoles, LinksAreJudgedAndWeighedAsTheyArePosted) {
  EXPECT_EQ(LinkThrough(1, 2), "");
  EXPECT_EQ(LinkThrough(2, 3), "");
  EXPECT_EQ(Auth()->GetRolesRelation(3, 1), RolesRelation_Subrole_Indirect);
  Owned<TMeridDB_Table> made(Connection()->OpenDataSet("RTSUBROL", true));
  EXPECT_EQ(made->FieldByName("РазрабРоли")->AsInteger(), 2) << "the developer of new roles";
  made.reset();
  EXPECT_EQ(Auth()->GetRolesRelation(1, 2), RolesRelation_Superrole_Direct);
  EXPECT_EQ(Auth()->GetRolesRelation(1, 4), RolesRelation_Unrelated);
  EXPECT_TRUE(Auth()->IsSubRole(3, 1));
  const struct {
    int role, sub;
    std::string refusal;
  } cases[] = {
      {1, 1, "Роль не может быть подролью самой себя. Код роли: 1."},
      {3, 1,
       "Роль с кодом 1 не может быть подролью роли с кодом 3, т. к. роль с кодом 3 является "
       "подролью роли с кодом 1."},
      {1, 2, "Роль с кодом 2 уже является подролью роли с кодом 1."},
      {1, 9, "Роль с кодом 9 не может быть подролью другой роли, т. к. она является служебной."},
      {1, 7, "Запись подроли не найдена. Код роли: 7."},
      {1, 3, ""},  // an indirect sub-role may be linked directly
  };
  for (const auto& c : cases) EXPECT_EQ(LinkThrough(c.role, c.sub), c.refusal) << c.role << c.sub;
  // Each new link comes first: above the heaviest, on a whole number.
  EXPECT_EQ(Order(1), (std::vector<std::pair<int, double>>{{3, 2.0}, {2, 1.0}}));
  Insert("RTSUBROL", {{{"Роль", 4}, {"Подроль", 1}, {"ВесПодроли", 2.5}}});
  EXPECT_EQ(LinkThrough(4, 2), "");
  EXPECT_EQ(Order(4).front(), (std::pair<int, double>{2, 4.0}));
}

TEST_F(KestarRoles, ARoleHoldsSubRolesOrRightsButNotBoth) {
  EXPECT_EQ(LinkThrough(1, 2), "");
  Insert("RTOBJ", {{{"ОбъектДств", 50}, {"ВидОбДств", 1}}});
  Insert("RTRTOBJ", {{{"КодОбъПрав", 50}, {"ОбъектДств", 50}, {"СубъекДств", 1}}});
  const char* refusal =
      "Нельзя доабвить в роль подроль, т. к. роль уже содержит элементарные права. Код роли %d.";
  EXPECT_EQ(Post("RTELRIGT", {{"КодЭлПрава", 1}, {"Код роли", 1}, {"КодОбъПрав", 50}}),
            Format(refusal, 1));
  EXPECT_EQ(Post("RTELRIGT", {{"КодЭлПрава", 1}, {"Код роли", 3}, {"КодОбъПрав", 50}}), "");
  EXPECT_EQ(LinkThrough(3, 4), Format(refusal, 3));
  EXPECT_EQ(Count("RTSUBROL"), 1);
}

TEST_F(KestarRoles, LocalAdministratorsRolesStayWithinTheirNetworkBinding) {
  const int here = 5 << 20, there = 6 << 20;
  for (int role : {here + 1, here + 2, there + 1}) Role(role, 1, 2);
  const TRow local = {{"РазрабРоли", 2}};
  auto link = [&](int role, int sub) {
    TRow row = local;
    row.push_back({"Роль", role});
    row.push_back({"Подроль", sub});
    return Post("RTSUBROL", row);
  };
  EXPECT_EQ(link(here + 1, here + 2), "");
  EXPECT_EQ(link(here + 1, there + 1),
            Format("Роль %d не может быть подролью роли %d. Роль локального администратора не "
                   "может входить в роль локального администратора с другой сетевой привязкой",
                   there + 1, here + 1));
}

TEST_F(KestarRoles, MovesWriteOneWeightAndRenumberWhenNeighboursAreTooClose) {
  for (int sub : {2, 3, 4}) EXPECT_EQ(LinkThrough(1, sub), "");
  // 4 (3.0), 3 (2.0), 2 (1.0).
  bool changed = true;
  Auth()->ChangeSubrolePriority(1, 4, changed, true);
  EXPECT_FALSE(changed) << "the first one stays";
  Auth()->ChangeSubrolePriority(1, 2, changed, true);
  EXPECT_TRUE(changed);
  EXPECT_EQ(Order(1), (std::vector<std::pair<int, double>>{{4, 3.0}, {2, 2.5}, {3, 2.0}}));

  // The link before goes behind the moved one, where the weights leave no
  // room: all are renumbered in their order first, then the move is made.
  Role(5);
  EXPECT_EQ(LinkThrough(1, 5), "");
  const std::map<int, double> weights = {{2, 2.0}, {4, 2.0}, {3, 1.0}, {5, std::nextafter(1.0, 0)}};
  Owned<TMeridDB_Table> links(Connection()->OpenDataSet("RTSUBROL", true));
  for (links->First(); !links->Eof(); links->Next()) {
    links->Edit();
    links->FieldByName("ВесПодроли")
        ->SetAsFloat(weights.at(links->FieldByName("Подроль")->AsInteger()));
    links->Post();
  }
  links.reset();
  Auth()->ChangeSubrolePriority(1, 3, changed, true);
  EXPECT_TRUE(changed);
  const auto order = Order(1);
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[1], (std::pair<int, double>{3, 3.5}));
  EXPECT_EQ(order[3], (std::pair<int, double>{5, 1.0}));
}

TEST_F(KestarRoles, AnActionObjectsAbstractPartFollowsItsConcretePart) {
  Insert("RTALGS", {{{"КодАлгорС", 1}, {"ВнутрИдент", "ALG1"}, {"НазвАлгорС", "Отчёты"}}});
  EXPECT_EQ(Post("RTOBJALG", {{"КодАлгорС", 1}}), "");
  Owned<TMeridDB_Table> objects(Connection()->OpenDataSet("RTOBJ", true));
  ASSERT_EQ(objects->RecordCount(), 1);
  EXPECT_EQ(objects->FieldByName("ВидОбДств")->AsInteger(), 1);
  EXPECT_EQ(objects->FieldByName("НазвОбъДей")->AsString(), "Отчёты");
  Owned<TMeridDB_Table> parts(Connection()->OpenDataSet("RTOBJALG", true));
  EXPECT_EQ(parts->FieldByName("ОбъектДств")->AsInteger(),
            objects->FieldByName("ОбъектДств")->AsInteger());
  parts->Delete();
  objects.reset();
  EXPECT_EQ(Count("RTOBJ"), 0);
}

}  // namespace
