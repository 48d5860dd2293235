// Rows posted through table datasets opened inside a transaction, one
// transaction after another: each dataset reads back the key its new row
// got, and a selection made after a commit finds the committed rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbui/auth/key_with_id.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/keys_with_id.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/project_id_answer.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"

namespace {

// PERSON: ID long (main, unique, given automatically), NAME text 20.
void DescribeTables(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  tpSchemaField* id = field("ID", indLongInt, 11);
  tpSchemaField* name = field("NAME", indASCII, 20);
  TSubSchema* t = dbtest::AddTable(d, "PERSON", "PERSON", kSubKindEngine);
  dbtest::Use(t, id, kSfMain | kSfUnique | kSfAutoAssign);
  dbtest::Use(t, name, kSfData);
}

TEST(MeridTableInTransaction, EachNewRowIsReadBackAndFoundAfterItsCommit) {
  EngineConnection db(DescribeTables);
  ProjectIdAnswer station(5);
  Owned<TMeridDB_Connection> c = db.NewConnection(db.Kst());
  // Keys given on insert, as the program's connection has them.
  c->ConnectParams()->Add(std::string(kDBFeaturesParam) + "=" + kFeatureKeyWithId);
  c->Open();
  std::vector<int32_t> keys;
  for (const char* name : {"ONE", "TWO", "THREE"}) {
    SCOPED_TRACE(name);
    // What was committed before is found by a selection made now.
    for (size_t i = 0; i < keys.size(); ++i) {
      Owned<TDataSet> found(
          SelectByReqStr(c.get(), "PERSON", GetSelectStr("ID", slEqual, keys[i])));
      EXPECT_EQ(found->RecordCount(), 1) << keys[i];
    }
    InTransaction(c.get(), {"PERSON"}, [&] {
      Owned<TDataSet> t(OpenTable(c.get(), "PERSON"));
      t->Append();
      t->FieldByName("NAME")->SetAsString(name);
      t->Post();
      EXPECT_EQ(t->FieldByName("NAME")->AsString(), name);
      keys.push_back(t->FieldByName("ID")->AsInteger());
    });
  }
  EXPECT_GT(keys[0], 0);
  EXPECT_LT(keys[0], keys[1]);
  EXPECT_LT(keys[1], keys[2]);
}

}  // namespace
