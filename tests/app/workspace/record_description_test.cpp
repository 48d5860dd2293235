#include "app/workspace/record_description.h"

#include <gtest/gtest.h>

#include <string>

#include "core/bus/bus.h"
#include "dbui/datasets/mdb_table.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/table_rows.h"
#include "uiframework/datasets/object_descriptions.h"

using testsupport::Day;

namespace {

// PERSON refers to S_STATE by its key "КодГос-ва".
void DescribeTables(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  auto* person = field("КодЛица", indLongInt, 11);
  auto* surname = field("Фамилия", indASCII, 20);
  auto* state = field("КодГос-ва", indLongInt, 11);
  auto* born = field("ДатаРожден", indDate, 10);
  TSubSchema* states = dbtest::AddTable(d, "S_STATE", "S_STATE", kSubKindEngine);
  dbtest::Use(states, state, kSfMain | kSfUnique);
  TSubSchema* persons = dbtest::AddTable(d, "PERSON", "PERSON", kSubKindEngine);
  dbtest::Use(persons, person, kSfMain);
  dbtest::Use(persons, surname, kSfData);
  dbtest::Use(persons, state, kSfData);
  dbtest::Use(persons, born, kSfData);
}

// States are described by name; state 999 has no description.
void DescribeState(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_GetObjectDescription*>(Event.Data);
  if (data->TableName != "S_STATE" || data->KeyFieldName != "КодГос-ва") return;
  if (data->KeyValue.ToInteger() == 999) return;
  data->Description = "Государство " + std::to_string(data->KeyValue.ToInteger());
  data->Result = true;
  Event.Handled = true;
}

TEST(RecordDescription, OneLinePerFieldWithReferencesDescribed) {
  EngineConnection db(DescribeTables);
  const TComEventHandler handler = ProcToEventHandler(&DescribeState);
  SetupAppEventHandler(kEvGetObjectDescription, handler, true);
  testsupport::AddRow(db.Connection(), "PERSON",
                      {{"КодЛица", 1}, {"Фамилия", "Иванов"}, {"КодГос-ва", 156}});
  testsupport::AddRow(db.Connection(), "PERSON",
                      {{"КодЛица", 2}, {"КодГос-ва", 999}, {"ДатаРожден", Day(1980, 1, 2)}});
  Owned<TMeridDB_Table> t(db.Connection()->OpenDataSet("PERSON", true));
  t->First();
  EXPECT_EQ(DescribeRecordFields(db.Connection(), t.get()),
            "КодЛица: 1\r\nФамилия: Иванов\r\nКодГос-ва: 156, Государство 156\r\nДатаРожден: ");
  t->Next();
  EXPECT_EQ(DescribeRecordFields(db.Connection(), t.get()),
            "КодЛица: 2\r\nФамилия: \r\nКодГос-ва: 999\r\nДатаРожден: 02.01.1980");
  SetupAppEventHandler(kEvGetObjectDescription, handler, false);
}

}  // namespace
