// One station creates a table, writes records in transactions and closes it;
// another process opens it through the interface and finds exactly the
// committed records. Records are written with the journal's own write steps
// (WriteRecord) until the interface has its record calls; unique keys are
// checked there too, so this test does not cover them.
#include <gtest/gtest.h>

#include "engine/base/ks_context.h"
#include "tests/engine/api/api_fixture.h"
#include "tests/engine/tables/journal_fixture.h"
#include "tests/support/child_process.h"

TEST(KsEndToEnd, CommittedRecordsReachAnotherProcess) {
  TempDir dir;
  const std::string root = dir.path();
  const std::string table = dir / "GUESTS";
  {
    ApiContext ks(root, "ST");
    ASSERT_EQ(ks.status(), 0);
    tElementArray elems = SampleElements();
    tKsTable h = nullptr;
    ASSERT_EQ(ksTableCreate(table, elems, "DK", "RK", "WK", 0x1, h), 0);
    tHandleAr tables{h};
    for (bool commit : {true, false}) {
      tKsTrans trans = nullptr;
      ASSERT_EQ(ksStartTransaction(tables, trans), 0);
      tTab* t = *reinterpret_cast<tTabHandle>(h);
      for (int32_t sum : {1, 2, 3}) {
        std::string rec = SampleRecord(commit ? "KEPT" : "LOST", sum);
        ASSERT_EQ(WriteRecord(t, rec), 0) << sum;
      }
      ASSERT_EQ(ksFinishTransaction(trans, commit), 0);
    }
    ASSERT_EQ(ksTableClose(h), 0);
  }
  ChildProcess child([root, table] {
    SetKsThreadContext(nullptr);
    ApiContext ks(root, "OTHER");
    if (ks.status() != 0) return 10;
    tKsTable h = nullptr;
    if (ksTableOpen(table, "RK", "WK", 0x1, h) != 0) return 11;
    STATT state;
    if (ksTableState(h, state) != 0) return 12;
    if (state.PermCount != 0 || state.AddCount != 3 || state.DelCount != 0) return 13;
    const auto records = CommittedRecords(table, PackSpecOf(**reinterpret_cast<tTabHandle>(h)));
    if (records.size() != 3) return 14;
    int32_t sum = 0;
    for (const auto& [number, rec] : records) {
      if (rec.substr(7, 4) != "KEPT") return 15;
      sum += SumOf(rec);
    }
    if (sum != 6) return 16;
    return ksTableClose(h) == 0 ? 0 : 17;
  });
  EXPECT_EQ(child.Join(), 0);
}
