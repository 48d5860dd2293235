// The count index of a bit map and the counting routines under it, against
// a bit-by-bit count on random maps of many sizes and densities.
#include "engine/bitset/bit_count_index.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/bitset/bits.h"

namespace {

bool Bit(const std::vector<uint8_t>& m, int32_t n) { return ((m[n / 8] >> (n % 8)) & 1) != 0; }

// Checks every position of `m` (bit 0 never counts) against a running count.
void CheckAgainstCount(const std::vector<uint8_t>& m) {
  const auto bytes = static_cast<int32_t>(m.size());
  tBitCountIndex index;
  index.Build(m.data(), bytes);
  std::vector<int32_t> positions;  // of the set bits, in order
  for (int32_t n = 1; n < bytes * 8; ++n) {
    if (index.CountBefore(m.data(), n) != static_cast<int32_t>(positions.size())) {
      ADD_FAILURE() << "count before " << n;
      return;
    }
    if (Bit(m, n)) positions.push_back(n);
  }
  ASSERT_EQ(index.Total(), static_cast<int32_t>(positions.size()));
  EXPECT_EQ(index.CountBefore(m.data(), bytes * 8), index.Total());
  for (size_t k = 0; k < positions.size(); ++k) {
    ASSERT_EQ(index.FindSetBit(m.data(), static_cast<int32_t>(k + 1)), positions[k]) << k;
  }
  EXPECT_EQ(index.FindSetBit(m.data(), index.Total() + 1), -1);
  EXPECT_EQ(index.FindSetBit(m.data(), 0), -1);
}

TEST(BitCountIndex, AgreesWithACountOnRandomMaps) {
  std::mt19937 rng(17);
  constexpr int32_t kBlockBytes = tBitCountIndex::kBlockBits / 8;
  // Sizes inside one block, on block edges and over several blocks with a
  // partial last one; densities from empty to full.
  for (const int32_t bytes : {1, 7, 9, kBlockBytes - 1, kBlockBytes, kBlockBytes + 1,
                              3 * kBlockBytes + 13}) {
    for (const double density : {0.0, 0.001, 0.3, 0.97, 1.0}) {
      SCOPED_TRACE(testing::Message() << bytes << " bytes, density " << density);
      std::bernoulli_distribution on(density);
      std::vector<uint8_t> m(static_cast<size_t>(bytes));
      for (int32_t n = 0; n < bytes * 8; ++n) {
        if (on(rng)) m[n / 8] |= static_cast<uint8_t>(1u << (n % 8));
      }
      CheckAgainstCount(m);
    }
  }
}

// Bit 0 stands for no record: set in damaged contents, it is never counted
// nor found.
TEST(BitCountIndex, BitZeroIsNeverCounted) {
  std::vector<uint8_t> m(2 * tBitCountIndex::kBlockBits / 8, 0);
  m[0] = 0x03;
  m[700] = 0x80;
  CheckAgainstCount(m);
  tBitCountIndex index;
  index.Build(m.data(), static_cast<int32_t>(m.size()));
  EXPECT_EQ(index.FindSetBit(m.data(), 1), 1);
  EXPECT_EQ(index.FindSetBit(m.data(), 2), 700 * 8 + 7);
  index.Build(m.data(), 0);
  EXPECT_EQ(index.Total(), 0);
  EXPECT_EQ(index.FindSetBit(m.data(), 1), -1);
}

// A rebuild describes the new contents only.
TEST(BitCountIndex, RebuildFollowsChangedContents) {
  std::vector<uint8_t> m(3 * tBitCountIndex::kBlockBits / 8, 0xFF);
  tBitCountIndex index;
  index.Build(m.data(), static_cast<int32_t>(m.size()));
  EXPECT_EQ(index.Total(), static_cast<int32_t>(m.size()) * 8 - 1);
  std::fill(m.begin(), m.end(), 0);
  m[1000] = 0x10;
  index.Build(m.data(), static_cast<int32_t>(m.size()));
  EXPECT_EQ(index.Total(), 1);
  EXPECT_EQ(index.FindSetBit(m.data(), 1), 8004);
  EXPECT_EQ(index.CountBefore(m.data(), 8004), 0);
  EXPECT_EQ(index.CountBefore(m.data(), 8005), 1);
}

// The routines the index stands on, over unaligned starts and tails.
TEST(BitsRoutines, CountAndFindOverUnalignedSpans) {
  std::mt19937 rng(5);
  std::vector<uint8_t> m(200);
  for (uint8_t& b : m) b = static_cast<uint8_t>(rng());
  for (int32_t from = 0; from < 9; ++from) {
    for (const int32_t len : {0, 1, 8, 15, 64, 191}) {
      const uint8_t* p = m.data() + from;
      int32_t count = 0;
      for (int32_t n = 0; n < len * 8; ++n) {
        if (((p[n / 8] >> (n % 8)) & 1) == 0) continue;
        ++count;
        ASSERT_EQ(amFindSetBit(p, len, count), n) << from << "+" << len;
      }
      EXPECT_EQ(amCountBits(p, len), count);
      EXPECT_EQ(amFindSetBit(p, len, count + 1), -1);
    }
  }
}

}  // namespace
