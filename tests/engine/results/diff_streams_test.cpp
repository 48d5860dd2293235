/*
 * Checks two streams over the entries of a table's changes: one picks entries by a bit set of
 * record numbers, the other turns the record images they name into rows of chosen elements. Fill
 * writes a history whose record numbers and entry positions can be worked out by hand, and
 * BuildKdnAr then gathers its entries. Both streams are scanned alike, with StartScan, then Cur
 * and GetNext until null.
 */
#include "engine/results/diff_streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/tables/file_arrays.h"
#include "engine/tables/transaction.h"
#include "engine/varray/varray.h"
#include "platform/rtl/coding.h"
#include "tests/engine/results/results_fixture.h"

namespace {

class DiffStreamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tm_.Start(), 0);
    ASSERT_EQ(CreateSample(dir_ / "T", t_), 0);
  }
  void TearDown() override { EXPECT_EQ(amTableClose(t_), 0); }
  // Adds `n` records (sums 1..n), then changes every third one (sum + 1000),
  // in one transaction.
  void Fill(int32_t n) {
    tTab* both[] = {*t_};
    tTrans* tr = nullptr;
    ASSERT_EQ(tm_.Manager().StartTrans(both, 1, tr), 0);
    for (int32_t i = 1; i <= n; ++i) {
      std::string r = SampleRecord("N" + std::to_string(i), i);
      ASSERT_EQ(WriteRecord(*t_, r), 0);
    }
    // Changes come after all the additions, so entry positions follow from n: with n = 12, records
    // 3, 6, 9, 12 get positions 13 to 16.
    for (int32_t i = 3; i <= n; i += 3) {
      std::string r = SampleRecord("C" + std::to_string(i), i + 1000);
      PosToRecNum(r.data(), i);
      ASSERT_EQ(WriteRecord(*t_, r, tChangeKind::kChange), 0);
    }
    ASSERT_EQ(tm_.Manager().FinishTrans(tr, true), 0);
  }

  // Declared before tm_, which takes its path when constructed; members are destroyed in reverse,
  // so the folder outlives the context.
  TempDir dir_;
  TransContext tm_{dir_.path()};
  tTabHandle t_ = nullptr;
};

// Entries of the records of a set: each record once (its first entry) and
// its bit cleared, or every entry with the keep flag.
TEST_F(DiffStreamsTest, FilterKeepsTheEntriesOfASet) {
  Fill(12);
  Owned<tVArray> entries = BuildKdnAr(**t_);
  ASSERT_EQ(entries->Count(), 16);
  std::vector<uint8_t> bits(2, 0);
  // One bit per record number: 3 and 4 fall in byte 0, 9 is bit 1 of byte 1.
  for (const int n : {3, 4, 9}) bits[n / 8] |= static_cast<uint8_t>(1 << (n % 8));
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    // A fresh copy for each pass, since without the keep flag the filter clears bits in the
    // caller's buffer.
    std::vector<uint8_t> set = bits;
    tMdfFilter f(*entries, set.data(), 2, keep, 3);
    std::vector<std::pair<int32_t, int32_t>> got;
    for (f.StartScan(); f.Cur() != nullptr; f.GetNext()) {
      got.emplace_back(DifferToNum(f.Cur()), DifferToPos(f.Cur()));
    }
    if (keep) {
      EXPECT_EQ(got, (std::vector<std::pair<int32_t, int32_t>>{
                         {3, 3}, {4, 4}, {9, 9}, {3, 13}, {9, 15}}));
      EXPECT_EQ(set, bits);
    } else {
      EXPECT_EQ(got, (std::vector<std::pair<int32_t, int32_t>>{{3, 3}, {4, 4}, {9, 9}}));
      EXPECT_EQ(set, std::vector<uint8_t>(2, 0));
      EXPECT_EQ(f.ToFind(), 0);
    }
  }
}

// Rows of the record images that entries name, over more images than one
// batch reads, with deletions passed over.
TEST_F(DiffStreamsTest, RowsOfTheImagesAcrossBatches) {
  constexpr int32_t kRecords = 3000;
  Fill(kRecords);
  std::string gone = SampleRecord("", 0);
  PosToRecNum(gone.data(), 5);
  // Written last, so the 4000 images before it keep their numbers; record 5's added image still
  // yields its row.
  ASSERT_EQ(WriteRecord(*t_, gone, tChangeKind::kDelete), 0);
  Owned<tVArray> entries = BuildKdnAr(**t_);
  tRecDiffDS rows(**t_, MakeOwned<tVArrayDS>(entries.get(), false), {3, kDiffHandleElement, 2});
  rows.StartScan();
  EXPECT_EQ(rows.RowLength(), 4 + 4 + 20);
  int32_t i = 0;
  for (const void* row = rows.Cur(); row != nullptr; row = rows.GetNext(), ++i) {
    const char* r = static_cast<const char*>(row);
    const int32_t image = i + 1;
    ASSERT_EQ(DecodeFixed32(r + 4), static_cast<uint32_t>(image | kJournalHandle)) << i;
    // Image 3001 is the first change: (3001 - 3000) * 3 gives record 3, so name C3 and sum 1003.
    const int32_t number = image <= kRecords ? image : (image - kRecords) * 3;
    const bool changed = image > kRecords;
    EXPECT_EQ(static_cast<int32_t>(DecodeFixed32(r)), number + (changed ? 1000 : 0)) << i;
    const std::string name = (changed ? "C" : "N") + std::to_string(number);
    EXPECT_EQ(std::string(r + 8, name.size()), name) << i;
  }
  EXPECT_EQ(i, kRecords + kRecords / 3);

  tRecDiffDS bad(**t_, MakeOwned<tVArrayDS>(entries.get(), false), {6});  // no such element
  // The unknown element is reported when the scan starts, not by the constructor.
  EXPECT_THROW(bad.StartScan(), EKSCException);
}

}  // namespace
