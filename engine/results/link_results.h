// Linking result sets: the rows of a result of several tables extended by
// one more table through a result of two tables (the link) that pairs
// records of a table already in the rows (A) with records of another (B).
// Rows of both are matched on A's record handle.
#pragma once

#include <cstdint>

#include "engine/base/status.h"
#include "engine/ks.h"

class tReqResult;

// The link modes (kLinkKeepRows, kLinkKeepLinks) are the interface's
// (engine/ks.h).

// "Группы таблиц не связаны"
inline constexpr tKsStatus kKsTablesNotLinked = -35;
// "Превышено число таблиц для компоновки"
inline constexpr tKsStatus kKsTooManyTables = -66;

// out := the rows of `first` (rows of at least two tables) each followed by
// B's handle of every link row (rows of exactly two tables) whose A handle
// is the row's, as rows of first's tables and B; with `drop` A's column
// goes. A link's tables are taken in either order (one marked exchanged
// the same as one that is not). When B is among first's tables already, a
// row matches a link only where both its A and its B handle are the link's,
// and B's column is not added again. A handle 0 (no record) matches
// nothing. -6 for a missing operand, the same object twice, operands that
// are not unordered rows of tables or of the wrong table counts; -35 when
// the link shares no table with first; -66 for more than 64 tables, -7 for
// a nil table, -63 for records of 65515 bytes or more together, -64 for
// more than 4095 fields. out is nullptr on failure.
tKsStatus ksTablesLink(tReqResult*& out, tReqResult* first, tReqResult* link, bool drop,
                       int16_t mode);
