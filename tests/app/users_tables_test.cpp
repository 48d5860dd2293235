// What the authorization reads of the demo database's users and rights
// tables itself: the user record of a login, duplicate logins, the contents
// of a role, and the tables of the rights model in a schema.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "dbui/auth/login_failures.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/db_const.h"
#include "descriptions/password_hash.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/os/wall_clock.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/demo_root.h"
#include "tests/support/engine_connection.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"
#include "uiframework/shell/authorization.h"
#include "uiframework/shell/get_user_data.h"

namespace {

// The demo database made from the description in resources/, with users.
class DemoUsers : public ::testing::Test {
 protected:
  void TearDown() override {
    // The process-wide user state of a login.
    UserAccessLevel = 0;
    CurrWorker.clear();
    UserPrivateCode = 0;
  }
  TMeridDB_Connection* Connection() { return db_.Connection(); }
  void AddUser(int id, const std::string& login, const std::string& password, int level,
               const std::string& name = "Пользователь") {
    Owned<TMeridDB_Table> users(Connection()->OpenDataSet("USERS", true));
    users->Append();
    users->FieldByName("ЛичныйКод")->SetAsInteger(id);
    users->FieldByName("Логин")->SetAsString(login);
    users->FieldByName("ИмяПольз.")->SetAsString(name);
    users->FieldByName("ХешПароль")->SetAsString(GetPasswordHash(password));
    users->FieldByName("Уровень")->SetAsInteger(level);
    users->Post();
  }
  void AddRow(const char* table, const char* field, int value) {
    Owned<TMeridDB_Table> rows(Connection()->OpenDataSet(table, true));
    rows->Append();
    rows->FieldByName(field)->SetAsInteger(value);
    rows->Post();
  }

  TempDir dir_;
  EngineConnection db_{DemoRoot(dir_), [](TSchemaDef*) {}, "ST1"};
};

TEST_F(DemoUsers, TheUserRecordOfALoginNeedsItsPasswordAndAUniqueLogin) {
  AddUser(1, "PETROV", "SECRET1", 3, "Петров П.П.");
  AddUser(2, "TWIN", "A1B2C3", 3);
  AddUser(3, "TWIN", "D4E5F6", 3);

  Owned<TDataSet> user(GetUserData(Connection(), "PETROV", "SECRET1"));
  EXPECT_EQ(user->FieldByName("ЛичныйКод")->AsInteger(), 1);
  EXPECT_EQ(user->FieldByName("ИмяПольз.")->AsString(), "Петров П.П.");

  const struct {
    const char* login;
    const char* password;
    std::string error;
  } refused[] = {
      {"PETROV", "SECRET2", _stLoginDenied},
      {"SIDOROV", "SECRET1", _stLoginDenied},
      // The login is a value of the condition, never part of a request text.
      {"PETROV' OR 'A'='A", "SECRET1", _stLoginDenied},
      {"PETROV\" или Логин <> \"", "SECRET1", _stLoginDenied},
      {"TWIN", "A1B2C3", _stManyUsersOfLogin},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.login);
    EXPECT_EQ(ErrorText<EAuthError>([&] { GetUserData(Connection(), r.login, r.password); }),
              r.error);
  }
}

