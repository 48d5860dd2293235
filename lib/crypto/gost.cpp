// GOST 28147-89 cipher core.
#include "lib/crypto/gost.h"

#include <utility>

#include "lib/crypto/secure_random.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/exception.h"

namespace {

// The round function: byte-wise substitution through the expanded table,
// then a rotation by 11 bits to the left.
inline uint32_t F(const TGostExpandedTab& x, uint32_t v) {
  // Each byte of the input picks from its own 256-entry table, at offsets 0, 256, 512 and 768, and
  // the result returns to the same byte position.
  const uint32_t s = uint32_t{x[v & 0xFF]} | uint32_t{x[256 + ((v >> 8) & 0xFF)]} << 8 |
                     uint32_t{x[512 + ((v >> 16) & 0xFF)]} << 16 |
                     uint32_t{x[768 + (v >> 24)]} << 24;
  return (s << 11) | (s >> 21);
}

// One cycle over a block held as (n1, n2). The rounds alternate which half
// they change instead of exchanging the halves; after an even number of
// rounds `a` again stands for N1, and a 32-round cycle, whose last round
// does not exchange, ends with N1 in `b`.
void Cycle(uint32_t& n1, uint32_t& n2, const TGostExpandedTab& x, int rounds,
           const TGostSchedule& k) {
  uint32_t a = n1;
  uint32_t b = n2;
  // Two rounds per pass, so `rounds` must be even, and at most 32 to stay inside the schedule. The
  // sums with the round keys wrap modulo 2^32, as the cipher requires.
  for (int i = 0; i + 1 < rounds; i += 2) {
    b ^= F(x, a + k[i]);
    a ^= F(x, b + k[i + 1]);
  }
  // Without this swap, a second 32-round cycle with the reversed schedule would not restore the
  // block.
  if (rounds == 32) std::swap(a, b);
  n1 = a;
  n2 = b;
}

void CycleBlock(uint8_t* block, const TGostExpandedTab& x, int rounds, const TGostSchedule& k) {
  auto* p = reinterpret_cast<char*>(block);
  uint32_t n1 = DecodeFixed32(p);
  uint32_t n2 = DecodeFixed32(p + 4);
  Cycle(n1, n2, x, rounds, k);
  EncodeFixed32(p, n1);
  EncodeFixed32(p + 4, n2);
}

}  // namespace

void SIMPLE(size_t blocks, uint8_t* data, const TGostExpandedTab& expanded, int rounds,
            const TGostSchedule& schedule) {
  // Blocks are independent here, so equal input blocks give equal output blocks; the schedule
  // passed in decides between encryption and decryption.
  for (size_t i = 0; i < blocks; ++i)
    CycleBlock(data + i * kGostBlockSize, expanded, rounds, schedule);
}

void GAMMALE(size_t blocks, uint8_t* data, const TGostExpandedTab& expanded, TGostSynchro& synchro,
             int rounds, const TGostSchedule& schedule) {
  for (size_t i = 0; i < blocks; ++i) {
    uint8_t* block = data + i * kGostBlockSize;
    // The synchro is encrypted in place and serves as the gamma for this block; the loop below
    // then replaces it byte by byte with the cipher text.
    CycleBlock(synchro.data(), expanded, rounds, schedule);
    for (size_t j = 0; j < kGostBlockSize; ++j) {
      block[j] ^= synchro[j];
      synchro[j] = block[j];
    }
  }
}

void GAMMALD(size_t blocks, uint8_t* data, const TGostExpandedTab& expanded, TGostSynchro& synchro,
             int rounds, const TGostSchedule& schedule) {
  for (size_t i = 0; i < blocks; ++i) {
    uint8_t* block = data + i * kGostBlockSize;
    CycleBlock(synchro.data(), expanded, rounds, schedule);
    for (size_t j = 0; j < kGostBlockSize; ++j) {
      // Saved before the xor overwrites it: the next synchro must be the cipher byte, not the
      // plain one.
      const uint8_t cipher = block[j];
      block[j] ^= synchro[j];
      synchro[j] = cipher;
    }
  }
}

