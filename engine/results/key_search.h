// Key search: the records of a table, or of a one-table result, whose value
// of one element satisfies a search condition (search_data.h), as a new
// one-table result. An element with an index is searched through it (the
// index covers the permanent part; the journal's versions are checked one
// by one); other elements are scanned; element 0 is the record number.
#pragma once

#include <cstdint>

#include "engine/base/status.h"
#include "engine/tables/table.h"

class tReqResult;

// The engine event sent at the start of each key search, with a
// tInfo_KeySearch.
inline constexpr char kEvKeySearch[] = "CIJR3M1W1";
struct tInfo_KeySearch {
  tTabHandle Table;
  tReqResult* Source;
  int32_t Element;
  int32_t Kind;
};

// out := the records of `table` whose element `element` satisfies the
// condition `kind` with `value1` and `value2`: among the records of
// `source` when it is given and `wholeTable` is false, else among all live
// records (the source, when given, then lends only its snapshot). For
// element 0 the values are record numbers (their low 24 bits). Statuses: -7
// for a nil table, -43 for a table without read rights, -49, -50, -20, -38
// for a bad condition (a pattern on the record number: -38), -6 for a
// source that is no record set, -37 for a source of another table; out is
// nullptr on failure.
tKsStatus ksSearch(tReqResult* source, tReqResult*& out, tTabHandle table, int16_t element,
                   int16_t kind, const void* value1, const void* value2, bool wholeTable);
