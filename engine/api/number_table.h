// The number table (.KSN, file kind 8): written when a rebuild renumbers a
// table's records densely, it maps every old record number to the new one,
// so that files holding record numbers can follow; a replace reads it to
// carry over changes made to the live table after the rebuild.
//
// Layout, little-endian:
//   offset  0  10  common header, kind 8
//   offset 10   4  records in the permanent part before the rebuild
//   offset 14   4  length of the journal's .KDN covered by the rebuild
//   offset 18   4  T: record numbers issued at that point
//   offset 22   4  journal entries of added records at that point
//   offset 26   4  journal entries of changed records at that point
//   offset 30   4  journal entries of deleted records at that point
//   offset 34   4  records in the rebuilt permanent part
//   offset 38   4  the journal's stamp (head offset 10) at that point
//   offset 42   6  zero
//   offset 48  4T  for old numbers 1..T: the new number, 0 when dropped
// Only the header is written when the rebuild kept every number (no
// deletion, or nothing left, or no survivors given).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/status.h"
#include "engine/tables/journal.h"

inline constexpr int16_t kKindNumberTable = 8;
inline constexpr const char* kNumberTableExt = ".KSN";
inline constexpr size_t kNumberTableHeadSize = 48;

struct tNumberTableHead {
  int32_t Permanent = 0;
  int32_t JournalLength = 0;
  int32_t Total = 0;
  int32_t Added = 0;
  int32_t Changed = 0;
  int32_t Deleted = 0;
  int32_t NewCount = 0;
  uint32_t Stamp = 0;
};

void EncodeNumberTableHead(const tNumberTableHead& head, char out[kNumberTableHeadSize]);
// The common header's status (-39, -52, -53, -111), else 0.
tKsStatus DecodeNumberTableHead(const char in[kNumberTableHeadSize], tNumberTableHead& head);

// The header of a rebuild of a table of `permanent` records whose journal
// was `state`, leaving `newCount` records (negative: permanent + added -
// deleted).
tNumberTableHead NumberTableHeadOf(int32_t permanent, const tDiffState& state, int32_t newCount);

// Writes the number table `fileName` (replacing an older one): the header
// and, when `survivors` is given (bit n of byte n / 8 set for an old number
// n that survived), the new count is above 0 and the journal deleted some
// record, the map that numbers the survivors 1, 2, ... in order. The file
// is synced; on a failure it is deleted. 0 or a status.
tKsStatus WriteNumberTable(const std::string& fileName, const tNumberTableHead& head,
                           const std::vector<uint8_t>* survivors);

// The number table file of the table named `base` (folder and name).
inline std::string NumberTableName(const std::string& base) { return base + kNumberTableExt; }
