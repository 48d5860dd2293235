// Selection by the technical moments of records: the moment a record was
// changed, received or entered, compared with one or two given moments.
// A record's moment is its latest over the chosen kinds; with subordinates
// the moments of the records of its subordinate entity tables (walked
// recursively) count as its own, so that an entity counts as changed when
// any of its parts changed.
#pragma once

#include <cstdint>

#include "descriptions/db_const.h"

class tTabSelect;

enum tisfType : uint8_t { tisfChange, tisfReceipt, tisfEntry };
// A set of tisfType: bit (1 << kind).
using tisfSet = uint8_t;
inline constexpr tisfSet tisfOf(tisfType kind) { return static_cast<tisfSet>(1u << kind); }

// Narrows the selection of `table` to the records whose moment x meets
// `condition` against p1 = (date1, time1) and, for the two-moment kinds,
// p2 = (date2, time2): slGreat x > p1, slLessEqual and slNotGreat x <= p1,
// slGreatEqual and slNotLess x >= p1, slLess x < p1, slEqual, slNotEqual,
// slBetween p1 < x < p2, slInRange p1 <= x <= p2, and their negations
// slNotBetween and slNotInRange. A kind whose date field the table lacks
// is left out, and a table without a kind's time field compares dates.
//
// Without subordinates, a table that has none of the kinds' date fields is
// emptied when the empty moment (0, 0) fails the condition and left as it
// was otherwise; the latter answers false. False also for no table, any
// other condition, or a selection that could not be made (nothing changed
// then; no message is given).
bool SelectByDateTime(tTabSelect* table, RequestType condition, tisfSet kinds, uint16_t date1,
                      int32_t time1, uint16_t date2, int32_t time2, bool withSubordinates);
