// The login of the older rights scheme: users found by their two passwords,
// rights by levels, the desk items RIGHTS grants the user or an owner, and
// the personal password's change.
#include "dbui/auth/auth_kestar_old.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbui/auth/auth_kestar.h"
#include "dbui/auth/auth_kestar_handlers.h"
#include "dbui/auth/key_with_id.h"
#include "dbui/auth/old_auth_password.h"
#include "descriptions/db_const.h"
#include "descriptions/old_auth_const.h"
#include "descriptions/schema/ks_descr.h"
#include "tests/dbui/deskmenu/desk_menu_fixture.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"

namespace {

using deskmenutest::CodeBytes;
using ksttest::demo::EnsureField;
using ksttest::demo::Use;

// The desk-menu database with the passwords, levels and names of the
// users and the session log.
void Describe(TSchemaDef* d) {
  deskmenutest::Describe(d, true);
  TSubSchema* users = d->FindSubSchemaAddr("USERS");
  // The menu's items have a level already.
  tpSchemaField* level = d->FindFieldAddr("Уровень");
  for (const char* name : {"СистПароль", "ЛичнПароль"})
    Use(users, EnsureField(d, name, name, indASCII, 10, kVisLeft), kSfData);
  Use(users, level, kSfData);
  Use(users, EnsureField(d, "ИмяПольз.", "Имя", indASCII, 40, kVisLeft), kSfData);
  TSubSchema* sessions = ksttest::demo::AddTable(d, "SEANS", "Сеансы", kSubKindEngine);
  Use(sessions, EnsureField(d, "КодСеанса", "Код сеанса", indInteger, 10, kVisRight),
      kSfPrimaryKey | kSfAutoAssign);
  Use(sessions, EnsureField(d, "КодСтанции", "Код станции", indInteger, 10, kVisRight), kSfData);
  for (const char* name : {"ДатаВхода", "ДатаВыхода"})
    Use(sessions, EnsureField(d, name, name, indDate, 10, kVisCenter), kSfData);
  for (const char* name : {"ВремяВхода", "ВремяВыход"})
    Use(sessions, EnsureField(d, name, name, indTime, 8, kVisCenter), kSfData);
}

struct UserRow {
  int id;
  std::vector<uint8_t> code;
  const char* sys;
  const char* priv;
  int level;
};

// Users 10 (code 1, level 0), 11 (1.1) and 12 (1.1.1, level 5) and two
// users sharing one pair; RIGHTS grants user 11 the item 5.2. Items: 5,
// 5.2, 5.3 and 6 for every level, 7 offered to nobody, 8 only down to
// level 3.
class LegacyLogin : public ::testing::Test {
 protected:
  LegacyLogin() {
    // No project limits the menu.
    deskmenutest::ProjectName.clear();
    InstallAppEventHandler(kEvGetProjectNameForDeskMenuLimit,
                           ProcToEventHandler(&deskmenutest::AnswerProject));
    InstallAuthorizationKestarHhandlers(true);
    // Sessions get their keys when posted.
    db_ = std::make_unique<EngineConnection>(dir_.path(), &Describe, "ST1", kFeatureKeyWithId);
    TMeridDB_Connection* c = Connection();
    Owned<TMeridDB_Table> users(c->OpenDataSet("USERS", true));
    for (const UserRow& row : std::vector<UserRow>{{10, {1}, "ROOT", "R1", 0},
                                                    {11, {1, 1}, "OWNER", "O1", 5},
                                                    {12, {1, 1, 1}, "CLERK", "C1", 5},
                                                    {13, {2}, "TWIN", "T1", 5},
                                                    {14, {3}, "TWIN", "T1", 5}}) {
      users->Append();
      users->FieldByName("ЛичныйКод")->SetAsInteger(row.id);
      Variant code;
      GetCodeAsVariant(CodeBytes(row.code).data(), 3, code);
      users->FieldByName("КодПольз.")->SetValue(code);
      users->FieldByName("СистПароль")->SetAsString(row.sys);
      users->FieldByName("ЛичнПароль")->SetAsString(row.priv);
      users->FieldByName("Уровень")->SetAsInteger(row.level);
      users->FieldByName("ИмяПольз.")->SetAsString(std::string("Пользователь ") + row.sys);
      users->Post();
    }
    Owned<TMeridDB_Table> rights(c->OpenDataSet("RIGHTS", true));
    rights->Append();
    Variant item;
    GetCodeAsVariant(CodeBytes({5, 2}).data(), 8, item);
    rights->FieldByName(kDmCode)->SetValue(item);
    rights->FieldByName("ЛичныйКод")->SetAsInteger(11);
    rights->Post();
    Owned<TMeridDB_Table> menu(c->OpenDataSet(kDeskMenuTable, true));
    for (const std::vector<uint8_t>& code : std::vector<std::vector<uint8_t>>{
             {5}, {5, 2}, {5, 3}, {6}, {7}, {8}}) {
      menu->Append();
      Variant value;
      GetCodeAsVariant(CodeBytes(code).data(), 8, value);
      menu->FieldByName(kDmCode)->SetValue(value);
      menu->FieldByName(kDmName)->SetAsString("Пункт");
      menu->FieldByName(kDmNotOffered)->SetAsBoolean(code[0] == 7);
      menu->FieldByName("Уровень")->SetAsInteger(code[0] == 8 ? 3 : 9);
      menu->Post();
    }
    fpUsIdentU = FieldOf("USERS", "ЛичныйКод");
    fpUsCodeU = FieldOf("USERS", "КодПольз.");
    PCAccessLevel = 0;
    CurrStationCode = 1;
    auth_ = new TOldKestarAuthorization(c);
  }
  ~LegacyLogin() override {
    auth_->LogOut();
    FreeObject(auth_);
    fpUsIdentU = fpUsCodeU = 0;
    CurrStationCode = 0;
    db_.reset();
    InstallAuthorizationKestarHhandlers(false);
    RemoveAppEventHandler(kEvGetProjectNameForDeskMenuLimit,
                          ProcToEventHandler(&deskmenutest::AnswerProject));
  }
  TMeridDB_Connection* Connection() { return db_->Connection(); }
  int16_t FieldOf(const char* table, const char* field) {
    Owned<tTable> t(Connection()->DBMS()->GetSubTable(table));
    return t->Record()->FieldFromNameE(field);
  }
  bool Item(const std::vector<uint8_t>& code) {
    TDeskMenuItemRight* right = nullptr;
    return auth_->GetDeskMenuItemRight(CodeBytes(code), right);
  }

