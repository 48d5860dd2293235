// Cumulative counts of a bit map's set bits per block of 4,096 bits, so that
// finding the k-th set bit or counting the set bits before a position costs
// a search over the blocks and a scan of one block instead of a count from
// the start. Bit 0 (record number 0, which never exists) is not counted.
//
// The index describes the bytes it was built from: whoever changes them
// builds it again.
#pragma once

#include <cstdint>
#include <vector>

class tBitCountIndex {
 public:
  static constexpr int32_t kBlockBits = 4096;

  // Counts the set bits of `bits` (`bytes` bytes) block by block.
  void Build(const uint8_t* bits, int32_t bytes);
  // The set bits of the map it was built from.
  int32_t Total() const { return cumulative_.empty() ? 0 : cumulative_.back(); }
  // The set bits in [1, bit) of `bits` (the bytes it was built from);
  // `bit` is at most the map's bits.
  int32_t CountBefore(const uint8_t* bits, int32_t bit) const;
  // The position of the k-th (1-based) set bit of `bits` (the bytes it was
  // built from); -1 when the map has fewer than k or k < 1.
  int32_t FindSetBit(const uint8_t* bits, int32_t k) const;

 private:
  int32_t bytes_ = 0;
  // cumulative_[b]: the set bits before block b; one more entry than blocks.
  std::vector<int32_t> cumulative_;
};
