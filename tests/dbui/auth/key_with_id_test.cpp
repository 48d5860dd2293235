#include "dbui/auth/key_with_id.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "dblayer/startup/trans_man.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/keys_with_id.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_connection.h"
#include "tests/support/project_id_answer.h"
#include "tests/support/temp_dir.h"

namespace {

// RTOBJ (a rights table: its main key is an identifier in every database),
// USERS and PLAIN, each: ID long (the main key), NAME text 20.
void DescribeTables(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  tpSchemaField* id = field("ID", indLongInt, 11);
  tpSchemaField* name = field("NAME", indASCII, 20);
  for (const char* table : {"RTOBJ", "USERS", "PLAIN"}) {
    TSubSchema* t = dbtest::AddTable(d, table, table, kSubKindEngine);
    dbtest::Use(t, id, kSfMain | kSfUnique);
    dbtest::Use(t, name, kSfData);
  }
}

Owned<TMeridDB_Connection> Open(const EngineConnection& db, bool withFeature) {
  Owned<TMeridDB_Connection> c = db.NewConnection(db.Kst());
  if (withFeature) c->ConnectParams()->Add(std::string(kDBFeaturesParam) + "=" + kFeatureKeyWithId);
  c->Open();
  return c;
}

void Insert(TMeridDB_Connection* c, const std::string& table, int count, int id = 0) {
  Owned<TMeridDB_Table> t(c->OpenDataSet(table, true));
  for (int i = 0; i < count; ++i) {
    t->Append();
    if (id != 0) t->FieldByName("ID")->SetAsInteger(id + i);
    t->FieldByName("NAME")->SetAsString("n" + std::to_string(i));
    t->Post();
  }
}

std::vector<uint32_t> Keys(TMeridDB_Connection* c, const std::string& table) {
  Owned<TMeridDB_Table> t(c->OpenDataSet(table, true));
  std::vector<uint32_t> keys;
  for (t->First(); !t->Eof(); t->Next()) {
    keys.push_back(static_cast<uint32_t>(t->FieldByName("ID")->AsInteger()));
  }
  return keys;
}

constexpr int kPerStation = 20;

TEST(KeyWithId, TwoStationsInsertAtOnceWithKeysOfTheirOwnAddress) {
  TempDir dir;
  const std::string root = dir.path();
  // Forked before this process opens anything; released once the files exist.
  auto station = [&](ChildProcess& self, uint32_t address, const char* name) {
    self.AwaitRelease();
    EngineConnection db(root, DescribeTables, name);
    ProjectIdAnswer s(address);
    TraStartWaitProc = [](bool, const std::string&, int32_t) { return true; };
    Owned<TMeridDB_Connection> c = Open(db, true);
    Insert(c.get(), "RTOBJ", kPerStation);
    return 0;
  };
  ChildProcess second([&](ChildProcess& self) { return station(self, 7, "ST2"); });
  ChildProcess third([&](ChildProcess& self) { return station(self, 9, "ST3"); });
  EngineConnection db(root, DescribeTables, "ST1");
  second.Release();
  third.Release();
  ASSERT_EQ(second.Join(), 0);
  ASSERT_EQ(third.Join(), 0);

  const std::vector<uint32_t> keys = Keys(db.Connection(), "RTOBJ");
  ASSERT_EQ(keys.size(), 2u * kPerStation);
  EXPECT_EQ(std::set<uint32_t>(keys.begin(), keys.end()).size(), keys.size());
  int byAddress[16] = {};
  for (uint32_t key : keys) {
    const uint32_t address = key >> TKeyWithID_Long::kMainKeyShift;
    ASSERT_TRUE(address == 7 || address == 9) << key;
    ++byAddress[address];
  }
  EXPECT_EQ(byAddress[7], kPerStation);
  EXPECT_EQ(byAddress[9], kPerStation);
}

TEST(KeyWithId, EditingKeepsTheKeyAndWithoutTheFeatureKeysStayAsGiven) {
  EngineConnection db(DescribeTables);
  ProjectIdAnswer s(5);
  Owned<TMeridDB_Connection> with = Open(db, true);
  Insert(with.get(), "RTOBJ", 1, 3);
  Insert(with.get(), "PLAIN", 1, 3);
  const uint32_t key = Keys(with.get(), "RTOBJ").at(0);
  EXPECT_EQ(key, (5u << 20) + 1) << "the first key of the station's range, not the given 3";
  EXPECT_EQ(Keys(with.get(), "PLAIN"), std::vector<uint32_t>{3}) << "not an identifier table";

  Owned<TMeridDB_Table> t(with->OpenDataSet("RTOBJ", true));
  t->First();
  t->Edit();
  t->FieldByName("NAME")->SetAsString("edited");
  t->Post();
  EXPECT_EQ(Keys(with.get(), "RTOBJ"), std::vector<uint32_t>{key});

  Owned<TMeridDB_Connection> without = Open(db, false);
  Insert(without.get(), "RTOBJ", 1, 42);
  EXPECT_EQ(Keys(without.get(), "RTOBJ"), (std::vector<uint32_t>{key, 42}));
}

TEST(KeyWithId, QuestionsAnsweredForTheConnection) {
  EngineConnection db(DescribeTables);
  ProjectIdAnswer s(5);
  Owned<TMeridDB_Connection> c = Open(db, true);
  EXPECT_TRUE(IsMainKeyWithID(c.get(), "RTOBJ"));
  EXPECT_TRUE(IsMainKeyWithID(c.get(), "rtroles")) << "names compared without case";
  EXPECT_FALSE(IsMainKeyWithID(c.get(), "USERS")) << "no users technology in this database";
  EXPECT_FALSE(IsMainKeyWithID(c.get(), "PLAIN"));
  EXPECT_FALSE(IsMainKeyWithID(db.Connection(), "RTOBJ")) << "connection without the feature";

  struct Case {
    const char* table;
    const char* key;
  };
  for (const Case& k : {Case{"RTELRIGT", "КодЭлПрава"}, Case{"RTOBJSBJ", "id_RTOBJSB"},
                        Case{"RTSUBROL", "id_RTSUBRO"}, Case{"RTRTOBAT", "id_RTRTOBA"},
                        Case{"RTATOBSB", "id_RTATOBS"}, Case{"rtelrigt", ""}, Case{"RTOBJ", "ID"},
                        Case{"PLAIN", ""}}) {
    std::string key;
    EXPECT_EQ(IsKeyWithID(c.get(), k.table, key), *k.key != 0) << k.table;
    EXPECT_EQ(key, k.key) << k.table;
  }
}

}  // namespace
