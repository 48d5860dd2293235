// The difference arrays of a journal prefix: what a reader of the table at
// one moment needs besides the permanent part. Deleted holds the record
// numbers deleted (3-byte items, ascending, each once); Changes holds, for
// every other record added or changed, the position of its latest image in
// the .KDR (6-byte DIFFER items, ascending by number, one per number).
//
// Arrays are built incrementally: from the entries of the .KDN that follow a
// base (the arrays of a shorter prefix of the same journal), merged with the
// base's arrays, so a reader that looks often reads each entry once.
#pragma once

#include <cstdint>

#include "engine/base/status.h"
#include "engine/spill/vile.h"

class tDBFile;

// "Запись(и) удалены"
inline constexpr tKsStatus kKsRecordsDeleted = -45;
// Added to a .KDR image position found for a record (bit 24), so that it
// never reads as a record number.
inline constexpr int32_t kDiffImageBit = 16777216;

struct tDiffArrays {
  VILE Deleted{};
  VILE Changes{};
  // Deletes both sets.
  void Free();
  bool Empty() const { return Deleted.Size == 0 && Changes.Size == 0; }
};

// The entries of one journal prefix beyond its base.
struct tJournalSpan {
  int32_t FirstEntry = 0;  // the base's entry count
  int32_t EndEntry = 0;    // the prefix's entry count (A + X + M)
  int32_t Total = 0;       // T of the prefix: the largest record number
  int32_t Images = 0;      // A + M of the prefix: the largest image position
  int32_t NewImages = 0;   // A' + M': images beyond the base
  int32_t NewDeleted = 0;  // X': deletions beyond the base
};

// out := the arrays of the prefix: the entries of `span` read from `kdn`,
// merged with `base` (nullptr: the permanent part alone; not changed).
// Record `lookup` (0: none) is looked up on the way: pos := lookup when it
// is neither changed nor deleted, its latest image position + kDiffImageBit
// when changed; -45 when deleted (the arrays are built all the same).
// -80 for an entry that contradicts the span (a record number outside
// 1..Total, a position above Images, more images or deletions than the span
// counts), -2 without buffer memory, spill-file and file statuses; on any
// failure but -45 `out` is left empty.
tKsStatus BuildDiffArrays(tDBFile* kdn, const tJournalSpan& span, tDiffArrays* base, int32_t lookup,
                          int32_t& pos, tDiffArrays& out);
// out := `older` with `newer` over it, as if built from both spans in one:
// the numbers deleted in either, and for every other number the newer
// image. Both are only read; on failure `out` is left empty and the status
// of the spill sets returned.
tKsStatus MergeDiffArrays(tDiffArrays& older, tDiffArrays& newer, tDiffArrays& out);
// Looks record `r` up in built arrays: -45 when deleted; pos := its image
// position + kDiffImageBit when changed, else r.
tKsStatus LookUpDiff(tDiffArrays& arrays, int32_t r, int32_t& pos);
