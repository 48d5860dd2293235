// The packing of a permanent part after a load: plain, or against a
// prototype record, whichever the load's statistics show to be worth it,
// and the rewrite of the part in the chosen packing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/tables/index_builder.h"

class tTab;

struct tPacking {
  int32_t Format = 1;
  std::string Defaults;             // the prototype record (format 2)
  std::vector<uint8_t> Compressed;  // per detail 0..F (format 2)
};

// Chooses the packing of `t`'s permanent part from a statistics build
// (`items` ordered by best saving, `prototype` the builder's record). The
// fields are taken 8 at a time, greatest saving first, while a group saves
// more than 1.06 bytes a record (a group costs one bitmap byte a record).
// Packing against the prototype is chosen when that saves at least 6 % of
// the plain size, else the plain form. False when the part is packed so
// already.
bool ChoosePacking(const tTab& t, const std::vector<tIndexItem>& items,
                   const std::string& prototype, tPacking& out);

// Rewrites the permanent part of `t` (open alone, its files for writing)
// in `packing`: the new part is written beside the old one, synced and
// renamed over it, then the associator's record directory follows it; the
// table's files are opened again. The indexes stay: numbers and keys do
// not change.
tKsStatus RepackPermanentPart(tTab& t, const tPacking& packing);
