// Rows put into an engine table by tests: one appended and posted record
// with the given field values.
#pragma once

#include <initializer_list>
#include <utility>

#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "platform/classes/fields.h"

namespace testsupport {

inline void AddRow(TMeridDB_Connection* Connection, const char* Table,
                   std::initializer_list<std::pair<const char*, Variant>> Values) {
  Owned<TMeridDB_Table> t(Connection->OpenDataSet(Table, true));
  t->Append();
  for (const auto& [name, value] : Values) t->FieldByName(name)->SetAsVariant(value);
  t->Post();
}

}  // namespace testsupport
