// Table files by name: drop, rename (stale targets, a failure part-way),
// copy (also while another process appends), head edits, the journal's
// first number and interrupted maintenance with each repair action.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/ks_context.h"
#include "tests/engine/api/api_fixture.h"
#include "tests/engine/tables/journal_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kShared = 0x1;
const char* const kKinds[] = {".KSB", ".KAS", ".KDT", ".KDN", ".KDR", ".KLK", ".KLL"};

class TableFilesTest : public ApiTest {
 protected:
  // Table `name` of SampleElements with `count` records in its journal,
  // closed.
  void MakeTable(const std::string& name, int32_t count) {
    tKsTable h = nullptr;
    tElementArray elems = SampleElements();
    ASSERT_EQ(ksTableCreate(Path(name), elems, "DK", "RK", "WK", 0, h), 0);
    Append(h, 0, count);
    ASSERT_EQ(ksTableClose(h), 0);
  }
  static void Append(tKsTable h, int32_t from, int32_t count) {
    tTab* t = *reinterpret_cast<tTabHandle>(h);
    for (int32_t i = from; i < from + count; ++i) {
      std::string rec = SampleRecord("R" + std::to_string(i), i);
      ASSERT_EQ(WriteRecord(t, rec), 0) << i;
    }
  }
  // The records table `name` holds (opened shared), or -1 when it does not
  // open.
  int32_t Records(const std::string& name) {
    tKsTable h = nullptr;
    if (ksTableOpen(Path(name), "RK", "WK", kShared, h) != 0) return -1;
    STATT s;
    const int16_t st = ksTableState(h, s);
    ksTableClose(h);
    return st == 0 ? s.PermCount + s.AddCount - s.DelCount : -1;
  }
  bool Exists(const std::string& file) const { return fs::exists(Path(file)); }
  int Files(const std::string& table) const {
    int n = 0;
    for (const char* ext : kKinds) n += Exists(table + ext) ? 1 : 0;
    return n;
  }
};

}  // namespace

TEST_F(TableFilesTest, DropRemovesEveryFileAndAMissingTableIsNoError) {
  MakeTable("GONE", 2);
  testsupport::WriteFile(Path("GONE.KLK"), "x");
  EXPECT_EQ(ksDropTable(Path("GONE"), "RK", "BAD"), -9);
  EXPECT_EQ(Files("GONE"), 4);
  EXPECT_EQ(ksDropTable(Path("GONE"), "RK", "WK"), 0);
  EXPECT_EQ(Files("GONE"), 0);

  // No head: nothing is touched, not even a stray file of the name.
  testsupport::WriteFile(Path("NONE.KDN"), "stray");
  EXPECT_EQ(ksDropTable(Path("NONE"), "RK", "WK"), 0);
  EXPECT_TRUE(Exists("NONE.KDN"));
}

TEST_F(TableFilesTest, DropDataChangesAndIndexes) {
  MakeTable("T", 3);
  EXPECT_EQ(ksDropTableChanges(Path("T"), "RK", "WK"), 0);
  EXPECT_EQ(Records("T"), 0);

  MakeTable("D", 3);
  {
    tKsTable h = nullptr;
    ASSERT_EQ(ksTableOpen(Path("D"), "RK", "WK", 0, h), 0);
    tTabHandle th = reinterpret_cast<tTabHandle>(h);
    WritePermanentPart(Path("D"), th, {SampleRecord("A", 1, 1), SampleRecord("B", 2, 2)});
  }
  ASSERT_EQ(Records("D"), 2);
  EXPECT_EQ(ksDropIndexes(Path("D"), "RK", "WK"), 0);
  EXPECT_EQ(ksDropTableData(Path("D"), "RK", "WK"), 0);
  EXPECT_FALSE(Exists("D.KDT"));
  EXPECT_FALSE(Exists("D.KAS"));
  EXPECT_EQ(Records("D"), 0);
  // A table without permanent part has no indexes to drop.
  EXPECT_EQ(ksDropIndexes(Path("D"), "RK", "WK"), 0);
  EXPECT_EQ(ksDropTableData(Path("NOPE"), "RK", "WK"), -1);
}

TEST_F(TableFilesTest, RenameMovesTheTableAndClearsStaleTargets) {
  MakeTable("OLD", 3);
  // Files of an earlier table of the new name that lost its head.
  testsupport::WriteFile(Path("NEW.KAS"), "stale");
  testsupport::WriteFile(Path("NEW.KDT"), "stale");
  ASSERT_EQ(ksTableRename(Path("OLD"), "RK", "WK", Path("NEW")), 0);
  EXPECT_EQ(Files("OLD"), 0);
  EXPECT_FALSE(Exists("NEW.KAS"));
  EXPECT_FALSE(Exists("NEW.KDT"));
  EXPECT_EQ(Records("NEW"), 3);

  MakeTable("OTHER", 1);
  EXPECT_EQ(ksTableRename(Path("NEW"), "RK", "WK", Path("OTHER")), -55);
  // A table of the new name open here is told apart from one that only
  // exists.
  tKsTable open = nullptr;
  ASSERT_EQ(ksTableOpen(Path("OTHER"), "RK", "WK", 0, open), 0);
  EXPECT_EQ(ksTableRename(Path("NEW"), "RK", "WK", Path("OTHER")), -56);
  ASSERT_EQ(ksTableClose(open), 0);
  EXPECT_EQ(Records("NEW"), 3);
  EXPECT_EQ(Records("OTHER"), 1);
}

