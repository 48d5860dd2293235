// The key by which a browser's record list collects records: the table's
// primary key field, else its first field with a unique index, else the
// record's own identifier "ROWID" (also for a dataset without a table
// description).
#pragma once

#include <string>

class ITableSpec;

inline constexpr char kRowIdKeyName[] = "ROWID";

// Table may be nil.
std::string RecordListKeyName(ITableSpec* Table);