  TempDir dir_;
  std::unique_ptr<EngineConnection> db_;
  TOldKestarAuthorization* auth_ = nullptr;
};

TEST_F(LegacyLogin, APairOfPasswordsFindsOneUser) {
  struct Case {
    const char* sys;
    const char* priv;
    const char* error;  // nullptr: logged in
  } cases[] = {
      {"CLERK", "C1", nullptr},
      {"CLERK", "WRONG", "Нарушение права доступа!"},
      {"NOBODY", "C1", "Нарушение права доступа!"},
      {"TWIN", "T1", _SManyUsersOfPassword},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sys) + "/" + c.priv);
    if (c.error == nullptr) {
      auth_->LogIn(c.sys, c.priv);
      EXPECT_EQ(UserPrivateCode, 12);
      EXPECT_EQ(CurrWorker, "Пользователь CLERK");
      EXPECT_EQ(OldUserAccessLevel, 5);
      EXPECT_EQ(UserAccessLevel, 5);
      auth_->LogOut();
      EXPECT_EQ(UserAccessLevel, 255);
    } else {
      EXPECT_EQ(ErrorText<Exception>([&] { auth_->LogIn(c.sys, c.priv); }), c.error);
      EXPECT_EQ(UserAccessLevel, 255) << "nobody is logged in";
    }
  }
}

TEST_F(LegacyLogin, RightsFollowTheLevelsAndTheItemsRightsGrants) {
  auth_->LogIn("ROOT", "R1");
  EXPECT_TRUE(TTableRight::GetRight(auth_, "USERS", kRightKindView)) << "level 0: everything";
  EXPECT_TRUE(Item({7}));
  auth_->LogOut();

  auth_->LogIn("CLERK", "C1");
  EXPECT_TRUE(TAlgorithmRight::GetRight(auth_, "ANY"));
  EXPECT_TRUE(TTableRight::GetRight(auth_, "USERS", kRightKindInput));
  EXPECT_FALSE(TTableRight::GetRight(auth_, "USERS", kRightKindView));
  EXPECT_TRUE(TTableRight::GetRight(auth_, "GUESTS", kRightKindView));
  // The owner's grant of 5.2 gives the clerk 5.2 and its menu 5, not 5.3.
  EXPECT_TRUE(Item({5, 2}));
  EXPECT_TRUE(Item({5}));
  EXPECT_FALSE(Item({5, 3}));
  EXPECT_FALSE(Item({6}));
  EXPECT_EQ(auth_->DeskMenuItems().size(), 2u);
}

TEST_F(LegacyLogin, WithoutMenuRightsTheLevelsAloneChooseTheItems) {
  // Level 1 and above are not narrowed by RIGHTS: only the level and the
  // item's "НеВыбирать" count.
  PCAccessLevel = 1;
  Owned<TMeridDB_Table> users(Connection()->OpenDataSet("USERS", true));
  users->First();
  users->Edit();
  users->FieldByName("Уровень")->SetAsInteger(1);
  users->Post();
  auth_->LogIn("ROOT", "R1");
  EXPECT_EQ(UserAccessLevel, 1) << "the station narrows the user's level";
  EXPECT_TRUE(Item({5, 3}));
  EXPECT_TRUE(Item({8}));
  EXPECT_FALSE(Item({7})) << "offered to nobody";
  auth_->LogOut();
  PCAccessLevel = 4;
  auth_->LogIn("ROOT", "R1");
  EXPECT_FALSE(Item({8})) << "its level 3 is below the session's 4";
}

TEST_F(LegacyLogin, ThePersonalPasswordChangesOnlyWithTheOldOne) {
  auth_->LogIn("CLERK", "C1");
  EXPECT_EQ(ErrorText<EError>([&] { auth_->ChangeUserPassword("C2", "C3"); }),
            "Нарушение права доступа!");
  auth_->ChangeUserPassword("C1", "C3");
  auth_->LogOut();
  EXPECT_ANY_THROW(auth_->LogIn("CLERK", "C1"));
  EXPECT_NO_THROW(auth_->LogIn("CLERK", "C3"));
}

TEST_F(LegacyLogin, ThePasswordsAreClosedFields) {
  TSchemaDef* schema = Connection()->DBMS()->Schema();
  for (const char* field : {"СистПароль", "ЛичнПароль", "ХешПароль"}) {
    EXPECT_EQ(ErrorText<EError>([&] { CheckSecretField(schema, "USERS", field); }),
              std::string("Запрещен доступ к полю USERS.") + field + ".");
  }
  EXPECT_NO_THROW(CheckSecretField(schema, "USERS", "ИмяПольз."));
}

}  // namespace
