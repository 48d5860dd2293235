// Variable arrays: storage choice, sequential put and get across windows,
// sorted runs, sort and merge passes, search across windows.
#include "engine/varray/varray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "core/checksum/crc_step.h"
#include "core/exceptions/exceptions.h"
#include "engine/base/exceptions.h"
#include "lib/streams/file_stream.h"
#include "lib/streams/memory_stream.h"
#include "tests/engine/varray/varray_fixture.h"

namespace {

void Fill(tVArray& va, const std::vector<int32_t>& values) {
  va.StartScan(kScanWrite, 0);
  for (int32_t v : values) va.PutNext(&v);
  va.FlushBuf();
}

std::vector<int32_t> ReadAll(tVArray& va, int32_t from = 0) {
  std::vector<int32_t> out;
  va.StartScan(kScanRead, from);
  while (const void* p = va.GetNext()) out.push_back(ItemValue(p));
  return out;
}

std::vector<int32_t> Shuffled(int32_t n, uint32_t seed, int32_t modulo = 0) {
  std::vector<int32_t> v(static_cast<size_t>(n));
  std::mt19937 rng(seed);
  for (auto& x : v) x = static_cast<int32_t>(modulo ? rng() % modulo : rng());
  return v;
}

TEST_F(VArrayTest, CreateVAChoosesMemoryBelowTheShareAndAFileFromIt) {
  const int32_t share = Manager().MemShare();
  ASSERT_EQ(share, 174762);
  auto small = tVArray::CreateVA(share / 2 - 1, 2, Manager());
  EXPECT_TRUE(small->Stream()->Is<tMemoryStream>());
  EXPECT_EQ(small->Stream()->Size(), share - 2);
  EXPECT_EQ(TempFiles(), 0);

  auto large = tVArray::CreateVA(share / 2, 2, Manager());
  EXPECT_TRUE(large->Stream()->Is<tTempFileStream>());
  EXPECT_EQ(large->Stream()->Size(), share);
  auto empty = tVArray::CreateVA(4, Manager());
  EXPECT_EQ(empty->Count(), 0);
  EXPECT_EQ(TempFiles(), 2);
  large.reset();
  empty.reset();
  EXPECT_EQ(TempFiles(), 0);
  EXPECT_EQ(amGetMaxVileSize(), share);
  EXPECT_THROW(tVArray::CreateVA(10, 0, Manager()), EKSCException);
  EXPECT_THROW(tVArray::CreateVA(0x40000000, 4, Manager()), EKSCException);
}

TEST_F(VArrayTest, PutAndGetAcrossWindowsInBothStorages) {
  const std::vector<int32_t> values = Shuffled(50000, 1);  // 200,000 bytes: four windows
  for (bool inFile : {false, true}) {
    SCOPED_TRACE(inFile);
    auto va = inFile ? tVArray::CreateVA(4, Manager()) : tVArray::CreateVA(0, 4, Manager());
    Fill(*va, values);
    EXPECT_EQ(va->Count(), 50000);
    EXPECT_EQ(va->DataSize(), 200000);
    EXPECT_EQ(ReadAll(*va), values);
    EXPECT_EQ(ReadAll(*va, 49999), std::vector<int32_t>{values.back()});

    va->SetBackward(true);
    std::vector<int32_t> back;
    va->StartScan(kScanRead, 50000);
    while (const void* p = va->GetNext()) back.push_back(ItemValue(p));
    va->SetBackward(false);
    EXPECT_TRUE(std::equal(back.rbegin(), back.rend(), values.begin(), values.end()));

    // Backward, every byte is read once: windows of 65,536 bytes from the
    // end, the last one cut at the start.
    va->SetCRC(true);
    va->SetBackward(true);
    va->StartScan(kScanRead, 50000);
    while (va->GetNext() != nullptr) {
    }
    va->SetBackward(false);
    uint32_t crc = 0;
    const auto* raw = reinterpret_cast<const char*>(values.data());
    for (int32_t end = 200000; end > 0; end -= 65536) {
      const int32_t start = std::max(0, end - 65536);
      crc = UpDateCRC(crc, raw + start, static_cast<size_t>(end - start));
    }
    EXPECT_EQ(va->CRC(), crc);
    va->SetCRC(false);

    // Rewriting in place, then ending the array after 70,000 bytes.
    va->StartScan(kScanRewrite, 0);
    while (void* p = va->GetNext()) {
      const int32_t v = ~ItemValue(p);
      std::memcpy(p, &v, 4);
    }
    va->Truncate(17500);
    EXPECT_EQ(va->Count(), 17500);
    EXPECT_EQ(va->Stream()->Size(), 70000);
    const std::vector<int32_t> got = ReadAll(*va);
    ASSERT_EQ(got.size(), 17500u);
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], ~values[i]) << i;

