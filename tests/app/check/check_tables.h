// The demo tables that the check of registrations reads: registrations with
// their persons and documents, the export protocol and the answers, the
// checks and known error texts, with the users the lock tests ask for.
#pragma once

#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "platform/classes/fields.h"
#include "tests/descriptions/schema/kst_test_util.h"

inline void DescribeCheckTables(TSchemaDef* d) {
  using ksttest::demo::AddDemoTable;
  using ksttest::demo::kData;
  ksttest::AddPersonDemoTables(d);
  ksttest::AddRegistrationDemoTables(d);
  ksttest::AddAddressDemoTables(d);
  ksttest::AddExportDemoTables(d);
  ksttest::AddWorkspaceDemoTables(d);
  ksttest::AddProtocolDemoTables(d);
  ksttest::AddCheckDemoTables(d);
  AddDemoTable(d, "USERS", "Пользователи",
               {{"ЛичныйКод", "Личный код", indLargeInt, 20, kSfPrimaryKey | kSfCanInput},
                {"ИмяПольз.", "Имя пользователя", indASCII, 40, kData | kSfIsMean}});
}

// The key field of Table's first row, as the table numbered it.
inline int32_t FirstKey(TMeridDB_Connection* C, const char* Table, const char* KeyField) {
  Owned<TMeridDB_Table> t(C->OpenDataSet(Table, true));
  t->First();
  return t->FieldByName(KeyField)->AsInteger();
}
