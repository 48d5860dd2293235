// Fixture rows written through a table dataset of a connection (so the
// triggers of the data-change chain run), and calendar days for their dates.
#pragma once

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

}  // namespace testsupport