void IMITO(size_t blocks, const uint8_t* data, const TGostExpandedTab& expanded,
           TGostSynchro& value, int rounds, const TGostSchedule& schedule) {
  for (size_t i = 0; i < blocks; ++i) {
    // `value` carries the chain, so the caller sets its start and may continue over several calls;
    // zero blocks leave it unchanged.
    for (size_t j = 0; j < kGostBlockSize; ++j) value[j] ^= data[i * kGostBlockSize + j];
    CycleBlock(value.data(), expanded, rounds, schedule);
  }
}

// The caller must keep groups * groupSize within 32 and groupSize within 8, the sizes of the
// schedule and of the key in words.
void EXPANDKEY(unsigned orderMask, int groups, TGostSchedule& schedule, int groupSize,
               const TGostKey& key) {
  const auto* k = reinterpret_cast<const char*>(key.data());
  for (int g = 0; g < groups; ++g) {
    const bool reversed = (orderMask >> g) & 1;
    for (int i = 0; i < groupSize; ++i) {
      // With mask 0b1000 and groups of 8, group 3 is reversed: schedule[24] takes word 7 (K8) and
      // schedule[31] takes word 0 (K1).
      const int word = reversed ? groupSize - 1 - i : i;
      schedule[g * groupSize + i] = DecodeFixed32(k + 4 * word);
    }
  }
}

void GetCKey32(const TGostKey& key, TGostSchedule& schedule) {
  EXPANDKEY(0b1000, 4, schedule, 8, key);
}

void Get32DKey(const TGostKey& key, TGostSchedule& schedule) {
  // This is the schedule of GetCKey32 read from end to start, which is what makes a 32-round cycle
  // undo an encrypting one.
  EXPANDKEY(0b1110, 4, schedule, 8, key);
}

void Get16CKey(const TGostKey& key, TGostSchedule& schedule) {
  // Fills entries 0 to 15 only; the rest of the schedule keeps its old contents.
  EXPANDKEY(0b00, 2, schedule, 8, key);
}

const TGostCTab kGostCTabParamZ = {
    12, 4,  6,  2,  10, 5,  11, 9,  14, 8,  13, 7,  0,  3,  15, 1,   //
    6,  8,  2,  3,  9,  10, 5,  12, 1,  14, 4,  7,  11, 13, 0,  15,  //
    11, 3,  5,  8,  2,  15, 10, 13, 14, 1,  7,  4,  12, 9,  6,  0,   //
    12, 8,  2,  1,  13, 4,  15, 6,  7,  0,  10, 5,  3,  14, 9,  11,  //
    7,  15, 5,  10, 8,  1,  6,  13, 0,  9,  3,  14, 11, 4,  2,  12,  //
    5,  13, 15, 6,  9,  2,  12, 10, 11, 7,  8,  1,  4,  3,  14, 0,   //
    8,  14, 2,  5,  6,  9,  1,  12, 15, 4,  11, 0,  13, 10, 3,  7,   //
    1,  7,  14, 13, 0,  5,  8,  3,  4,  15, 10, 6,  9,  12, 11, 2,   //
};

void EXPANDCRYPTOTAB(TGostExpandedTab& expanded, const TGostCTab& table) {
  for (int j = 0; j < 4; ++j) {
    const uint8_t* low = &table[2 * j * 16];
    const uint8_t* high = &table[(2 * j + 1) * 16];
    for (int h = 0; h < 16; ++h) {
      for (int l = 0; l < 16; ++l) {
        // The masks drop anything above 4 bits in a table entry. With kGostCTabParamZ, entry 1 (j
        // = 0, h = 0, l = 1) is row 1's first value 6 and row 0's second value 4, giving 6 * 16 +
        // 4 = 100.
        expanded[j * 256 + h * 16 + l] = static_cast<uint8_t>((high[h] & 15) << 4 | (low[l] & 15));
      }
    }
  }
}

void RandomCKey(TGostKey& key) { FillRandomOrRaise(key.data(), key.size()); }

void RandomCTab(TGostCTab& table) {
  for (int row = 0; row < 8; ++row) {
    uint8_t* r = &table[row * 16];
    for (int i = 0; i < 16; ++i) r[i] = static_cast<uint8_t>(i);
    // A Fisher-Yates shuffle: position i swaps with a random one from i to 15. Drawing from the
    // whole row each time would make some permutations likelier than others.
    for (int i = 0; i < 16; ++i) std::swap(r[i], r[i + RandomBelow(16 - i)]);
  }
}
