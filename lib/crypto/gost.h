// The block cipher GOST 28147-89: 64-bit blocks, a 256-bit key, eight 4-bit
// substitution rows; the modes of simple replacement, gamma with feedback and
// the imitation insert (MAC).
//
// Byte conventions (they fix every stored and exchanged ciphertext):
// - The key is 32 bytes, read as eight little-endian 32-bit words K1..K8.
// - A block (data and synchro alike) is 8 bytes, read as two little-endian
//   32-bit words: the first is N1 (the word added to the round key), the
//   second N2; after a cycle the first word again holds N1 and the second N2.
// - The substitution table is 128 bytes: 8 rows of 16 entries, one 4-bit value
//   per byte; row k replaces the k-th 4-bit group of the round function's
//   input, counted from the least significant group.
// - The expanded table is 1024 bytes: four 256-entry byte tables, table j
//   entry (h * 16 + l) = row(2j+1)[h] * 16 + row(2j)[l], so that a round
//   substitutes a whole byte at a time.
//
// Counts are in 8-byte blocks; data is processed in place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr size_t kGostBlockSize = 8;
constexpr size_t kGostKeySize = 32;
constexpr size_t kGostCTabSize = 128;
constexpr size_t kGostExpandedSize = 1024;

using TGostKey = std::array<uint8_t, kGostKeySize>;
using TGostCTab = std::array<uint8_t, kGostCTabSize>;
using TGostExpandedTab = std::array<uint8_t, kGostExpandedSize>;
using TGostSynchro = std::array<uint8_t, kGostBlockSize>;
// Round keys; a schedule for `rounds` rounds uses its first `rounds` entries.
using TGostSchedule = std::array<uint32_t, 32>;

// The 32-round cycles (encryption and decryption) leave out the exchange of
// the halves after their last round, as the standard prescribes; a 16-round
// cycle (the imitation insert) exchanges after every round.

// Simple replacement (code book) of `blocks` blocks at `data`.
void SIMPLE(size_t blocks, uint8_t* data, const TGostExpandedTab& expanded, int rounds,
            const TGostSchedule& schedule);

// Gamma with feedback, encryption / decryption: each block is xored with the
// encryption of the synchro, and the cipher block becomes the next synchro.
// `synchro` holds the last cipher block afterwards. Both use the encryption
// schedule.
void GAMMALE(size_t blocks, uint8_t* data, const TGostExpandedTab& expanded, TGostSynchro& synchro,
             int rounds, const TGostSchedule& schedule);
void GAMMALD(size_t blocks, uint8_t* data, const TGostExpandedTab& expanded, TGostSynchro& synchro,
             int rounds, const TGostSchedule& schedule);

// The imitation insert: value := cycle(value xor block) over all blocks, with
// the 16-round schedule of Get16CKey. The whole 64-bit value is left in
// `value`; callers take the part they need.
void IMITO(size_t blocks, const uint8_t* data, const TGostExpandedTab& expanded,
           TGostSynchro& value, int rounds, const TGostSchedule& schedule);

// Builds a schedule of `groups` groups of `groupSize` key words each (K1..K8
// in order), group i reversed (K8..K1) when bit i of `orderMask` is set.
void EXPANDKEY(unsigned orderMask, int groups, TGostSchedule& schedule, int groupSize,
               const TGostKey& key);
// 32-round encryption: K1..K8 three times, then K8..K1.
void GetCKey32(const TGostKey& key, TGostSchedule& schedule);
// 32-round decryption: K1..K8, then K8..K1 three times.
void Get32DKey(const TGostKey& key, TGostSchedule& schedule);
// 16 rounds for the imitation insert: K1..K8 twice.
void Get16CKey(const TGostKey& key, TGostSchedule& schedule);

// The substitution table of the published parameter set
// "id-tc26-gost-28147-param-Z", row 0 first.
extern const TGostCTab kGostCTabParamZ;

void EXPANDCRYPTOTAB(TGostExpandedTab& expanded, const TGostCTab& table);

// A random key from the operating system's cryptographic generator.
void RandomCKey(TGostKey& key);
// Each of the 8 rows becomes a uniformly random permutation of 0..15.
void RandomCTab(TGostCTab& table);
