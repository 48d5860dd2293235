// The key by which a browser's record list collects records: the table's
// primary key field, else its first field with a unique index, else the
// record's own identifier "ROWID" (also for a dataset without a table
// description).
#pragma once

#include <string>

class ITableSpec;

// The record's own identifier as a key: it has no field description, so
// the record list and the row marks of a record choice compare it as text.
inline constexpr char kRowIdKeyName[] = "ROWID";

// Table may be nil.
std::string RecordListKeyName(ITableSpec* Table);
