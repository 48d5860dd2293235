// The authorization over "USERS" and "TAB_RTS" on the demo database: the
// session level and access category, table rights of users and their
// departments, and the login with its connection attributes.
#include "uiframework/shell/common_authorization.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/bus/bus.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/db_const.h"
#include "descriptions/old_auth_const.h"
#include "descriptions/password_hash.h"
#include "platform/rtl/number_text.h"
#include "tests/support/demo_root.h"
#include "tests/support/engine_connection.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/shell/auth_utils.h"

namespace {

// The three configuration fields the authorization mirrors its state into.
void DefineLevels(void*, TComEvent& event) {
  tConfigRecord* record = static_cast<TEvent_ConfigDefine*>(event.Data)->Record;
  for (const char* name : {"УрПользов", "УрСеанса", "КатгДоступ"})
    record->AddField(indByte, 3, name, name, "");
}

uint8_t ConfigByte(const char* name) {
  uint8_t value = 99;
  GetDefaults(name, &value);
  return value;
}

class CommonAuthorization : public ::testing::Test {
 protected:
  void SetUp() override {
    // The station's own level (its record's, where the older scheme reads
    // it) does not narrow the users' here.
    PCAccessLevel = 0;
    InstallAppEventHandler(kEvConfigDefine, ProcToEventHandler(&DefineLevels));
    InitConfigure();
  }
  void TearDown() override {
    auth_.LogOut();
    DoneConfigure();
    RemoveAppEventHandler(kEvConfigDefine, ProcToEventHandler(&DefineLevels));
    PCAccessLevel = 0;
    UserAccessLevel = 0;
  }
  TMeridDB_Connection* Connection() { return db_.Connection(); }
  void Add(const char* table, std::initializer_list<std::pair<const char*, std::string>> values) {
    Owned<TMeridDB_Table> rows(Connection()->OpenDataSet(table, true));
    rows->Append();
    for (const auto& [field, text] : values) rows->FieldByName(field)->SetAsString(text);
    rows->Post();
  }
  void AddUser(int id, const std::string& login, const std::string& code, int level,
               bool blocked = false) {
    Add("USERS", {{"ЛичныйКод", std::to_string(id)},
                  {"Логин", login},
                  {"ИмяПольз.", "Пользователь " + login},
                  {"КодПольз.", code},
                  {"Уровень", std::to_string(level)},
                  {"Заблокиров", blocked ? "True" : "False"}});
  }
  // Logs the user of the login in (the password is the owner's business).
  void LogIn(const std::string& login) {
    user_.reset(SelectByFieldValue(Connection(), "USERS", "Логин", tReqValue::Str(login)));
    user_->First();
    auth_.SetUser(user_.get());
    auth_.LogIn(login, "SECRET-" + login);
  }

