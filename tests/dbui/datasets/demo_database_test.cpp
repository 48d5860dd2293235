// The demo database as the program browses it: made from the description in
// resources/, every table opens in an engine table dataset, takes a record
// and gives its fields back (after the station the database was opened on,
// in the stations' table). GUESTS' surname is required, so its post also
// shows that a value set in the new record counts as present.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "dbui/datasets/mdb_table.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "tests/support/demo_root.h"
#include "tests/support/engine_connection.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/app_triggers.h"

namespace {

// The text written into a field of each kind; empty for the codes and
// identifiers, which the tables fill or check themselves.
std::string ValueFor(const TField* field) {
  switch (field->DataType()) {
    case ftString:
      return "Запись " + field->FieldName();
    case ftSmallint:
    case ftInteger:
      return "7";
    case ftFloat:
      return "1234.5";
    case ftDate:
      return "05.03.2026";
    default:
      return "";
  }
}

TEST(DemoDatabase, EveryTableOpensInAnEngineDatasetAndReadsItsFirstRecord) {
  TempDir root;
  PlaceDemo(root.path());
  EngineConnection db(
      root.path(), [](TSchemaDef*) {}, "ST1");
  TSchemaDef* schema = db.Connection()->DBMS()->Schema();
  ASSERT_EQ(schema->get_SubSchemaCount(), 98);

  for (int i = 0; i < schema->get_SubSchemaCount(); ++i) {
    const std::string name = schema->get_SubSchema(i)->GetSubSchemaName();
    SCOPED_TRACE(name);
    std::map<std::string, std::string> written;  // field: its text as the dataset shows it
    int before = 0;
    {
      Owned<TMeridDB_Table> table(db.Connection()->OpenDataSet(name, true));
      ASSERT_TRUE(table->Active());
      // Empty but for the station the database was opened on.
      before = table->RecordCount();
      EXPECT_EQ(before, name == "STATIONS" ? 1 : 0);
      table->Append();
      for (int f = 0; f < table->FieldCount(); ++f) {
        TField* field = table->Fields()->Fields(f);
        // The entry's date, time and user and the change's date and time
        // are stamped by the data layer.
        const std::string& fieldName = field->FieldName();
        if (!field->CanModify() || ValueFor(field).empty() || fieldName == kFldEntryDate ||
            fieldName == kFldEntryTime || fieldName == kFldEnteredBy ||
            fieldName == kFldChangeDate || fieldName == kFldChangeTime)
          continue;
        field->SetAsString(ValueFor(field));
        written[field->FieldName()] = field->AsString();
      }
      table->Post();
    }
    EXPECT_FALSE(written.empty());
    Owned<TMeridDB_Table> table(db.Connection()->OpenDataSet(name, true));
    ASSERT_EQ(table->RecordCount(), before + 1);
    table->Last();
    for (int f = 0; f < table->FieldCount(); ++f) {
      TField* field = table->Fields()->Fields(f);
      auto text = written.find(field->FieldName());
      if (text != written.end()) {
        EXPECT_EQ(field->AsString(), text->second) << text->first;
      }
    }
  }
}

}  // namespace