// The second login road keeps the first one's count of wrong passwords in
// the database (the 6th attempt within the delay waits, even with the right
// password) and replaces an earlier form of the hash at a right one, after
// which letter case counts.
TEST_F(DemoUsers, TheUserRecordsRoadCountsWrongPasswordsAndRenewsAnEarlierHash) {
  AddUser(1, "PETROV", "SECRET1", 3);
  {
    Owned<TMeridDB_Table> users(Connection()->OpenDataSet("USERS", true));
    users->First();
    users->Edit();
    users->FieldByName("ХешПароль")->SetAsString(PasswordHashWithSalt("ABCDEFGHIJ", "Secret1"));
    users->Post();
  }
  os::ManualWallClock clock(os::SystemWallClock()->NowNs());
  os::ScopedWallClock scoped(&clock);
  const auto attempt = [&](const char* password) {
    return ErrorText<EAuthError>(
        [&] { Owned<TDataSet>(GetUserData(Connection(), "PETROV", password)); });
  };
  const auto stored = [&] {
    Owned<TDataSet> user(SelectUsersByLogin(Connection(), "PETROV"));
    user->First();
    return TrimmedText(user->FieldByName("ХешПароль")->AsString());
  };
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(attempt("WRONG"), _stLoginDenied) << i;
  EXPECT_EQ(LoginFailureCount(Connection(), 1), 5);
  EXPECT_EQ(attempt("Secret1"), Format(_SLoginDelayed, 5));
  clock.permitted = true;
  clock.Set(clock.NowNs() + int64_t{5'000'000'000});
  // The earlier form ignored letter case; the right login renews it as typed.
  EXPECT_FALSE(IsCurrentPasswordHash(stored()));
  EXPECT_EQ(attempt("SECRET1"), "<no error>");
  EXPECT_EQ(LoginFailureCount(Connection(), 1), 0);
  EXPECT_TRUE(IsCurrentPasswordHash(stored())) << stored();
  EXPECT_EQ(attempt("Secret1"), _stLoginDenied);
  EXPECT_EQ(attempt("SECRET1"), "<no error>");
}

TEST_F(DemoUsers, ASecondUserWithTheSameLoginIsRefused) {
  AddUser(1, "PETROV", "SECRET1", 3);
  TAuthorization authorization(Connection());
  Owned<TMeridDB_Table> users(Connection()->OpenDataSet("USERS", true));

  // A new record with a taken login, in another case of blanks.
  users->Append();
  users->FieldByName("ЛичныйКод")->SetAsInteger(2);
  users->FieldByName("Логин")->SetAsString("PETROV ");
  EXPECT_EQ(ErrorText<EError>([&] { authorization.CheckUserDuplicate(users.get()); }),
            "Запись о пользователе с указанным логином уже существует.");
  users->FieldByName("Логин")->SetAsString("IVANOV");
  EXPECT_NO_THROW(authorization.CheckUserDuplicate(users.get()));
  users->Cancel();

  // The user's own record, edited, is no duplicate of itself.
  users->First();
  users->Edit();
  EXPECT_NO_THROW(authorization.CheckUserDuplicate(users.get()));
  users->Cancel();
}

TEST_F(DemoUsers, ARoleIsMadeOfElementaryRightsOrOfSubroles) {
  AddRow("RTELRIGT", "Код роли", 10);
  AddRow("RTSUBROL", "Роль", 20);
  AddRow("RTSUBROL", "Роль", 10);
  TAuthorization authorization(Connection());
  const struct {
    int role;
    TRoleContents contents;
  } cases[] = {{10, RoleContents_ElemRights}, {20, RoleContents_Subroles}, {30, RoleContents_None}};
  for (const auto& c : cases)
    EXPECT_EQ(authorization.GetRoleContents(c.role), c.contents) << c.role;

  TAuthorization unconnected(nullptr);
  EXPECT_EQ(unconnected.GetRoleContents(10), RoleContents_None);
}

TEST(RightsModelTables, SupportNeedsAllSeventeenAndChangesAreAllowedInTheEditedOnes) {
  Owned<TSchemaDef> schema = ksttest::BuildDemoSchema();
  EXPECT_TRUE(IsAuthorizationSupported(schema.get()));
  // Without any one of them the schema has no rights model.
  for (const char* name : {"RTALGS", "RTATOBSB", "RTATTR", "RTELRIGT", "RTOBJ", "RTOBJALG",
                           "RTOBJDSK", "RTOBJSBJ", "RTOBJTAB", "RTOBJTYP", "RTROLDEV", "RTROLES",
                           "RTROLETP", "RTROLUSE", "RTRTOBJ", "RTSUBJ", "RTSUBROL"}) {
    TSubSchema* table = schema->FindSubSchemaAddr(name);
    table->PutSubSchemaName("NONE");
    EXPECT_FALSE(IsAuthorizationSupported(schema.get())) << name;
    table->PutSubSchemaName(name);
  }
  schema->FindSubSchemaAddr("RTALGS")->PutSubFlag(0);

  schema->FindSubSchemaAddr("RTELRIGT")->PutSubFlag(0);
  schema->FindSubSchemaAddr("RTOBJ")->PutSubFlag(0);
  AllowChangeAuthorizationTables(schema.get());
  EXPECT_EQ(schema->FindSubSchemaAddr("RTELRIGT")->GetSubFlag() & 7, 7);
  EXPECT_EQ(schema->FindSubSchemaAddr("RTOBJ")->GetSubFlag() & 7, 7);
  EXPECT_EQ(schema->FindSubSchemaAddr("RTALGS")->GetSubFlag() & 7, 0) << "not edited";
}

}  // namespace
