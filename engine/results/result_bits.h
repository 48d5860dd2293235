// The bit set of a one-table result (kind 1) as bytes in memory: at most
// 2 MiB for the largest table (24-bit record numbers), so the set
// operations on it work on a plain buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class tReqResult;

using tBitBytes = std::vector<uint8_t>;

// The contents of `result` (empty without contents).
tBitBytes ReadBitSet(tReqResult& result);
// The result's contents := `bits` in memory, its count := the bits set. Its
// reader is closed first.
void SetBitSet(tReqResult& result, const tBitBytes& bits);

// The bit set of `result` for reading, `length` := its byte count: its own
// bytes when they are in memory (valid while its contents stay), else a
// copy kept in `held`. Nullptr and 0 without contents.
const uint8_t* BitSetBytes(tReqResult& result, tBitBytes& held, int32_t& length);

inline bool TestBit(const tBitBytes& bits, int32_t n) {
  return n >= 0 && static_cast<size_t>(n / 8) < bits.size() && ((bits[n / 8] >> (n % 8)) & 1) != 0;
}
inline void PutBit(tBitBytes& bits, int32_t n, bool on) {
  const auto mask = static_cast<uint8_t>(1u << (n % 8));
  if (on) {
    bits[static_cast<size_t>(n / 8)] |= mask;
  } else {
    bits[static_cast<size_t>(n / 8)] &= static_cast<uint8_t>(~mask);
  }
}

// Clears bits [from, to) (none when from >= to); whole bytes at a time.
inline void ClearBits(tBitBytes& bits, int32_t from, int32_t to) {
  for (; from < to && from % 8 != 0; ++from) PutBit(bits, from, false);
  for (; to > from && to % 8 != 0; --to) PutBit(bits, to - 1, false);
  for (int32_t byte = from / 8; byte < to / 8; ++byte) bits[static_cast<size_t>(byte)] = 0;
}

// The bytes of the result's bit set in memory, valid while the contents
// stay: its contents when they are a bit set of its snapshot's size in
// memory, else new zeroed contents. The caller sets the count.
uint8_t* BitSetInMemory(tReqResult& result);
