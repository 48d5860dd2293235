// The CRC-32 accumulator that packages use to check data and that the
// compressed streams keep in their header.
//
// CRC-32 with the reflected polynomial 0xEDB88320, byte-wise through a table.
// None of these routines inverts the result at the end: stored check values
// are the register as it stands, the bitwise complement of the usual CRC-32
// (0x340BC6D9 for "123456789", whose usual CRC-32 is 0xCBF43926).
#pragma once

#include <cstdint>

// crc := 0xFFFFFFFF, the start value.
void crcAssign(uint32_t& crc);

// crc := crc updated with one byte.
void crcUpdate(uint8_t byte, uint32_t& crc);

// `seed` updated with `length` bytes at `buffer` (at most 65535 per call).
uint32_t crcOfArray(const void* buffer, uint16_t length, uint32_t seed);