TEST_F(TableFilesTest, ARenameFailingPartWayLeavesTheOldTableWhole) {
  MakeTable("OLD", 2);
  // The journal numbers move, then the records file cannot: a folder holds
  // its new name.
  fs::create_directory(Path("NEW.KDR"));
  EXPECT_EQ(ksTableRename(Path("OLD"), "RK", "WK", Path("NEW")), -1);
  EXPECT_EQ(Files("OLD"), 3);
  EXPECT_FALSE(Exists("NEW.KDN"));
  EXPECT_FALSE(Exists("NEW.KSB"));
  EXPECT_EQ(Records("OLD"), 2);
}

TEST_F(TableFilesTest, CopyTakesTheJournalOfItsMoment) {
  MakeTable("SRC", 2);
  EXPECT_EQ(ksTableCopy(Path("SRC"), Path("src.ksb"), "RK", 0), -41);
  // A stale reserved file of the destination goes, as the source has none.
  testsupport::WriteFile(Path("DST.KLL"), "stale");
  ASSERT_EQ(ksTableCopy(Path("DST"), Path("SRC"), "RK", 0), 0);
  EXPECT_FALSE(Exists("DST.KLL"));
  EXPECT_EQ(Records("DST"), 2);

  // Bytes past the committed end (a writer's images not yet counted) stay
  // behind.
  { std::ofstream(Path("SRC.KDN"), std::ios::binary | std::ios::app) << std::string(6, '\x7'); }
  ASSERT_EQ(ksTableCopy(Path("DST"), Path("SRC"), "RK", 0), 0);
  EXPECT_EQ(fs::file_size(Path("DST.KDN")), 32u + 6 * 2);
  EXPECT_EQ(Records("DST"), 2);
}

TEST_F(TableFilesTest, ACopyMadeWhileAnotherProcessAppendsIsConsistent) {
  MakeTable("LIVE", 0);
  const std::string root = dir_.path();
  const std::string table = Path("LIVE");
  constexpr int32_t kAppends = 150;
  ChildProcess child([&](ChildProcess& self) {
    SetKsThreadContext(nullptr);
    ApiContext ks(root, "OTHER");
    if (ks.status() != 0) return 10;
    tKsTable h = nullptr;
    if (ksTableOpen(table, "RK", "WK", kShared, h) != 0) return 11;
    tTab* t = *reinterpret_cast<tTabHandle>(h);
    self.Ready();
    for (int32_t i = 0; i < kAppends; ++i) {
      std::string rec = SampleRecord("C" + std::to_string(i), i);
      if (WriteRecord(t, rec) != 0) return 12;
    }
    return ksTableClose(h) == 0 ? 0 : 13;
  });
  ASSERT_TRUE(child.WaitReady());
  int32_t last = 0;
  for (int copy = 0; copy < 20; ++copy) {
    // The writer may hold the journal for longer than the test's short wait
    // on a loaded machine; a busy answer is no copy and is asked again.
    int16_t st = ksTableCopy(Path("SNAP"), table, "RK", kShared);
    for (int retry = 0; st != 0 && retry < 100; ++retry) {
      tErrorInfo info;
      ksExtError(info);
      ASSERT_EQ(info.ErrorClass, kErrorClassBusy) << st;
      st = ksTableCopy(Path("SNAP"), table, "RK", kShared);
    }
    ASSERT_EQ(st, 0);
    // Each copy opens (its head agrees with its files) and holds the
    // records in the order they were written, none missing in between.
    tKsTable h = nullptr;
    ASSERT_EQ(ksTableOpen(Path("SNAP"), "RK", "WK", 0, h), 0);
    const auto records =
        CommittedRecords(Path("SNAP"), PackSpecOf(**reinterpret_cast<tTabHandle>(h)));
    ASSERT_EQ(ksTableClose(h), 0);
    int32_t expect = 0;
    for (const auto& [number, rec] : records) EXPECT_EQ(SumOf(rec), expect++);
    EXPECT_GE(static_cast<int32_t>(records.size()), last);
    last = static_cast<int32_t>(records.size());
  }
  EXPECT_EQ(child.Join(), 0);
  EXPECT_EQ(Records("LIVE"), kAppends);
}

