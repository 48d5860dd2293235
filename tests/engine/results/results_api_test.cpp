#include "engine/results/results_api.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/context_io.h"
#include "engine/io/io_manager.h"
#include "platform/rtl/coding.h"
#include "tests/engine/api/api_fixture.h"
#include "tests/engine/results/results_fixture.h"

namespace {

class ResultsApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ks_.status(), 0);
    ASSERT_EQ(CreateSample(dir_ / "T", t_), 0);
    for (const char* name : {"Ann", "Bob", "Cid"}) {
      std::string r = SampleRecord(name, 1);
      ASSERT_EQ(WriteRecord(*t_, r), 0);
    }
    set_ = LiveRecords(t_).release();
  }
  void TearDown() override {
    ksClearResults(set_);
    EXPECT_EQ(set_, nullptr);
    EXPECT_EQ(amTableClose(t_), 0);
  }

  TempDir dir_;
  ApiContext ks_{dir_.path()};
  tTabHandle t_ = nullptr;
  tReqResult* set_ = nullptr;
};

TEST_F(ResultsApiTest, MissingAndClosedResults) {
  char buf[64];
  bool found = true;
  std::vector<tColDesc> cols;
  std::vector<ELEMENT> elems;
  EXPECT_EQ(ksResultsRecCount(tKsResult()), kKsBadOperand);
  EXPECT_EQ(ksOpenResults(tKsResult(), nullptr, -1), kKsBadOperand);
  EXPECT_EQ(ksReadResults(tKsResult(), buf, 64), kKsBadOperand);
  EXPECT_EQ(ksLResultsItemCnt(tKsResult()), kKsBadOperand);
  tReqResult* copy = set_;
  EXPECT_EQ(ksCopyResults(copy, nullptr), kKsBadOperand);
  EXPECT_EQ(copy, nullptr);
  EXPECT_FALSE(ksIsResultOpen(set_));
  EXPECT_EQ(ksSeekResults(set_, 0, 0), kKsResultNotOpen);
  EXPECT_EQ(ksLSeekResults(set_, buf, found), kKsResultNotOpen);
  EXPECT_EQ(ksReadResults(set_, buf, 64), kKsResultNotOpen);
  EXPECT_EQ(ksResultsItemLen(set_), kKsResultNotOpen);
  EXPECT_EQ(ksResultsItemCnt(set_), kKsResultNotOpen);
  EXPECT_EQ(ksResultsItemParm(set_, cols), kKsResultNotOpen);
  EXPECT_EQ(ksLResultsItemLen(set_), 3);
  EXPECT_EQ(ksLResultsItemCnt(set_), 1);
  ASSERT_EQ(ksLResultsItemParm(set_, elems), 0);
  ASSERT_EQ(elems.size(), 1u);
  EXPECT_EQ(elems[0].Size, 3);
  EXPECT_EQ(elems[0].Type, 6);
  EXPECT_STREQ(elems[0].Name, "T");
  ksCloseResults(tKsResult());
}

TEST_F(ResultsApiTest, OpenReadSeekAndDescribe) {
  const tColNum cols[] = {ColNum(kRecNumField, 0), ColNum(2, 0)};
  ASSERT_EQ(ksOpenResults(set_, cols, 1), 0);
  EXPECT_EQ(ksOpenResults(set_, nullptr, -1), kKsResultOpen);
  EXPECT_EQ(ksResultsItemCnt(set_), 2);  // the first reader stays
  EXPECT_EQ(ksResultsItemLen(set_), 24);
  char buf[100];
  EXPECT_EQ(ksReadResults(set_, buf, 23), 0);
  EXPECT_EQ(ksReadResults(set_, buf, 50), 48);
  EXPECT_EQ(DecodeFixed32(buf + 24), 2u);
  EXPECT_EQ(ksReadResults(set_, buf, 100), 24);
  EXPECT_EQ(std::string(buf + 4, 3), "Cid");
  EXPECT_EQ(ksSeekResults(set_, 0, 2), 3);
  EXPECT_EQ(ksReadResults(set_, buf, 100), 0);
  EXPECT_EQ(ksSeekResults(set_, -1, 0), kKsException);
  EXPECT_EQ(ksSeekResults(set_, 1, 0), 1);
  EXPECT_EQ(ksLReadResults(set_, buf, 8), 6);
  EXPECT_EQ(buf[0], 2);
  EXPECT_EQ(buf[3], 3);
  std::vector<tColDesc> desc;
  ASSERT_EQ(ksResultsItemParm(set_, desc), 0);
  ASSERT_EQ(desc.size(), 2u);
  EXPECT_EQ(desc[1].Table, reinterpret_cast<tKsTable>(t_));
  EXPECT_EQ(desc[1].Offset, 4);
  ksCloseResults(set_);
  EXPECT_FALSE(ksIsResultOpen(set_));

  ASSERT_EQ(ksOldOpenResults(set_), 0);
  EXPECT_EQ(ksResultsItemLen(set_), 28);

  tReqResult* copy = nullptr;
  ASSERT_EQ(ksCopyResults(copy, set_), 0);
  EXPECT_EQ(ksResultsRecCount(copy), 3);
  EXPECT_FALSE(ksIsResultOpen(copy));
  ksClearResults(copy);
}

// Arrays written by callers become contents: record numbers a set (each
// counted once), rows the rows; the array is gone either way.
TEST_F(ResultsApiTest, ArraysBecomeResults) {
  tVArray* a = nullptr;
  ASSERT_EQ(ksCreateVArray(a, 3, 0), 0);
  const std::string numbers = U24(3) + U24(1) + U24(3);
  ASSERT_EQ(ksWriteVArray(a, numbers.data(), 3), 0);
  ASSERT_EQ(ksVArrayToResults(a, set_), 0);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(ksResultsRecCount(set_), 2);
  char buf[9];
  ASSERT_EQ(ksOpenResults(set_, nullptr, -1), 0);
  EXPECT_EQ(ksLReadResults(set_, buf, 9), 6);
  EXPECT_EQ(std::string(buf, 6), U24(1) + U24(3));

  // A number beyond the set's table is refused; the array is freed.
  ASSERT_EQ(ksCreateVArray(a, 3, 0), 0);
  const std::string beyond = U24(50);
  ASSERT_EQ(ksWriteVArray(a, beyond.data(), 1), 0);
  EXPECT_EQ(ksVArrayToResults(a, set_), kKsBadOperand);
  EXPECT_EQ(a, nullptr);

  for (const int32_t capacity : {0, amIOManager()->MemShare() / 4 + 1}) {
    SCOPED_TRACE(capacity);
    tReqResult values;
    values.SetKind(kResValues);
    values.AddSrcElement(7, 0, "V");
    ASSERT_EQ(ksCreateVArray(a, 4, capacity), 0);
    const std::string items = U32(7) + U32(8);
    ASSERT_EQ(ksWriteVArray(a, items.data(), 2), 0);
    ASSERT_EQ(ksVArrayToResults(a, &values), 0);
    EXPECT_EQ(values.RecCount(), 2);
    EXPECT_EQ(values.Flags() & kResStorageMask, capacity > 0 ? kResInFile : kResInMemory);
  }
  EXPECT_EQ(ksWriteVArray(tKsVArray(), buf, 1), kKsBadOperand);
  ksClearVArray(a);
}

}  // namespace
