// Two stations, each in its own process, writing elements of one registry
// table at once.
#include <gtest/gtest.h>

#include <string>

#include "core/registry/bfreg_node.h"
#include "dblayer/registry/db_reg.h"
#include "engine/ks.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/ticks.h"
#include "tests/dblayer/registry/reg_db.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kElements = 10000;
constexpr int kWrittenPerStation = 150;
constexpr int32_t kTableInTransaction = 72;  // the other station is writing
constexpr int32_t kDuplicateKey = 25;        // both took the same new Id
constexpr int kJoinLimitMs = 300000;

std::string Name(int i) { return "v" + std::to_string(i); }

// Station `station` writes every element i with i % 2 == `parity` among the
// first 2 * kWrittenPerStation twice, ending with 1000000 + i; a write
// refused while the other station is inside its own is tried again.
int Writes(const std::string& root, const std::string& station, int parity, ChildProcess& self) {
  regtest::RegDb db(root, station, false);
  Owned<tRegNode> node(CreateDBReg(db.e.db, "REGS"));
  node->OpenNode("\\Big", false);
  self.Ready();
  self.AwaitRelease();
  for (int i = parity; i < 2 * kWrittenPerStation; i += 2) {
    for (int32_t value : {-i, 1000000 + i}) {
      for (;;) {
        try {
          WriteInteger(node.get(), Name(i), value);
          break;
        } catch (const EKSException& error) {
          if (error.Code() != kTableInTransaction && error.Code() != kDuplicateKey) throw;
          os::SleepMs(1);
        }
      }
    }
  }
  return 0;
}

TEST(DBRegProcesses, TwoStationsWritingOneRegistryKeepEveryLastWrite) {
  TempDir dir;
  const std::string root = dir.path();
  {
    regtest::RegDb make(root, "S0", true);
    TMemoryStream file;
    Owned<tRegNode> source(CreateBFReg(&file));
    source->OpenNode("\\Big", true);
    for (int i = 0; i < kElements; ++i) WriteInteger(source.get(), Name(i), i);
    source->OpenNode("\\", false);
    Owned<tRegNode> target(CreateDBReg(make.e.db, "REGS"));
    target->Copy(source.get(), rcsRaise);
  }
  ChildProcess first([&](ChildProcess& self) { return Writes(root, "S1", 0, self); });
  ChildProcess second([&](ChildProcess& self) { return Writes(root, "S2", 1, self); });
  ASSERT_TRUE(first.WaitReady());
  ASSERT_TRUE(second.WaitReady());
  first.Release();
  second.Release();
  ASSERT_EQ(first.Join(kJoinLimitMs), 0);
  ASSERT_EQ(second.Join(kJoinLimitMs), 0);

  regtest::RegDb db(root, "S0", false);
  Owned<tRegNode> node(CreateDBReg(db.e.db, "REGS"));
  node->OpenNode("\\Big", false);
  Owned<tRegSelection> all(node->CreateSnapshot());
  ASSERT_EQ(all->GetCount(), kElements);
  int wrong = 0;
  for (int32_t k = 1; k <= kElements; ++k) {
    tRegItemDef def = all->GetItemDef(k, kRegDefStream);
    TItemDefStreamGuard guard(def);
    int i = std::stoi(def.Name.substr(1));
    int32_t expected = i < 2 * kWrittenPerStation ? 1000000 + i : i;
    if (ReadInteger(def.Stream) != expected) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