    va->MoveVileToMemory();
    EXPECT_TRUE(va->Stream()->Is<tMemoryStream>());
    EXPECT_EQ(ReadAll(*va).size(), 17500u);
  }
  EXPECT_EQ(TempFiles(), 0);
}

TEST_F(VArrayTest, CurNumFollowsWritesAndGoesStaleOnAReadStart) {
  auto va = tVArray::CreateVA(10, 4, Manager());
  va->StartScan(kScanWrite, 0);
  for (int32_t v : {7, 8, 9}) va->PutNext(&v);
  EXPECT_EQ(va->GetCurNum(), 3);
  va->StartScan(kScanRead, 5);
  EXPECT_THROW(va->GetCurNum(), EError);
  va->GetNext();
  EXPECT_EQ(va->GetCurNum(), 5);
}

TEST_F(VArrayTest, RunningCRCCoversFlushesAndReads) {
  const std::vector<int32_t> values = Shuffled(30000, 2);
  auto va = tVArray::CreateVA(4, Manager());
  va->SetCRC(true, 0);
  Fill(*va, values);
  const uint32_t expected = UpDateCRC(0, values.data(), values.size() * 4);
  EXPECT_EQ(va->CRC(), expected);
  va->SetCRC(true, 0);
  ReadAll(*va);
  EXPECT_EQ(va->CRC(), expected);
}

TEST_F(VArrayTest, WritesWithACompareLeaveSortedRunsOfOneWindow) {
  IntOrder order;
  const std::vector<int32_t> values = Shuffled(100000, 3);
  auto src = tVArray::CreateVA(4, Manager());
  src->SetCompare(order.Method());
  Fill(*src, values);
  EXPECT_EQ(src->RunLength(), 16384);
  EXPECT_EQ(src->GetSortLen(), 16384);  // 7 runs, the last of 1,696 items
  const std::vector<int32_t> runs = ReadAll(*src);
  for (int32_t start = 0; start < 100000; start += 16384) {
    const auto b = runs.begin() + start;
    EXPECT_TRUE(std::is_sorted(b, runs.begin() + std::min(start + 16384, 100000)));
  }

  auto dest = tVArray::CreateVA(100000, 4, Manager());
  dest->MergeSorted(*src, 16);
  EXPECT_EQ(dest->GetSortLen(), 100000);
  std::vector<int32_t> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(ReadAll(*dest), sorted);

  // Writing into an earlier window breaks the runs.
  src->StartScan(kScanWrite, 0);
  int32_t v = 1;
  src->PutNext(&v);
  src->FlushBuf();
  EXPECT_EQ(src->GetSortLen(), 0);
}

TEST_F(VArrayTest, SortMergesRunsThroughASecondArray) {
  IntOrder order;
  // 4 MB: more than the memory left, so windows become runs of 16,384 items
  // (62 runs) merged 16 at a time, there and back.
  const std::vector<int32_t> values = Shuffled(1000000, 4, 5000);
  auto va = tVArray::CreateVA(1000000, 4, Manager());
  va->SetCompare(order.Method());
  Fill(*va, values);
  va->Sort();
  EXPECT_EQ(va->GetSortLen(), 1000000);
  EXPECT_EQ(va->BufLimit(), 0);
  std::vector<int32_t> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(ReadAll(*va), sorted);
  EXPECT_EQ(TempFiles(), 1);  // the second array is gone

  // Sorted already: nothing more is compared.
  order.calls = 0;
  va->Sort();
  EXPECT_EQ(order.calls, 0);
}

TEST_F(VArrayTest, SortOfSmallArraysAndOfOneItem) {
  IntOrder order;
  auto one = tVArray::CreateVA(1, 4, Manager());
  one->SetCompare(order.Method());
  Fill(*one, {5});
  one->Sort();
  EXPECT_EQ(order.calls, 0);

  const std::vector<int32_t> values = Shuffled(40000, 5);  // in memory, one window after Sort
  auto va = tVArray::CreateVA(40000, 4, Manager());
  Fill(*va, values);
  va->SetCompare(order.Method());
  va->Sort();
  std::vector<int32_t> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(ReadAll(*va), sorted);
  EXPECT_EQ(va->GetSortLen(), 40000);
}

