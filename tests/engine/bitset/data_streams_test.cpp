// Data streams: keyed positioning over an array, record numbers from a bit
// map, and the union of two streams.
#include "engine/bitset/data_streams.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/exceptions.h"
#include "engine/varray/varray.h"
#include "tests/engine/varray/varray_fixture.h"

namespace {

using DataStreamTest = VArrayTest;

// Compares instead of subtracting, since the difference of two distant int32_t values can
// overflow.
int CompareInts(void*, const void* a, const void* b, int) {
  const int32_t x = ItemValue(a), y = ItemValue(b);
  return x < y ? -1 : x > y ? 1 : 0;
}
tILCompareMethod IntCompare() {
  return tILCompareMethod::FromFunctionPointer(CompareInts, nullptr);
}

// Items are 4 bytes wide, so item i lies at byte offset 4 * i; the scan starts and array bounds in
// the tests below are such offsets. The buffer is flushed before the array is handed over for
// reading.
Owned<tVArray> ArrayOf(tDataIOManager& manager, const std::vector<int32_t>& values) {
  auto va = tVArray::CreateVA(4, manager);
  va->StartScan(kScanWrite, 0);
  for (int32_t v : values) va->PutNext(&v);
  va->FlushBuf();
  return va;
}

// One-byte items that form a bit map: bit k of byte i stands for record number 8 * i + k.
Owned<tVArray> BytesOf(tDataIOManager& manager, const std::vector<uint8_t>& bytes) {
  auto va = tVArray::CreateVA(1, manager);
  va->StartScan(kScanWrite, 0);
  for (uint8_t b : bytes) va->PutNext(&b);
  va->FlushBuf();
  return va;
}

// Scans from the start that the last LabelSeek left, or over the whole stream when there was none.
// A null from Cur means there is nothing to give, so an empty range yields an empty vector.
std::vector<int32_t> Drain(tADS& ds) {
  std::vector<int32_t> out;
  ds.StartScan();
  for (const void* p = ds.Cur(); p != nullptr; p = ds.GetNext()) out.push_back(ItemValue(p));
  return out;
}

TEST_F(DataStreamTest, ArrayStreamFindsEqualRunsAndRestartsWhenLabelsDoNotGrow) {
  const std::vector<int32_t> values = {1, 3, 5, 5, 6, 7, 7, 7, 9};
  auto va = ArrayOf(Manager(), values);
  tVArrayDS ds(va.get(), false);
  ds.SetCompare(IntCompare());

  struct Step {
    int32_t label;
    bool found;
    std::vector<int32_t> items;
    int32_t start;  // scan start (bytes)
  };
  // The steps run in this order on one stream, because each search depends on the label before it.
  // The 7s begin at item 5, hence byte 20. A label that is not found leaves the start on the first
  // larger item: 8 stops at the 9 (byte 32) and 2 at the 3 (byte 4).
  const Step steps[] = {{5, true, {5, 5}, 8},
                        {7, true, {7, 7, 7}, 20},
                        {7, true, {7, 7, 7}, 20},  // searched again from 0
                        {8, false, {}, 32},
                        {2, false, {}, 4}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.label);
    EXPECT_EQ(ds.LabelSeek(&s.label), s.found);
    EXPECT_EQ(ds.ScanStart(), s.start);
    if (s.found) {
      EXPECT_EQ(Drain(ds), s.items);
    }
  }

  ds.SetLabelMode(kLabelFrom);
  // A null label puts the stream back to the whole array, so the next label is not measured
  // against those of the steps above.
  ds.LabelSeek(nullptr);
  const int32_t four = 4, ten = 10;
  EXPECT_TRUE(ds.LabelSeek(&four));
  // In this mode the label need not be present: 4 is missing and the scan begins at the first 5.
  EXPECT_EQ(Drain(ds), (std::vector<int32_t>{5, 5, 6, 7, 7, 7, 9}));
  EXPECT_FALSE(ds.LabelSeek(&ten));
  EXPECT_EQ(ds.Result(), 3);
  EXPECT_TRUE(ds.LabelSeek(nullptr));
  EXPECT_EQ(Drain(ds), values);

  // From here the label is a byte offset and is not compared with the items: 28 / 4 is item 7, the
  // last of the 7s.
  ds.SetPositional(true);
  const int32_t at = 28;
  EXPECT_TRUE(ds.LabelSeek(&at));
  EXPECT_EQ(Drain(ds), (std::vector<int32_t>{7, 9}));
}

