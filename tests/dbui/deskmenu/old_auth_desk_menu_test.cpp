#include "dbui/deskmenu/old_auth_desk_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dblayer/records/int_record.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/table.h"
#include "descriptions/db_const.h"
#include "tests/dbui/deskmenu/desk_menu_fixture.h"

namespace {

using deskmenutest::CodeBytes;

int16_t FieldOf(TMeridDB_Connection* connection, const char* table, const char* field) {
  Owned<tTable> t(connection->DBMS()->GetSubTable(table));
  return t->Record()->FieldFromNameE(field);
}

// Users 10 (code 1), 11 (1.1) and 12 (1.1.1), the signed-in one; item 5
// has rights for user 11 (view, no input), item 6 none; the older scheme's
// menu rights are in force for a user of level 5.
class LegacyDeskRights : public ::testing::Test {
 protected:
  LegacyDeskRights() {
    TMeridDB_Connection* c = db_.Connection();
    Owned<TMeridDB_Table> users(c->OpenDataSet("USERS", true));
    for (auto [id, code] : std::vector<std::pair<int, std::vector<uint8_t>>>{
             {10, {1}}, {11, {1, 1}}, {12, {1, 1, 1}}}) {
      users->Append();
      users->FieldByName("ЛичныйКод")->SetAsInteger(id);
      Variant value;
      GetCodeAsVariant(CodeBytes(code).data(), 3, value);
      users->FieldByName("КодПольз.")->SetValue(value);
      users->Post();
    }
    Owned<TMeridDB_Table> rights(c->OpenDataSet("RIGHTS", true));
    rights->Append();
    Variant item;
    GetCodeAsVariant(CodeBytes({5}).data(), 8, item);
    rights->FieldByName(kDmCode)->SetValue(item);
    rights->FieldByName("ЛичныйКод")->SetAsInteger(11);
    rights->FieldByName("Просмотр")->SetAsBoolean(true);
    rights->FieldByName("Ввод")->SetAsBoolean(false);
    rights->Post();

    sfMenuRight = "1";
    UserAccessLevel = 5;
    UserPrivateCode = 12;
    fpUsIdentU = FieldOf(c, "USERS", "ЛичныйКод");
    fpUsCodeU = FieldOf(c, "USERS", "КодПольз.");
    fpMnRtViewRt = FieldOf(c, "RIGHTS", "Просмотр");
    fpMnRtAddRt = FieldOf(c, "RIGHTS", "Ввод");
  }
  ~LegacyDeskRights() override {
    sfMenuRight.clear();
    UserAccessLevel = 0;
    UserPrivateCode = 0;
    fpUsIdentU = fpUsCodeU = fpMnRtViewRt = fpMnRtAddRt = 0;
  }
  deskmenutest::DeskMenuDb db_;
};

TEST_F(LegacyDeskRights, AUserWithoutRightsOfTheirOwnTakesTheNearestOwners) {
  RightRecType rights;
  rights.Sel = 1;
  ASSERT_TRUE(CheckDskRight(db_.Connection(), CodeBytes({5}), rights));
  EXPECT_EQ(rights.View, 1);
  EXPECT_EQ(rights.Add, 0);
  EXPECT_EQ(rights.Sel, 0) << "every flag is read from the record";

  EXPECT_FALSE(CheckDskRight(db_.Connection(), CodeBytes({6}), rights)) << "no rights record";
  EXPECT_FALSE(CheckDskRight(nullptr, CodeBytes({5}), rights));
  UserPrivateCode = 99;
  EXPECT_FALSE(CheckDskRight(db_.Connection(), CodeBytes({5}), rights)) << "unknown user";
  UserPrivateCode = 10;
  EXPECT_FALSE(CheckDskRight(db_.Connection(), CodeBytes({5}), rights))
      << "an owner does not take the rights of those below";
}

TEST_F(LegacyDeskRights, WithoutMenuRightsOrForTheTopLevelsEverythingButOwnRecords) {
  for (bool menuRights : {false, true}) {
    sfMenuRight = menuRights ? "1" : "";
    UserAccessLevel = menuRights ? 1 : 5;
    RightRecType rights;
    rights.EditSelf = 7;
    ASSERT_TRUE(CheckDskRight(db_.Connection(), CodeBytes({6}), rights));
    EXPECT_EQ(rights.Sel + rights.Link + rights.Add + rights.Edit + rights.View + rights.Del +
                  rights.Rep + rights.Res + rights.Vis + rights.Merg,
              10);
    EXPECT_EQ(rights.EditSelf, 7);
    EXPECT_EQ(rights.DelSelf, 0);
  }
}

}  // namespace