TEST_F(VArrayTest, FindValueSearchesWindowByWindow) {
  IntOrder order;
  // 16,384 items per window: keys 0,2,4,... with 100 copies of 32,766
  // straddling the boundary between the first and second window.
  std::vector<int32_t> values;
  for (int32_t i = 0; i < 16334; ++i) values.push_back(2 * i);
  for (int i = 0; i < 100; ++i) values.push_back(32668 + 98);
  for (int32_t i = 0; i < 20000; ++i) values.push_back(40000 + 2 * i);
  ASSERT_LT(16334, 16384);
  auto va = tVArray::CreateVA(4, Manager());
  Fill(*va, values);
  va->SetCompare(order.Method());
  const int32_t size = va->DataSize();

  struct Case {
    int32_t key;
    int16_t result;
    int32_t start;  // item number of the first match or insertion point
    int32_t end;    // item number after the last match (found only)
  };
  const Case cases[] = {
      {32766, 0, 16334, 16434},  // equal run across the window boundary
      {0, 0, 0, 1},
      {-5, 2, 0, 0},
      {3, 1, 2, 0},
      {39999, 1, 16434, 0},  // insertion point in the second window
      {40002, 0, 16435, 16436},
      {100000, 3, 36434, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    int32_t start = 0;
    int32_t end = size;
    EXPECT_EQ(va->FindValue(&c.key, true, end, start, true), c.result);
    EXPECT_EQ(start, c.start * 4);
    if (c.result == 0) {
      EXPECT_EQ(end, c.end * 4);
    }
  }

  int32_t start = 40, end = 40;
  const int32_t key = 0;
  EXPECT_EQ(va->FindValue(&key, true, end, start, true), 3);  // empty range

  // A second window that starts below the first's last item.
  va->StartScan(kScanWrite, 16384);
  const int32_t low = -1;
  va->PutNext(&low);
  va->FlushBuf();
  start = 0;
  end = size;
  const int32_t high = 99999;
  EXPECT_EQ(va->FindValue(&high, true, end, start, true), kKsSortOrderBroken);
}

TEST_F(VArrayTest, MisuseRaisesBadOperand) {
  // A packet beyond the window would write past its end; sorting or
  // searching without a compare method has no order to follow.
  auto va = tVArray::CreateVA(100, 4, Manager());
  const int32_t key = 1;
  int32_t start = 0, end = 400;
  const std::function<void()> misuses[] = {
      [&] {
        va->StartScan(kScanWrite, 0);
        va->PutPacket(va->Room() + 1);
      },
      [&] { va->Sort(); },
      [&] { va->FindValue(&key, true, end, start, true); },
      [&] { va->FindValue(&key, tCompareMethod(), true, end, start, true); },
  };
  for (size_t i = 0; i < std::size(misuses); ++i) {
    SCOPED_TRACE(i);
    try {
      misuses[i]();
      ADD_FAILURE() << "no exception";
    } catch (const EKSCException& e) {
      EXPECT_EQ(e.Code(), 5);
    }
  }
  // The refused packet moved nothing: the window takes exactly its room.
  va->StartScan(kScanWrite, 0);
  const int32_t room = va->Room();
  ASSERT_GT(room, 1);
  va->PutPacket(room - 1);
  EXPECT_EQ(va->GetCurNum(), room - 1);
  EXPECT_EQ(va->Room(), 1);
}

TEST_F(VArrayTest, FindValueByAGivenCompareLeavesTheArraysOwn) {
  IntOrder own, given;
  auto va = tVArray::CreateVA(4, Manager());
  va->StartScan(kScanWrite, 0);
  for (int32_t v : {1, 3, 3, 8}) va->PutNext(&v);
  va->FlushBuf();
  va->SetCompare(own.Method());
  const int32_t key = 3;
  int32_t start = -40, end = va->DataSize();  // a start before the array counts as 0
  EXPECT_EQ(va->FindValue(&key, given.Method(), true, end, start, true), 0);
  EXPECT_EQ(start, 4);
  EXPECT_EQ(end, 12);
  EXPECT_GT(given.calls, 0);
  EXPECT_EQ(own.calls, 0);
  EXPECT_TRUE(va->Compare() == own.Method());
}

}  // namespace
