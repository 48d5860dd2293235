#include "engine/results/result_bits.h"

#include <gtest/gtest.h>

namespace {

// Clearing a range of bits by whole bytes agrees with clearing bit by bit,
// for ranges inside one byte, across bytes and at the ends of the set.
TEST(ResultBits, ClearingARangeAgreesWithClearingEachBit) {
  for (int32_t from = 0; from <= 40; ++from) {
    for (int32_t to = 0; to <= 40; ++to) {
      tBitBytes bits(5, 0xFF);
      tBitBytes model(5, 0xFF);
      ClearBits(bits, from, to);
      for (int32_t k = from; k < to; ++k) PutBit(model, k, false);
      ASSERT_EQ(bits, model) << from << " " << to;
    }
  }
}

}  // namespace