  TempDir dir_;
  EngineConnection db_{DemoRoot(dir_), [](TSchemaDef*) {}, "ST1"};
  Owned<TDataSet> user_;
  TCommonAuthorization auth_{Connection()};
};

TEST_F(CommonAuthorization, SessionLevelAccessCategoryAndConfiguration) {
  for (auto [level, category] : {std::pair{4, 1}, std::pair{6, 2}, std::pair{9, 3}})
    Add("S_ACCESS", {{"Уровень", std::to_string(level)}, {"КатгДоступ", std::to_string(category)}});
  AddUser(1, "CLERK", "001", 3);
  AddUser(2, "WIDE", "002", 256);
  AddUser(3, "ADMIN", "003", 0);

  // The categories of the levels at least as strict as the asked one.
  const std::pair<int, int> categories[] = {{0, 255}, {-1, 255}, {3, 3}, {7, 3}, {9, 3}, {10, 0}};
  for (auto [level, category] : categories)
    EXPECT_EQ(GetUserAccessCategory(Connection(), level), category) << level;

  // The workstation's level 7 narrows the user's 3; both are shown.
  PCAccessLevel = 7;
  LogIn("CLERK");
  EXPECT_EQ(OldUserAccessLevel, 3);
  EXPECT_EQ(UserAccessLevel, 7);
  EXPECT_EQ(AccessCategory, 3);
  EXPECT_FALSE(auth_.AllRights());
  EXPECT_EQ(ConfigByte("УрПользов"), 3);
  EXPECT_EQ(ConfigByte("УрСеанса"), 7);
  EXPECT_EQ(ConfigByte("КатгДоступ"), 3);
  EXPECT_EQ(UserCode.GetAsString(), "001.000.000");
  auth_.LogOut();
  EXPECT_EQ(ConfigByte("УрСеанса"), 255);
  EXPECT_EQ(ConfigByte("КатгДоступ"), 0);
  EXPECT_TRUE(UserCode.IsNull());

  // A stored 256 is no level 0 in a byte: no rights at all.
  PCAccessLevel = 0;
  LogIn("WIDE");
  EXPECT_EQ(UserAccessLevel, 255);
  EXPECT_FALSE(auth_.AllRights());
  auth_.LogOut();
  LogIn("ADMIN");
  EXPECT_TRUE(auth_.AllRights());
  EXPECT_EQ(AccessCategory, 255);
  EXPECT_TRUE(TTableRight::GetRight(&auth_, "GUESTS", kRightKindDelete));
}

TEST_F(CommonAuthorization, TableRightsOfTheUserAndTheDepartments) {
  // Asked before anybody logs in: changes are denied, nothing fails.
  for (const char* kind : {kRightKindInput, kRightKindChange, kRightKindDelete})
    EXPECT_FALSE(TTableRight::GetRight(&auth_, "GUESTS", kind)) << kind;

  AddUser(10, "DEPT", "001", 3);
  AddUser(11, "CLERK", "001.001", 3);
  AddUser(12, "OTHER", "002", 3);
  AddUser(13, "GONE", "001", 3, true);  // a blocked department gives nothing
  for (auto [code, table] : {std::pair{1, "GUESTS"}, std::pair{2, "VISITS"}, {3, "SETTINGS"}})
    Add("S_TABLES", {{"КодТаблицы", std::to_string(code)}, {"Таблица", table}});
  auto right = [&](int user, int table, bool input, bool change, bool remove) {
    Add("TAB_RTS", {{"ЛичныйКод", std::to_string(user)},
                    {"КодТаблицы", std::to_string(table)},
                    {"Ввод", input ? "True" : "False"},
                    {"Изменение", change ? "True" : "False"},
                    {"Удаление", remove ? "True" : "False"}});
  };
  right(10, 1, true, true, false);   // the department on guests
  right(11, 1, true, false, false);  // the clerk's own entry overrides it
  right(10, 2, false, false, true);
  right(13, 3, true, true, true);

  LogIn("CLERK");
  const struct {
    const char* table;
    const char* kind;
    bool allowed;
  } cases[] = {
      {"GUESTS", kRightKindInput, true},
      {"GUESTS", kRightKindChange, false},
      {"GUESTS", kRightKindDelete, false},
      {"VISITS", kRightKindDelete, true},  // from the department alone
      {"VISITS", kRightKindInput, false},
      {"SETTINGS", kRightKindInput, false},  // no entry: denied
      {"SETTINGS", kRightKindChange, false},
      {"DOCKINDS", kRightKindView, true},  // the table's level 5 is above 3
      {"GUESTS", kRightKindView, false},   // level 0 tables are for level 0 users
      {"NOTABLE", kRightKindView, true},   // not described: allowed
      {"GUESTS", "{00000000-0000-0000-0000-000000000000}", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TTableRight::GetRight(&auth_, c.table, c.kind), c.allowed)
        << c.table << " " << c.kind;
  EXPECT_TRUE(auth_.GetAlgorithmRight("ЛЮБОЙ"));
  EXPECT_TRUE(TDeskMenuItemRight::GetRight(&auth_, "\x01\x02"));

  // The next user on the same object has only their own departments.
  auth_.LogOut();
  LogIn("OTHER");
  EXPECT_FALSE(TTableRight::GetRight(&auth_, "GUESTS", kRightKindInput));
  EXPECT_FALSE(TTableRight::GetRight(&auth_, "VISITS", kRightKindDelete));
}

TEST_F(CommonAuthorization, LoginKeepsTheEncipheredTextsAndFailuresLeaveNobody) {
  AddUser(1, "CLERK", "001", 3);
  AddUser(2, "BARRED", "002", 3, true);
  int logIns = 0;
  auto counted = [](void* n, TComEvent&) { ++*static_cast<int*>(n); };
  InstallAppEventHandler(kEvUserLoggedIn, ProcToEventHandler(&logIns, counted));

  LogIn("CLERK");
  EXPECT_EQ(logIns, 1);
  EXPECT_EQ(auth_.GetUserLogin(), "CLERK");
  EXPECT_TRUE(IsCurrentUserLogin(Connection(), "CLERK"));
  EXPECT_TRUE(IsCurrentUserPassword(Connection(), "SECRET-CLERK"));
  EXPECT_FALSE(IsCurrentUserPassword(Connection(), "SECRET-OTHER"));
  // Only the enciphered text is kept.
  EXPECT_EQ(VarToStr(Connection()->get_Attr(kPasswordAttr)).find("SECRET"), std::string::npos);
  auth_.LogOut();
  EXPECT_FALSE(IsCurrentUserLogin(Connection(), "CLERK"));
  EXPECT_TRUE(Connection()->get_Attr(kPasswordAttr).IsNull());

  EXPECT_EQ(ErrorText<EError>([&] { LogIn("BARRED"); }),
            "Внимание! Пользователь \"Пользователь BARRED\" заблокирован. Обратитесь к "
            "администратору.");
  // A veto of the login check.
  auto veto = [](void*, TComEvent&) { throw EError("Нельзя."); };
  InstallAppEventHandler(kEvCheckUserLogIn, ProcToEventHandler(nullptr, veto));
  EXPECT_EQ(ErrorText<EError>([&] { LogIn("CLERK"); }), "Нельзя.");
  RemoveAppEventHandler(kEvCheckUserLogIn, ProcToEventHandler(nullptr, veto));
  EXPECT_EQ(CurrWorker, "");
  EXPECT_EQ(UserAccessLevel, 255);
  EXPECT_TRUE(Connection()->get_Attr(kLoginAttr).IsNull());
  EXPECT_EQ(logIns, 1);
  RemoveAppEventHandler(kEvUserLoggedIn, ProcToEventHandler(&logIns, counted));
}

TEST_F(CommonAuthorization, PasswordChangeChecksTheCurrentPassword) {
  Add("USERS", {{"ЛичныйКод", "1"},
                {"Логин", "CLERK"},
                {"ИмяПольз.", "К"},
                {"Уровень", "3"},
                {"ХешПароль", GetPasswordHash("OLD-1")}});
  LogIn("CLERK");
  EXPECT_EQ(ErrorText<EError>([&] { auth_.ChangeUserPassword("WRONG", "NEW-1"); }),
            "Текущий пароль указан некорректно. Смена пароля не произведена.");
  auth_.ChangeUserPassword("OLD-1", "NEW-1");
  Owned<TDataSet> stored(SelectByFieldValue(Connection(), "USERS", "ЛичныйКод", tReqValue::Int(1)));
  stored->First();
  EXPECT_TRUE(ComparePassword("NEW-1", TrimmedText(stored->FieldByName("ХешПароль")->AsString())));
}

}  // namespace
