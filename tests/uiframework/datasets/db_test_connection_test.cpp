#include "tests/support/db_test_connection.h"

#include <gtest/gtest.h>

#include <string>

#include "descriptions/db_const.h"
#include "platform/os/codepage.h"
#include "tests/dblayer/tables/engine_db.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/mdb_datasets.h"

namespace {

// GUESTS: ID (long, main, unique), NAME (text 20, unique key), КатгДоступ.
TSchemaDef* GuestSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  tpSchemaField* id = dbtest::AddSchemaField(d, new tpSchemaField(d), "ID", "", indLongInt, 11);
  tpSchemaField* name =
      dbtest::AddSchemaField(d, new tpSchemaField(d), "NAME", "Фамилия", indASCII, 20);
  tpSchemaField* category =
      dbtest::AddSchemaField(d, new tpSchemaField(d), kAccessCategoryField, "", indLongInt, 11);
  TSubSchema* guests = dbtest::AddTable(d, "GUESTS", "Гости", kSubKindEngine);
  dbtest::Use(guests, id, kSfMain | kSfUnique);
  dbtest::Use(guests, name, kSfKey | kSfUnique);
  dbtest::Use(guests, category, kSfData);
  guests->PutModeOpen(7);
  return d;
}

class DBTestConnection : public ::testing::Test {
 protected:
  void SetUp() override {
    tTabSelect* guests = db.Table("GUESTS");
    const std::string ivanov = os::AnsiToOem("Иванов");
    dbtest::EngineDb::Add(guests, {{"ID", 1}, {kAccessCategoryField, 5}}, {{"NAME", ivanov.c_str()}});
    dbtest::EngineDb::Add(guests, {{"ID", 2}, {kAccessCategoryField, 1}}, {{"NAME", "Petrov"}});
  }
  void TearDown() override {
    UserAccessLevel = 0;
    AccessCategory = 0;
  }

  dbtest::EngineDb db{&GuestSchema};
  TDBTestConnection connection{db.db};
};

TEST_F(DBTestConnection, FindsRecordsByKeyWithinTheUsersAccessCategory) {
  ComPtr<IMeridConnection> intf = GetIConnection(&connection);
  EXPECT_EQ(intf->GetDBSchemaSpecObject(), db.db->Schema());
  EXPECT_EQ(intf->GetDBSchemaSpec().get(), static_cast<IDBSchemaSpec*>(db.db->Schema()));
  UserAccessLevel = 1;
  AccessCategory = 3;
  struct Case {
    int32_t key;
    bool skipCheck;
    bool found;
  };
  for (Case c : {Case{1, false, false}, Case{1, true, true}, Case{2, false, true},
                 Case{3, true, false}}) {
    tSimTable* table = nullptr;
    EXPECT_EQ(intf->FindRecByKey("GUESTS", "ID", &c.key, {}, table, c.skipCheck), c.found) << c.key;
    EXPECT_EQ(table != nullptr, c.found) << c.key;
    if (table == nullptr) continue;
    EXPECT_EQ(table->Record()->GetAsInteger("ID"), c.key);
    FreeObject(table);
  }
  connection.SetDatabase(nullptr);
  EXPECT_THROW(intf->GetDBSchemaSpec(), EError);
  EXPECT_THROW(intf->GetDBSchemaSpecObject(), EError);
}

TEST_F(DBTestConnection, RecordDataSetOpensANewRecordOfATableByName) {
  TMeridDB_Record ds;
  ds.SetTableName("GUESTS");
  ds.SetDbConnection(&connection);
  ds.Open();
  ASSERT_EQ(ds.FieldCount(), 3);
  TField* name = ds.FieldByName("NAME");
  EXPECT_EQ(name->Size(), 20);
  EXPECT_EQ(name->DisplayLabel(), "Фамилия");
  ds.Edit();
  name->SetAsString("Сидоров");
  ds.FieldByName("ID")->SetAsInteger(3);
  ds.Post();
  tIARecord* rec = ds.GetDBRecord();
  EXPECT_EQ(rec->GetAsString("NAME"), os::AnsiToOem("Сидоров"));
  EXPECT_EQ(name->AsString(), "Сидоров");
  EXPECT_EQ(ds.GetTableName(), "GUESTS");
}

}  // namespace
