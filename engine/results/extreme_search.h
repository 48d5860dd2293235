// The record of a one-table set with the greatest value of a key not above
// a bound, or the least not below it. For a key of the table itself the
// journal's values kept with each run of the set's snapshot are walked from
// the bound only while they can beat the best so far, and the key's index
// up to its first entry of a record the journal does not hold; so a search
// after every write of a long transaction stays short. Other keys, and sets
// of few of the snapshot's records, are read through the filtered-record
// stream (every journal version of the set's records looked at).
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
