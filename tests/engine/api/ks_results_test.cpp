// Result sets through the public handles: a set built from an array, read
// as of its snapshot, copied, described and freed.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/coding.h"
#include "tests/engine/api/api_fixture.h"
#include "tests/engine/tables/journal_fixture.h"

namespace {

TEST_F(ApiTest, ResultsThroughTheirHandles) {
  tElementArray elems = SampleElements();
  tKsTable h = nullptr;
  ASSERT_EQ(ksTableCreate(Path("T"), elems, "DK", "RK", "WK", 0x1, h), 0);
  // The public handle points at a slot that holds the tTab pointer, which lets the journal
  // fixture's WriteRecord work on the same open table.
  tTab* t = *reinterpret_cast<tTabHandle>(h);
  for (const char* name : {"Ann", "Bob", "Cid"}) {
    std::string rec = SampleRecord(name, 1);
    ASSERT_EQ(WriteRecord(t, rec), 0);
  }
  tKsResult set = nullptr;
  // A new photo is tied to its table but selects nothing: the count is 0 although three records
  // exist.
  ASSERT_EQ(ksMakePhoto(set, h), 0);
  EXPECT_EQ(ksResultsType(set), 1);
  EXPECT_EQ(ksResultsRecCount(set), 0);
  tHandleAr tables;
  ASSERT_EQ(ksResultsTables(set, tables), 0);
  EXPECT_EQ(tables, tHandleAr{h});

  // Records 3 and 1 (3 twice) become the set.
  tKsVArray array = nullptr;
  EXPECT_EQ(ksCreateVArray(nullptr, array, 3, 0), -5);
  ASSERT_EQ(ksCreateVArray(ks_.ref(), array, 3, 4), 0);
  // Record numbers are packed in 3 bytes each, so the buffer has 9 bytes, while ksWriteVArray is
  // given the count of numbers, 3.
  const std::string numbers = U24(3) + U24(1) + U24(3);
  ASSERT_EQ(ksWriteVArray(array, numbers.data(), 3), 0);
  // The conversion consumes the array and nulls its handle, so there is nothing left to free. The
  // repeated 3 counts once, which leaves two records.
  ASSERT_EQ(ksVArrayToResults(array, set), 0);
  EXPECT_EQ(array, nullptr);
  EXPECT_EQ(ksResultsRecCount(set), 2);

  // A later change is not seen by the set.
  std::string changed = SampleRecord("Zed", 2);
  // The number written into the record makes this a change of record 3 instead of a new record.
  PosToRecNum(changed.data(), 3);
  ASSERT_EQ(WriteRecord(t, changed, tChangeKind::kChange), 0);
  // Field 2 is the name. Through the set, record 3 still reads "Cid"; without a set the current
  // "Zed" is seen and the search returns 0.
  EXPECT_EQ(ksRecordByUniq(set, h, 2, "Cid", nullptr), 3);
  EXPECT_EQ(ksRecordByUniq(nullptr, h, 2, "Cid", nullptr), 0);

  tKsResult copy = nullptr;
  ASSERT_EQ(ksCopyResults(copy, set), 0);
  // The source is cleared before the copy is opened, to show that the copy does not depend on it.
  ksClearResults(set);
  EXPECT_EQ(set, nullptr);
  // Column 0 is the record number (4 bytes) and column 2 the name (20), so an item takes 24 bytes
  // and two items fill the 48-byte buffer. The second name starts at 24 + 4 = 28. Rows come in
  // record order, 1 then 3, although the array began with 3.
  const tColNum cols[] = {ColNum(0, 0), ColNum(2, 0)};
  ASSERT_EQ(ksOpenResults(copy, cols, 1), 0);
  EXPECT_TRUE(ksIsResultOpen(copy));
  std::vector<tColDesc> desc;
  ASSERT_EQ(ksResultsItemParm(copy, desc), 0);
  ASSERT_EQ(desc.size(), 2u);
  EXPECT_EQ(desc[1].Table, h);
  ASSERT_EQ(ksResultsItemLen(copy), 24);
  std::string rows(48, '\0');
  ASSERT_EQ(ksReadResults(copy, rows.data(), 48), 48);
  EXPECT_EQ(DecodeFixed32(rows.data()), 1u);
  EXPECT_EQ(rows.substr(4, 3), "Ann");
  EXPECT_EQ(DecodeFixed32(rows.data() + 24), 3u);
  EXPECT_EQ(rows.substr(28, 3), "Cid");

  tKsResult group[2] = {};
  const tKsTable both[2] = {h, h};
  // The same table given twice still yields a set in both places, and both have to be cleared.
  ASSERT_EQ(ksMakeGroupPhoto(group, both, 2), 0);
  EXPECT_NE(group[0], nullptr);
  EXPECT_NE(group[1], nullptr);
  for (tKsResult& r : group) ksClearResults(r);
  ksClearResults(copy);
  EXPECT_EQ(ksTableClose(h), 0);
}

}  // namespace