TEST_F(TableFilesTest, HeadOpenReadAndPasswords) {
  MakeTable("H", 0);
  THEAD head{};
  EXPECT_EQ(ksTableHeadOpen(Path("H"), "DK", "RK", "BAD", 1, head), -9);
  ASSERT_EQ(ksTableHeadOpen(Path("H"), "DK", "RK", "WK", 0, head), 0);
  tElementArray elems;
  ASSERT_EQ(ksTableHeadRead(head, elems), 0);
  ASSERT_EQ(elems.size(), SampleElements().size());
  EXPECT_STREQ(elems[1].Name, "NAME");
  EXPECT_EQ(head.FieldCount, 3);
  EXPECT_EQ(head.JournalState, 1);
  EXPECT_EQ(ksTableHeadClose(head), 0);
  EXPECT_EQ(ksTableHeadOpen(Path("H"), "DK", "RK", "WK", 1 | 8, head), -55);

  int32_t mask = -1;
  ASSERT_EQ(ksTableHeadPswd(Path("H"), mask), 0);
  EXPECT_EQ(mask, 7);
  tKsTable h = nullptr;
  tElementArray plain = SampleElements();
  ASSERT_EQ(ksTableCreate(Path("P"), plain, "", "", "WK", 0, h), 0);
  ASSERT_EQ(ksTableClose(h), 0);
  ASSERT_EQ(ksTableHeadPswd(Path("P"), mask), 0);
  EXPECT_EQ(mask, 4);
}

TEST_F(TableFilesTest, JournalStartNumber) {
  EXPECT_EQ(ksGetTableKDNStart(Path("NONE")), 0);
  testsupport::WriteFile(Path("SHORT.KDN"), std::string(31, '\0'));
  EXPECT_EQ(ksGetTableKDNStart(Path("SHORT")), 0);
  MakeTable("J", 3);
  EXPECT_EQ(ksGetTableKDNStart(Path("J")), 1);
  tKsTable h = nullptr;
  ASSERT_EQ(ksTableOpen(Path("J"), "RK", "WK", 0, h), 0);
  tTabHandle th = reinterpret_cast<tTabHandle>(h);
  WritePermanentPart(Path("J"), th, {SampleRecord("A", 1, 1), SampleRecord("B", 2, 2)});
  EXPECT_EQ(ksGetTableKDNStart(Path("J")), 3);
}

TEST_F(TableFilesTest, InterruptedMaintenanceIsFoundAndRepaired) {
  std::string tech;
  ksTableTechFileName(Path("M"), tech);
  EXPECT_EQ(tech, Path("$TECHTAB/M.KDT"));
  EXPECT_EQ(ksRepairBreakedMaintenance(Path("M"), ksrbmDelNew), 0);

  // The table's permanent part as maintenance leaves it when it stops
  // between building the new one and moving it in.
  const auto breakOff = [&] {
    MakeTable("M", 1);
    tKsTable h = nullptr;
    ASSERT_EQ(ksTableOpen(Path("M"), "RK", "WK", 0, h), 0);
    tTabHandle th = reinterpret_cast<tTabHandle>(h);
    WritePermanentPart(Path("M"), th, {SampleRecord("A", 1, 1), SampleRecord("B", 2, 2)});
    EXPECT_FALSE(ksIsTableMaintenanceBreaked(Path("M")));
    fs::create_directories(Path("$TECHTAB"));
    fs::rename(Path("M.KDT"), Path("$TECHTAB/M.KDT"));
    fs::copy_file(Path("M.KSB"), Path("$TECHTAB/M.KSB"), fs::copy_options::overwrite_existing);
    EXPECT_TRUE(ksIsTableMaintenanceBreaked(Path("M")));
  };

  breakOff();
  ASSERT_EQ(ksRepairBreakedMaintenance(Path("M"), ksrbmNewKDT), 0);
  EXPECT_FALSE(ksIsTableMaintenanceBreaked(Path("M")));
  EXPECT_FALSE(Exists("$TECHTAB/M.KDT"));
  EXPECT_FALSE(Exists("$TECHTAB/M.KSB"));
  EXPECT_EQ(Records("M"), 2);

  breakOff();
  ASSERT_EQ(ksRepairBreakedMaintenance(Path("M"), ksrbmDelOld), 0);
  EXPECT_TRUE(Exists("M.KDT"));
  EXPECT_FALSE(Exists("M.KDN"));
  EXPECT_FALSE(Exists("M.KDR"));
  EXPECT_EQ(Files("$TECHTAB/M"), 0);

  ASSERT_EQ(ksDropTable(Path("M"), "RK", "WK"), 0);
  breakOff();
  ASSERT_EQ(ksRepairBreakedMaintenance(Path("M"), ksrbmDelNew), 0);
  EXPECT_EQ(Files("$TECHTAB/M"), 0);
  EXPECT_FALSE(Exists("M.KDT"));
  EXPECT_FALSE(ksIsTableMaintenanceBreaked(Path("M")));
}
