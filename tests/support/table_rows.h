// Fixture rows written through a table dataset of a connection (so the
// triggers of the data-change chain run), and calendar days for their dates.
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "platform/classes/fields.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/variant.h"

namespace testsupport {

using TRowValues = std::initializer_list<std::pair<const char*, Variant>>;

// One appended and posted record with the given field values.
inline void AddRow(TMeridDB_Connection* Connection, const char* Table, TRowValues Values) {
  Owned<TMeridDB_Table> t(Connection->OpenDataSet(Table, true));
  t->Append();
  for (const auto& [name, value] : Values) t->FieldByName(name)->SetAsVariant(value);
  t->Post();
}

inline TDateTime Day(int y, int m, int d) {
  TDateTime date = 0;
  TryEncodeDate(y, m, d, date);
  return date;
}

// The day Days days before today by the program's clock, but not before
// the current year's first day: a row dated so stays in this year's
// numbering and periods on any day of a run.
inline TDateTime DaysAgoThisYear(int Days) {
  const TDateTime today = std::floor(Now());
  int year = 0, month = 0, day = 0;
  DecodeDate(today, year, month, day);
  return std::max(today - Days, Day(year, 1, 1));
}

}  // namespace testsupport
