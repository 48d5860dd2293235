// Transaction ids: what a journal head carries while a transaction holds the
// table, and what the transaction log lists.
//
// TRID, 6 bytes, compared byte for byte:
//   offset 0  2  transaction number: the smallest number that no other
//                transaction in the log uses (any station)
//   offset 2  4  deadline: local time in seconds since 2000-01-01 00:00 at
//                which the transaction counts as dead; 0: the id is empty
#pragma once

#include <cstdint>
#include <cstring>

inline constexpr size_t kTridSize = 6;

struct TRID {
  uint8_t bytes[kTridSize] = {};

  bool operator==(const TRID& o) const { return std::memcmp(bytes, o.bytes, kTridSize) == 0; }
};

TRID MakeTrid(uint16_t number, uint32_t deadline);
uint16_t TridNumber(const TRID& id);
uint32_t TridDeadline(const TRID& id);

// The id's deadline is 0.
bool amIsTrIDEmpty(const TRID& id);
// Seconds since 2000-01-01 00:00 of the current local date and time, plus
// `seconds`.
uint32_t amEstimateDeath(int32_t seconds);
// A non-empty id whose deadline has passed.
bool amIsNeedRoll(const TRID& id);
