/*
 * Checks connections and datasets over small engine databases whose schemas are built in code. The
 * first fixture looks up records by key under the user's access category and fills a record
 * dataset opened by table name. The second writes through table datasets and reads the result back
 * with a separate dataset, so it compares what is stored; it also covers transactions and a join.
 * Each test gets a new database, but the access settings are global and have to be put back.
 */
#include "tests/support/db_test_connection.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "descriptions/db_const.h"
#include "platform/os/codepage.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/db_table_dataset.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/mdb_datasets.h"

namespace {

// GUESTS: ID (long, main, unique), NAME (text 20, unique key), КатгДоступ.
TSchemaDef* GuestSchema(const std::string& folder) {
  // A field is first described in the schema and then put to use in a table, where the flags give
  // its role. The key search by ID and the record dataset both rely on the fields declared here.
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
    // Records added straight to the engine hold text in the OEM code page, so the Cyrillic name is
    // converted first. "Petrov" is plain ASCII and needs no conversion.
    const std::string ivanov = os::AnsiToOem("Иванов");
    dbtest::EngineDb::Add(guests, {{"ID", 1}, {kAccessCategoryField, 5}}, {{"NAME", ivanov.c_str()}});
    dbtest::EngineDb::Add(guests, {{"ID", 2}, {kAccessCategoryField, 1}}, {{"NAME", "Petrov"}});
  }
  void TearDown() override {
    // These two are globals, not part of the connection. A value left behind would hide records
    // from later tests.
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
  // With category 3 the user sees record 2, whose category is 1, but not record 1, whose category
  // is 5.
  AccessCategory = 3;
  struct Case {
    int32_t key;
    bool skipCheck;
    bool found;
  };
  // Key 1 is found only when the check is skipped, key 2 passes the check, and key 3 is not
  // stored, so skipping the check does not help it.
  for (Case c : {Case{1, false, false}, Case{1, true, true}, Case{2, false, true},
                 Case{3, true, false}}) {
    // Starts as null for each case, so a pointer afterwards can only come from this search.
    tSimTable* table = nullptr;
    EXPECT_EQ(intf->FindRecByKey("GUESTS", "ID", &c.key, {}, table, c.skipCheck), c.found) << c.key;
    EXPECT_EQ(table != nullptr, c.found) << c.key;
    if (table == nullptr) continue;
    EXPECT_EQ(table->Record()->GetAsInteger("ID"), c.key);
    // A table that was found belongs to the caller, who has to free it.
    FreeObject(table);
  }
  // Without a database both ways of asking for the schema must throw and not hand back a null
  // pointer.
  connection.SetDatabase(nullptr);
  EXPECT_THROW(intf->GetDBSchemaSpec(), EError);
  EXPECT_THROW(intf->GetDBSchemaSpecObject(), EError);
}

TEST_F(DBTestConnection, RecordDataSetOpensANewRecordOfATableByName) {
  TMeridDB_Record ds;
  ds.SetTableName("GUESTS");
  ds.SetDbConnection(&connection);
  // The table name and the connection have to be set before this, since the fields, their sizes
  // and their labels come from the schema reached through them.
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
  // The same text is seen from both sides: the engine record holds it in the OEM code page, while
  // the field gives it back as it was assigned.
  EXPECT_EQ(rec->GetAsString("NAME"), os::AnsiToOem("Сидоров"));
  EXPECT_EQ(name->AsString(), "Сидоров");
  EXPECT_EQ(ds.GetTableName(), "GUESTS");
}

}  // namespace

namespace {

// Granted to both tables of PersonSchema, which the tests below change through datasets.
constexpr uint8_t kAllRights = kSubCanAdd | kSubCanEdit | kSubCanDelete;

// PERSON: ID (long, main, unique, automatic), NAME (text 20).
// ADDR: AID (long, main, unique, automatic), PID (key on PERSON.ID), CITY.
TSchemaDef* PersonSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  tpSchemaField* id = dbtest::AddSchemaField(d, new tpSchemaField(d), "ID", "", indLongInt, 11);
  tpSchemaField* name = dbtest::AddSchemaField(d, new tpSchemaField(d), "NAME", "", indASCII, 20);
  tpSchemaField* aid = dbtest::AddSchemaField(d, new tpSchemaField(d), "AID", "", indLongInt, 11);
  tpSchemaField* city = dbtest::AddSchemaField(d, new tpSchemaField(d), "CITY", "", indASCII, 20);
  TSubSchema* person = dbtest::AddTable(d, "PERSON", "", kSubKindEngine, kAllRights);
  // The automatic flag is why the tests never assign ID or AID; they read the number back after
  // Post.
  dbtest::Use(person, id, kSfMain | kSfUnique | kSfAutoAssign);
  dbtest::Use(person, name, kSfData);
  TSubSchema* addr = dbtest::AddTable(d, "ADDR", "", kSubKindEngine, kAllRights);
  dbtest::Use(addr, aid, kSfMain | kSfUnique | kSfAutoAssign);
  // The schema field ID is used a second time under the name PID, so both sides of the link share
  // one definition.
  dbtest::Use(addr, id, kSfKey, "PID");
  dbtest::Use(addr, city, kSfData);
  person->PutModeOpen(7);
  addr->PutModeOpen(7);
  return d;
}

