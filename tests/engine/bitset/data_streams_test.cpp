// Data streams: keyed positioning over an array, record numbers from a bit
// map, and the union of two streams.
#include "engine/bitset/data_streams.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/varray/varray.h"
#include "tests/engine/varray/varray_fixture.h"

namespace {

using DataStreamTest = VArrayTest;

int CompareInts(void*, const void* a, const void* b, int) {
  const int32_t x = ItemValue(a), y = ItemValue(b);
  return x < y ? -1 : x > y ? 1 : 0;
}
tILCompareMethod IntCompare() {
  return tILCompareMethod::FromFunctionPointer(CompareInts, nullptr);
}

Owned<tVArray> ArrayOf(tDataIOManager& manager, const std::vector<int32_t>& values) {
  auto va = tVArray::CreateVA(4, manager);
  va->StartScan(kScanWrite, 0);
  for (int32_t v : values) va->PutNext(&v);
  va->FlushBuf();
  return va;
}

Owned<tVArray> BytesOf(tDataIOManager& manager, const std::vector<uint8_t>& bytes) {
  auto va = tVArray::CreateVA(1, manager);
  va->StartScan(kScanWrite, 0);
  for (uint8_t b : bytes) va->PutNext(&b);
  va->FlushBuf();
  return va;
}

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
  ds.LabelSeek(nullptr);
  const int32_t four = 4, ten = 10;
  EXPECT_TRUE(ds.LabelSeek(&four));
  EXPECT_EQ(Drain(ds), (std::vector<int32_t>{5, 5, 6, 7, 7, 7, 9}));
  EXPECT_FALSE(ds.LabelSeek(&ten));
  EXPECT_EQ(ds.Result(), 3);
  EXPECT_TRUE(ds.LabelSeek(nullptr));
  EXPECT_EQ(Drain(ds), values);

  ds.SetPositional(true);
  const int32_t at = 28;
  EXPECT_TRUE(ds.LabelSeek(&at));
  EXPECT_EQ(Drain(ds), (std::vector<int32_t>{7, 9}));
}

TEST_F(DataStreamTest, BitMapStreamGivesRecordNumbers) {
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
    EXPECT_EQ(ds.LabelSeek(&c.label), c.label < 32);
    EXPECT_EQ(Drain(ds), c.items);
  }
}

TEST_F(DataStreamTest, UnionMergesTwoStreamsInOrder) {
  auto a = MakeOwned<tVArrayDS>(ArrayOf(Manager(), {1, 4, 4, 9}).release(), true);
  auto b = MakeOwned<tBitsToNumDS>(BytesOf(Manager(), {0x12, 0x02}).release(), true);
  a->SetCompare(IntCompare());
  tUnionDS u(std::move(a), std::move(b));
  u.SetCompare(IntCompare());
  u.SetLabelMode(kLabelFrom);
  EXPECT_TRUE(u.LabelSeek(nullptr));
  EXPECT_EQ(Drain(u), (std::vector<int32_t>{1, 1, 4, 4, 4, 9, 9}));
}

}  // namespace
