// Two stations of one installation generate main keys for one table at the
// same time, each key just before its add.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dblayer/records/changer.h"
#include "dblayer/records/mdb_key_with_id.h"
#include "dblayer/tables/sim_table.h"
#include "platform/os/ticks.h"
#include "tests/dblayer/records/key_db.h"
#include "tests/support/child_process.h"
#include "tests/support/project_id_answer.h"
#include "tests/support/temp_dir.h"

namespace {

using dbtest::EngineDb;

constexpr int kPerStation = 1000;
constexpr int32_t kDuplicateKey = 25;
constexpr int32_t kTableInTransaction = 72;  // the other station is writing
// Only against a hang: two thousand sanitized writes on a loaded machine.
constexpr int kJoinLimitMs = 300000;

// Adds kPerStation guests through a record changer; a key taken by the other
// station meanwhile (a duplicate) is tried again with a fresh key, and so is
// a write refused while the other station is inside its own write.
int AddGuests(const std::string& root, const std::string& station, ChildProcess& self) {
  EngineDb e(root, station, false, &dbtest::MakeKeySchema);
  Owned<tChangerBase> changer(CreateChanger(e.Table("GUESTS")));
  changer->Rights = 7;
  self.Ready();
  self.AwaitRelease();
  for (int added = 0; added < kPerStation;) {
    changer->Start_Change_Rec(kOpAdd);
    tIARecord* image = changer->Image()->Record();
    image->SetAsString("NAME", station + std::to_string(added));
    GetMainKey(e.db, image);
    try {
      changer->Finish_Change_Rec(kOpAdd);
      ++added;
    } catch (const EKSException& error) {
      if (error.Code() == kTableInTransaction) {
        os::SleepMs(1);
      } else if (error.Code() != kDuplicateKey) {
        throw;
      }
    }
  }
  return 0;
}

TEST(KeyWithIdProcesses, TwoStationsAddingAtOnceGetDistinctKeysInTheRange) {
  TempDir dir;
  ProjectIdAnswer project(5);
  { EngineDb make(dir.path(), "S0", true, &dbtest::MakeKeySchema); }
  const std::string root = dir.path();
  ChildProcess first([&](ChildProcess& self) { return AddGuests(root, "S1", self); });
  ChildProcess second([&](ChildProcess& self) { return AddGuests(root, "S2", self); });
  ASSERT_TRUE(first.WaitReady());
  ASSERT_TRUE(second.WaitReady());
  first.Release();
  second.Release();
  ASSERT_EQ(first.Join(kJoinLimitMs), 0);
  ASSERT_EQ(second.Join(kJoinLimitMs), 0);

  EngineDb e(root, "S0", false, &dbtest::MakeKeySchema);
  tTabSelect* guests = e.Table("GUESTS");
  ASSERT_EQ(guests->tItemNum(), 2 * kPerStation);
  std::set<int32_t> keys;
  for (int32_t i = 1; i <= guests->tItemNum(); ++i) {
    guests->ItemGet(i);
    const auto key = static_cast<int32_t>(guests->Record()->GetAsInteger("GID"));
    EXPECT_GT(key, 5 << 20);
    EXPECT_LE(key, (6 << 20) - 1);
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), size_t{2 * kPerStation});
}

}  // namespace
