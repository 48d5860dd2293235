// A table dataset opened empty, only to add rows: what it posts is stored
// and read back like through a table opened whole, on an identifier key and
// a plain one, inside a transaction and outside. A scan posted with its
// bytes by a record's card while the list it came from stands opened
// empty is kept the same way, and the empty list stays usable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbui/auth/key_with_id.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/keys_with_id.h"
#include "platform/classes/fields.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/dbui/datasets/guests_schema.h"
#include "tests/support/engine_connection.h"
#include "tests/support/project_id_answer.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"

namespace {

// RTOBJ (its main key an identifier in every database) and PLAIN: ID long
// (the main key), NAME text 20.
void DescribeTables(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  tpSchemaField* id = field("ID", indLongInt, 11);
  tpSchemaField* name = field("NAME", indASCII, 20);
  for (const char* table : {"RTOBJ", "PLAIN"}) {
    TSubSchema* t = dbtest::AddTable(d, table, table, kSubKindEngine);
    dbtest::Use(t, id, kSfMain | kSfUnique);
    dbtest::Use(t, name, kSfData);
  }
}

std::vector<std::string> Names(TMeridDB_Connection* c, const std::string& table) {
  Owned<TMeridDB_Table> t(c->OpenDataSet(table, true));
  std::vector<std::string> names;
  for (t->First(); !t->Eof(); t->Next()) names.push_back(t->FieldByName("NAME")->AsString());
  return names;
}

TEST(MeridTableOpenEmpty, AppendedRowsArePostedAndReadBack) {
  EngineConnection db(DescribeTables);
  ProjectIdAnswer station(5);
  Owned<TMeridDB_Connection> c = db.NewConnection(db.Kst());
  c->ConnectParams()->Add(std::string(kDBFeaturesParam) + "=" + kFeatureKeyWithId);
  c->Open();
  for (const char* table : {"RTOBJ", "PLAIN"}) {
    for (const bool inTransaction : {false, true}) {
      SCOPED_TRACE(std::string(table) + (inTransaction ? " in a transaction" : " outside"));
      const std::string name = inTransaction ? "inside" : "outside";
      if (inTransaction) c->BeginTransaction({table});
      {
        Owned<TDataSet> empty(OpenEmptyTable(c.get(), table));
        EXPECT_TRUE(GetIDataSet(empty.get())->GetEmptyTable());
        EXPECT_EQ(empty->RecordCount(), 0);
        empty->Append();
        empty->FieldByName("ID")->SetAsInteger(inTransaction ? 2 : 1);
        empty->FieldByName("NAME")->SetAsString(name);
        ASSERT_NO_THROW(empty->Post());
        EXPECT_EQ(empty->RecordCount(), 1);
        EXPECT_EQ(empty->FieldByName("NAME")->AsString(), name);
      }
      if (inTransaction) c->Commit();
    }
    EXPECT_EQ(Names(c.get(), table), (std::vector<std::string>{"outside", "inside"}));
  }
}

TBlobField* BlobOf(TDataSet* DataSet) {
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    if (auto* blob = As<TBlobField>(DataSet->Fields()->Fields(i))) return blob;
  }
  return nullptr;
}

// The scan card's road: its list is a table opened empty, the card's own
// dataset of the same table appends the scan with its bytes and posts it
// (the commit then brings every open selection of the table up to date,
// the empty one too), or the empty list itself takes the scan.
TEST(MeridTableOpenEmpty, AScanPostedBesideOrIntoAnEmptyListIsKept) {
  EngineConnection db(dbuitest::DescribeGuests);
  Owned<TMeridDB_Connection> c = db.NewConnection(db.Kst());
  c->Open();
  int id = 0;
  std::vector<std::string> stored;
  for (const bool intoTheList : {false, true}) {
    for (const bool inTransaction : {false, true}) {
      const std::string bytes = std::string(intoTheList ? "list" : "card") +
                                (inTransaction ? " inside" : " outside") + std::string(1, '\0') +
                                "\xFF\xD8 скан";
      SCOPED_TRACE(bytes);
      Owned<TDataSet> list(OpenEmptyTable(c.get(), "PHOTOS"));
      ASSERT_TRUE(GetIDataSet(list.get())->GetEmptyTable());
      Owned<TDataSet> card(intoTheList ? nullptr : c->OpenDataSet("PHOTOS", true));
      TDataSet* scan = intoTheList ? list.get() : card.get();
      if (inTransaction) c->BeginTransaction({"PHOTOS"});
      scan->Append();
      scan->FieldByName("ID")->SetAsInteger(++id);
      BlobOf(scan)->SetAsString(bytes);
      ASSERT_NO_THROW({
        scan->Post();
        if (inTransaction) c->Commit();
      });
      EXPECT_EQ(BlobOf(scan)->AsString(), bytes) << "read back by the dataset";
      EXPECT_EQ(list->RecordCount(), intoTheList ? 1 : 0);
      stored.push_back(bytes);
    }
  }
  Owned<TMeridDB_Table> all(c->OpenDataSet("PHOTOS", true));
  std::vector<std::string> read;
  for (all->First(); !all->Eof(); all->Next()) read.push_back(BlobOf(all.get())->AsString());
  EXPECT_EQ(read, stored) << "after reopening";
}

}  // namespace