class WritingTableDataSet : public ::testing::Test {
 protected:
  // The NAME of every stored PERSON record, by ID.
  std::map<int32_t, std::string> Stored() {
    // Opens its own dataset on each call, so the answer does not depend on the rows held by the
    // dataset under test. Keyed by ID, it does not depend on row order either.
    std::map<int32_t, std::string> out;
    Owned<TDataSet> ds(OpenTable(&connection, "PERSON"));
    for (ds->First(); !ds->Eof(); ds->Next()) {
      out[ds->FieldByName("ID")->AsInteger()] = ds->FieldByName("NAME")->AsString();
    }
    return out;
  }

  dbtest::EngineDb db{&PersonSchema};
  TDBSelectConnection connection{db.db};
};

TEST_F(WritingTableDataSet, InsertsEditsAndDeletesThroughTheChanger) {
  Owned<TDataSet> ds(OpenTable(&connection, "PERSON"));
  EXPECT_EQ(ds->FieldByName("ID")->DataType(), ftInteger);
  ds->Insert();
  ds->FieldByName("NAME")->SetAsString("Иванов");
  ds->Post();
  // Read only after Post, when the record has received its number.
  int32_t first = ds->FieldByName("ID")->AsInteger();
  EXPECT_GT(first, 0);  // given automatically
  ds->Append();
  ds->FieldByName("NAME")->SetAsString("Петров");
  ds->Post();
  int32_t second = ds->FieldByName("ID")->AsInteger();
  EXPECT_EQ(Stored(), (std::map<int32_t, std::string>{{first, "Иванов"}, {second, "Петров"}}));

  // The dataset stands on the appended record, so it has to move back for the edit to reach the
  // first one.
  ds->First();
  ds->Edit();
  ds->FieldByName("NAME")->SetAsString("Сидоров");
  // Until Post the field keeps both values: the new one as its text and the stored one as its old
  // value.
  EXPECT_EQ(ds->FieldByName("NAME")->OldValue().ToString(), "Иванов");
  ds->Post();
  EXPECT_EQ(ds->FieldByName("NAME")->AsString(), "Сидоров");
  EXPECT_EQ(Stored(), (std::map<int32_t, std::string>{{first, "Сидоров"}, {second, "Петров"}}));

  // The edit left the dataset on the first record, so that one goes. The dataset's own row count
  // must drop along with the stored row.
  ds->Delete();
  EXPECT_EQ(ds->RecordCount(), 1);
  EXPECT_EQ(Stored(), (std::map<int32_t, std::string>{{second, "Петров"}}));
}

TEST_F(WritingTableDataSet, ChangesInARolledBackTransactionLeaveNothing) {
  Owned<TDataSet> ds(OpenTable(&connection, "PERSON"));
  ds->Insert();
  ds->FieldByName("NAME")->SetAsString("Иванов");
  ds->Post();
  int32_t kept = ds->FieldByName("ID")->AsInteger();
  {
    // The dataset is not told about the transaction; its writes fall under it because both use the
    // same connection.
    ComPtr<IDBTransaction> t = Transaction(&connection, {"PERSON"});
    ds->Edit();
    ds->FieldByName("NAME")->SetAsString("Петров");
    ds->Post();
    ds->Append();
    ds->FieldByName("NAME")->SetAsString("Сидоров");
    ds->Post();
    // Takes back two posted changes of different kinds, an edit of the kept record and an appended
    // one.
    t->Rollback();
  }
  EXPECT_EQ(Stored(), (std::map<int32_t, std::string>{{kept, "Иванов"}}));
  {
    ComPtr<IDBTransaction> t = Transaction(&connection, {"PERSON"});
    // The same dataset goes on writing after the rollback, and this time the commit keeps the
    // record.
    ds->Append();
    ds->FieldByName("NAME")->SetAsString("Сидоров");
    ds->Post();
    t->Commit();
  }
  EXPECT_EQ(Stored().size(), 2u);
}

TEST_F(WritingTableDataSet, JoinedRowsNeedTheirJoinedRecord) {
  Owned<TDataSet> people(OpenTable(&connection, "PERSON"));
  Owned<TDataSet> addresses(OpenTable(&connection, "ADDR"));
  std::vector<int32_t> ids;
  for (const char* name : {"Иванов", "Петров"}) {
    people->Append();
    people->FieldByName("NAME")->SetAsString(name);
    people->Post();
    ids.push_back(people->FieldByName("ID")->AsInteger());
  }
  addresses->Append();
  // Only the second person gets an address, so a join that paired rows without comparing keys
  // would give the wrong name.
  addresses->FieldByName("PID")->SetAsInteger(ids[1]);
  addresses->FieldByName("CITY")->SetAsString("Тверь");
  addresses->Post();

  // Created but not yet opened, because the join has to be in place before Open builds the rows
  // and fields.
  Owned<TDataSet> joined(CreateTable(&connection, "ADDR"));
  auto* info = new TJoinInfo;
  auto* item = new tJoinItem(info);
  item->SetSource("[ADDR].PID");
  item->SetTarget("[PERSON].ID");
  SetDataSetJoinInfo(joined.get(), info);
  joined->Open();
  // Rows come from ADDR, so Иванов, who has no address, does not appear.
  ASSERT_EQ(joined->RecordCount(), 1);
  EXPECT_EQ(joined->FieldByName("CITY")->AsString(), "Тверь");
  EXPECT_EQ(joined->FieldByName("[PERSON].NAME")->AsString(), "Петров");
  // Fields of the joined table carry its name in brackets and can be read but not written through
  // this dataset.
  EXPECT_TRUE(joined->FieldByName("[PERSON].NAME")->ReadOnly());
}

}  // namespace
