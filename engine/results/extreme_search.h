// The record of a one-table set with the greatest value of a key not above
// a bound, or the least not below it: the journal's versions of the set's
// records are all looked at, the key's index only up to its first entry
// past the bound.
#pragma once

#include <cstdint>

class tReqResult;
struct tDetail;

// The record number of that record, 0 when none; `value` (the key's
// length) receives its value, zeros when there is none. `set` is a
// non-empty one-table set of the key's table, which is active and stays so.
// Throws EKSCException.
int32_t SearchExtreme(tReqResult& set, const tDetail& key, bool minimum, const void* bound,
                      void* value);
