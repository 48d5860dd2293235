// The per-block count index of a bit map.
#include "engine/bitset/bit_count_index.h"

#include <algorithm>

#include "engine/bitset/bits.h"

namespace {
constexpr int32_t kBlockBytes = tBitCountIndex::kBlockBits / 8;

bool BitZeroSet(const uint8_t* bits, int32_t bytes) { return bytes > 0 && (bits[0] & 1) != 0; }
}  // namespace

void tBitCountIndex::Build(const uint8_t* bits, int32_t bytes) {
  bytes_ = bytes;
  const int32_t blocks = (bytes + kBlockBytes - 1) / kBlockBytes;
  cumulative_.assign(static_cast<size_t>(blocks) + 1, 0);
  const int32_t zero = BitZeroSet(bits, bytes) ? 1 : 0;
  for (int32_t b = 0; b < blocks; ++b) {
    const int32_t from = b * kBlockBytes;
    const int32_t set = amCountBits(bits + from, std::min(kBlockBytes, bytes - from));
    cumulative_[static_cast<size_t>(b) + 1] =
        cumulative_[static_cast<size_t>(b)] + set - (b == 0 ? zero : 0);
  }
}

int32_t tBitCountIndex::CountBefore(const uint8_t* bits, int32_t bit) const {
  bit = std::min(bit, bytes_ * 8);
  if (bit <= 1) return 0;
  const int32_t block = bit / kBlockBits;
  const int32_t from = block * kBlockBytes;
  int32_t n = cumulative_[static_cast<size_t>(block)] + amCountBits(bits + from, bit / 8 - from);
  if (bit % 8 != 0) {
    const auto below = static_cast<uint8_t>(bits[bit / 8] & ((1u << (bit % 8)) - 1));
    n += amCountBits(&below, 1);
  }
  if (block == 0 && BitZeroSet(bits, bytes_)) --n;
  return n;
}

int32_t tBitCountIndex::FindSetBit(const uint8_t* bits, int32_t k) const {
  if (k < 1 || k > Total()) return -1;
  const auto at = std::lower_bound(cumulative_.begin(), cumulative_.end(), k);
  const int32_t block = static_cast<int32_t>(at - cumulative_.begin()) - 1;
  const int32_t from = block * kBlockBytes;
  int32_t rest = k - cumulative_[static_cast<size_t>(block)];
  if (block == 0 && BitZeroSet(bits, bytes_)) ++rest;
  const int32_t found = amFindSetBit(bits + from, std::min(kBlockBytes, bytes_ - from), rest);
  return found < 0 ? -1 : from * 8 + found;
}
