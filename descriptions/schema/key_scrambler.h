// The key scrambler of the schema description file: the database key and
// the tables' own keys are stored rotated byte by byte.
//
// This is no protection. Anyone with the file and the rotation table (or a
// few guesses, there being 8^8 tables at most) reads the keys back; it only
// keeps the keys from standing in the file as plain text. The rotation table
// is a setting so that an installation can keep its files readable by
// whatever table its earlier files were written with; every reader and
// writer of one installation must use the same table.
//
// A key of length n (at most 8): the byte at position k (1 .. n) is rotated
// within its 8 bits by Amount[n - k], so the last byte uses the first amount.
// Scrambling rotates to the right, unscrambling to the left.
#pragma once

#include <cstdint>
#include <string>

struct tKeyRotations {
  uint8_t Amount[8];  // each 0 .. 7
};

inline constexpr tKeyRotations kDefaultKeyRotations = {{3, 5, 1, 6, 2, 7, 4, 1}};

// The table in use (default kDefaultKeyRotations).
const tKeyRotations& KeyRotations();
// Replaces the table for the whole process; set once at start-up. Raises
// ESContractViolated for an amount above 7.
void SetKeyRotations(const tKeyRotations& rotations);

// In place; at most the first 8 bytes take part.
void CodeKey(std::string& key);
void DeCodeKey(std::string& key);
