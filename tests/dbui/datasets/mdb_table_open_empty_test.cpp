// A table dataset opened empty, only to add rows: what it posts is stored
// and read back like through a table opened whole, on an identifier key and
// a plain one, inside a transaction and outside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbui/auth/key_with_id.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/keys_with_id.h"
#include "tests/dblayer/tables/schema_fixture.h"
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

}  // namespace
