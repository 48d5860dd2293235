// Stations posting through engine table datasets, each in its own process.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dblayer/startup/trans_man.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "tests/dbui/datasets/guests_schema.h"
#include "tests/support/child_process.h"
#include "tests/support/demo_root.h"
#include "tests/support/engine_connection.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kPerStation = 15;

// Posts kPerStation guests from `firstId` on, each in the transaction of its
// own post, through one dataset.
int PostGuests(const std::string& root, const std::string& station, int firstId) {
  EngineConnection db(root, dbuitest::DescribeGuests, station);
  // A table the other station holds in its transaction: wait, as a user
  // would, until it is free.
  TraStartWaitProc = [](bool, const std::string&, int32_t) { return true; };
  Owned<TMeridDB_Table> guests(db.Connection()->OpenDataSet("GUESTS", true));
  for (int i = 0; i < kPerStation; ++i) {
    guests->Append();
    guests->FieldByName("ID")->SetAsInteger(firstId + i);
    guests->FieldByName("NAME")->SetAsString(station + "-" + std::to_string(i));
    guests->Post();
  }
  return guests->RecordCount() >= kPerStation ? 0 : 2;
}

TEST(EngineTableProcesses, TwoStationsPostIntoOneTableAtOnce) {
  TempDir dir;
  const std::string root = dir.path();
  ChildProcess second([&](ChildProcess& self) {
    self.AwaitRelease();
    return PostGuests(root, "ST2", 100);
  });
  ChildProcess third([&](ChildProcess& self) {
    self.AwaitRelease();
    return PostGuests(root, "ST3", 200);
  });
  EngineConnection db(root, dbuitest::DescribeGuests, "ST1");
  Owned<TMeridDB_Table> shown(db.Connection()->OpenDataSet("GUESTS", true));
  ASSERT_EQ(shown->RecordCount(), 0);
  second.Release();
  third.Release();
  ASSERT_EQ(second.Join(), 0);
  ASSERT_EQ(third.Join(), 0);

  shown->Requery();
  std::vector<int> ids;
  for (shown->First(); !shown->Eof(); shown->Next()) {
    ids.push_back(shown->FieldByName("ID")->AsInteger());
  }
  std::sort(ids.begin(), ids.end());
  std::vector<int> expected;
  for (int first : {100, 200}) {
    for (int i = 0; i < kPerStation; ++i) expected.push_back(first + i);
  }
  EXPECT_EQ(ids, expected);
}

}  // namespace

namespace {

// The demo database's tables are shared: while the program at one station
// holds a table open (here STATIONS, which every login reads, and USERS),
// a second station opens and reads it.
TEST(EngineTableProcesses, ASecondStationOpensTheDemoTablesTheFirstHolds) {
  TempDir dir;
  const std::string root = DemoRoot(dir);
  ChildProcess second([&](ChildProcess& self) {
    self.AwaitRelease();
    EngineConnection other(root, [](TSchemaDef*) {}, "ST2");
    Owned<TMeridDB_Table> users(other.Connection()->OpenDataSet("USERS", true));
    return users->RecordCount() == 0 ? 0 : 2;
  });
  EngineConnection db(root, [](TSchemaDef*) {}, "ST1");
  Owned<TMeridDB_Table> stations(db.Connection()->OpenDataSet("STATIONS", true));
  stations->Append();
  stations->FieldByName("КодСтанции")->SetAsInteger(2);
  stations->FieldByName("ИмяСтанции")->SetAsString("ST2");
  stations->Post();
  Owned<TMeridDB_Table> users(db.Connection()->OpenDataSet("USERS", true));
  second.Release();
  EXPECT_EQ(second.Join(30000), 0);
}

}  // namespace
