// Bit maps: the combining routines, the writer in memory and in a file, and
// window-by-window crossing of maps.
#include "engine/bitset/bits.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/base/exceptions.h"
#include "tests/engine/varray/varray_fixture.h"

namespace {

using BitsTest = VArrayTest;

tRecFNum Num(int32_t n) {
  tRecFNum r;
  PosToRecNum(r, n);
  return r;
}

// Reads the whole map from offset 0, whichever storage it lives in. The tests also call it while a
// writer on the same map is still alive, so it shows what the writer has put into the map so far.
std::vector<uint8_t> MapBytes(VILE& v) {
  std::vector<uint8_t> out(static_cast<size_t>(v.Size));
  amOpenVile(v, 0, 1);
  amSeekVile(v, 0, 0, nullptr);
  EXPECT_EQ(amReadVile(v, out.data(), v.Size, nullptr), v.Size);
  return out;
}

// The four routines are, in table order, AND, OR, XOR and AND NOT, each leaving its result in the
// first argument. For the fifth byte, 0xAA with 0x0F, they give 0x0A, 0xAF, 0xA5 and 0xA0.
TEST(BitsRoutines, CombineTailBytesAndCount) {
  // Seven bytes: one 32-bit step and three single bytes.
  const uint8_t a[7] = {0xF0, 0x0F, 0xFF, 0x00, 0xAA, 0x55, 0x81};
  const uint8_t b[7] = {0xFF, 0xFF, 0x0F, 0xF0, 0x0F, 0xFF, 0x01};
  struct Case {
    int proc;
    uint8_t expect[7];
  };
  const Case cases[] = {
      {0, {0xF0, 0x0F, 0x0F, 0x00, 0x0A, 0x55, 0x01}},
      {1, {0xFF, 0xFF, 0xFF, 0xF0, 0xAF, 0xFF, 0x81}},
      {2, {0x0F, 0xF0, 0xF0, 0xF0, 0xA5, 0xAA, 0x80}},
      {3, {0x00, 0x00, 0xF0, 0x00, 0xA0, 0x00, 0x80}},
  };
  for (const Case& c : cases) {
    uint8_t d[7];
    // The routines overwrite their first operand, so each case starts from a new copy of a.
    std::memcpy(d, a, 7);
    BitsProcAr[c.proc](d, b, 7);
    EXPECT_EQ(std::memcmp(d, c.expect, 7), 0) << c.proc;
  }
  uint8_t n[3] = {0x00, 0xFF, 0x0F};
  amNotBits(n, 3);
  EXPECT_EQ(n[0], 0xFF);
  EXPECT_EQ(n[2], 0xF0);
  EXPECT_EQ(amCountBits(a, 7), 4 + 4 + 8 + 0 + 4 + 4 + 2);
  EXPECT_EQ(BitsCount[0xFF], 8);
  EXPECT_EQ(Bits[31], 0x80000000u);
}

TEST_F(BitsTest, WriterInMemorySetsAndClearsCountingChanges) {
  VILE v{};
  // A highest number of 20 takes 20 / 8 + 1 = 3 bytes, because bit 0 has its place too. Number n
  // is bit n & 7 of byte n >> 3, so 20 sets 0x10 in the third byte. The map ends at bit 23, which
  // makes 24 the first number that throws.
  auto w = CreateBitsWriter(20, v);
  EXPECT_EQ(MapBytes(v), (std::vector<uint8_t>{0, 0, 0}));
  w->PutNum(Num(3));
  w->PutNum(Num(20));
  w->PutNum(Num(20));  // twice counts once
  EXPECT_EQ(w->GetBitCount(), 2);
  EXPECT_EQ(MapBytes(v), (std::vector<uint8_t>{0x08, 0x00, 0x10}));
  w->SetBitOper(kBitsClear);
  w->PutNum(Num(3));
  w->PutNum(Num(4));  // clear already
  // The count is the net number of set bits: clearing 3 takes it from 2 to 1, and clearing 4,
  // which was not set, leaves it alone.
  EXPECT_EQ(w->GetBitCount(), 1);
  EXPECT_EQ(MapBytes(v), (std::vector<uint8_t>{0x00, 0x00, 0x10}));
  EXPECT_THROW(w->PutNum(Num(24)), EKSCException);  // beyond the map
  w.reset();
  amDeleteVile(v);
}

TEST_F(BitsTest, FileMapFlushesOnTheWayAndMatchesAMemoryMap) {
  // 3 Mbit: 375,001 bytes, above the memory share, so the map goes to a file
  // and its pending buffer (65,535 bytes: 21,845 numbers) overflows.
  const uint32_t maxNum = 3000000;
  std::mt19937 rng(7);
  std::vector<int32_t> nums(60000);
  for (auto& n : nums) n = static_cast<int32_t>(rng() % maxNum) + 1;

  VILE file{};
  auto fw = CreateBitsWriter(maxNum, file);
  // Without this check the test could pass on a map held in memory and say nothing about the
  // pending buffer.
  ASSERT_EQ(file.Flags & kVileStorageMask, kVileInFile);
  std::vector<uint8_t> expect(maxNum / 8 + 1, 0);
  int32_t expectCount = 0;
  for (int32_t n : nums) {
    fw->PutNum(Num(n));
    uint8_t& b = expect[n >> 3];
    // The model counts a number when its bit changes from 0 to 1, since the random list may hold
    // duplicates.
    if ((b & (1 << (n & 7))) == 0) ++expectCount;
    b |= static_cast<uint8_t>(1 << (n & 7));
  }
  // 60,000 numbers fill the buffer twice and leave 16,310 over. The writer is still open, so the
  // count and the bytes agree with the model only if those last numbers have been applied as well.
  EXPECT_EQ(fw->GetBitCount(), expectCount);
  EXPECT_EQ(MapBytes(file), expect);
  fw.reset();
  amDeleteVile(file);
}

TEST_F(BitsTest, CrossAndTouchInBothStorages) {
  // The second round forces the same maps into files; results must not depend on the storage.
  for (int16_t mode : {int16_t{3}, static_cast<int16_t>(kVileForceFile | 3)}) {
    SCOPED_TRACE(mode);
    auto make = [mode](VILE& v, const std::vector<uint8_t>& bytes) {
      ASSERT_GE(amCreateVile(v, static_cast<int32_t>(bytes.size()), 1, mode, 0), 0);
      amWriteVile(v, bytes.data(), static_cast<int32_t>(bytes.size()), nullptr, nullptr);
      amCloseVile(v);
    };
    VILE a{}, b{}, d{};
    make(a, {0xF0, 0x0F, 0xFF, 0x01, 0x80});
    make(b, {0x3C, 0x3C, 0x0F});
    make(d, {0, 0, 0, 0, 0});
    EXPECT_EQ(amCrossTwoBits(a, b, d, amOrBits), 6 + 6 + 8);  // as many bytes as both have
    // The last two bytes of d stay 0 although a has bits there (0x01 and 0x80): the crossing stops
    // after the three bytes of b.
    EXPECT_EQ(MapBytes(d), (std::vector<uint8_t>{0xFC, 0x3F, 0xFF, 0, 0}));

    EXPECT_EQ(amTouchBits(a, b), 2 + 2 + 4);  // a shorter B clears the rest of A
    EXPECT_EQ(MapBytes(a), (std::vector<uint8_t>{0x30, 0x0C, 0x0F, 0, 0}));
    for (VILE* v : {&a, &b, &d}) amDeleteVile(*v);
  }
  // Deleting a map must also remove its temporary file, or the forced-file round would leave some
  // behind.
  EXPECT_EQ(TempFiles(), 0);
}

}  // namespace