TEST_F(DataStreamTest, BitMapStreamGivesRecordNumbers) {
  // release() gives up the array and the true flag makes the stream its owner; streams built with
  // get() and false just borrow it. No label is sought here, so the scan covers the whole map.
  tBitsToNumDS all(BytesOf(Manager(), {0x06, 0x01, 0x00, 0x80}).release(), true);
  EXPECT_EQ(Drain(all), (std::vector<int32_t>{1, 2, 8, 31}));

  tBitsToNumDS ds(BytesOf(Manager(), {0x06, 0x01, 0x00, 0x80}).release(), true);
  struct Case {
    int16_t mode;
    int32_t label;
    std::vector<int32_t> items;
  };
  const Case cases[] = {
      {kLabelEqual, 2, {2}},       {kLabelEqual, 3, {}},  {kLabelEqual, 8, {8}},
      {kLabelFrom, 2, {2, 8, 31}}, {kLabelFrom, 9, {31}}, {kLabelFrom, 32, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ds.SetLabelMode(c.mode);
    // The result tells whether the label lies inside the map of 4 * 8 = 32 bits, not whether its
    // bit is set. Label 3 returns true and still yields no items, so a caller has to look at the
    // scan itself.
    EXPECT_EQ(ds.LabelSeek(&c.label), c.label < 32);
    EXPECT_EQ(Drain(ds), c.items);
  }
}

TEST_F(DataStreamTest, UnionMergesTwoStreamsInOrder) {
  // The bytes 0x12 and 0x02 stand for records 1, 4 and 9. The union keeps duplicates: 4 comes
  // twice from the array and once from the map, so it appears three times.
  auto a = MakeOwned<tVArrayDS>(ArrayOf(Manager(), {1, 4, 4, 9}).release(), true);
  auto b = MakeOwned<tBitsToNumDS>(BytesOf(Manager(), {0x12, 0x02}).release(), true);
  a->SetCompare(IntCompare());
  tUnionDS u(std::move(a), std::move(b));
  u.SetCompare(IntCompare());
  u.SetLabelMode(kLabelFrom);
  EXPECT_TRUE(u.LabelSeek(nullptr));
  EXPECT_EQ(Drain(u), (std::vector<int32_t>{1, 1, 4, 4, 4, 9, 9}));
}

TEST_F(DataStreamTest, StreamsLeaveTheirArrayAsTheyFoundIt) {
  IntOrder own;
  auto va = ArrayOf(Manager(), {2, 4, 4, 6});
  va->SetCompare(own.Method());
  {
    // The inner block destroys the stream before the array is checked; the stream works with
    // IntCompare while the array has a compare of its own.
    tVArrayDS ds(va.get(), false);
    ds.SetCompare(IntCompare());
    const int32_t four = 4;
    EXPECT_TRUE(ds.LabelSeek(&four));
    EXPECT_EQ(Drain(ds), (std::vector<int32_t>{4, 4}));
  }
  // The stream is gone; the array still searches by its own compare.
  EXPECT_TRUE(va->Compare() == own.Method());
  const int32_t six = 6;
  int32_t start = 0, end = va->DataSize();
  // FindValue takes the end before the start and moves the start to the match: 6 is item 3, at
  // byte 12 of 16.
  EXPECT_EQ(va->FindValue(&six, true, end, start, false), 0);
  EXPECT_EQ(start, 12);

  // Positions outside the array are kept inside it, on an item.
  tVArrayDS positional(va.get(), false);
  positional.SetPositional(true);
  struct Case {
    int32_t at;
    bool found;
    std::vector<int32_t> items;
  };
  for (const Case& c :
       {Case{-400, true, {2, 4, 4, 6}}, Case{6, true, {4, 4, 6}}, Case{1000, false, {}}}) {
    SCOPED_TRACE(c.at);
    EXPECT_EQ(positional.LabelSeek(&c.at), c.found);
    if (c.found) {
      EXPECT_EQ(Drain(positional), c.items);
    }
  }
}

TEST_F(DataStreamTest, KeyedLabelWithoutAnyCompareRaises) {
  auto va = ArrayOf(Manager(), {1, 2});
  tVArrayDS ds(va.get(), false);
  const int32_t one = 1;
  // The second round shows that a failed seek leaves nothing behind that would let the same call
  // succeed later.
  for (int i = 0; i < 2; ++i) {
    try {
      ds.LabelSeek(&one);
      ADD_FAILURE() << i;
    } catch (const EKSCException& e) {
      EXPECT_EQ(e.Code(), 5);
    }
  }
}

TEST_F(DataStreamTest, StreamsCanBeScannedAgain) {
  tBitsToNumDS bits(BytesOf(Manager(), {0x06, 0x01}).release(), true);
  bits.SetLabelMode(kLabelFrom);
  const int32_t two = 2;
  EXPECT_TRUE(bits.LabelSeek(&two));
  EXPECT_EQ(Drain(bits), (std::vector<int32_t>{2, 8}));
  // A second scan starts again at the sought label, not at record 1.
  EXPECT_EQ(Drain(bits), (std::vector<int32_t>{2, 8}));

  auto a = MakeOwned<tVArrayDS>(ArrayOf(Manager(), {3, 9}).release(), true);
  auto b = MakeOwned<tBitsToNumDS>(BytesOf(Manager(), {0x06}).release(), true);
  tUnionDS u(std::move(a), std::move(b));
  u.SetCompare(IntCompare());
  u.SetLabelMode(kLabelFrom);
  EXPECT_TRUE(u.LabelSeek(nullptr));
  EXPECT_EQ(Drain(u), (std::vector<int32_t>{1, 2, 3, 9}));
  EXPECT_EQ(Drain(u), (std::vector<int32_t>{1, 2, 3, 9}));
}

}  // namespace
