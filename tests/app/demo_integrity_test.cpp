// The integrity check over the demo database as the program makes it: every
// reference of the demo resolves, so each of the three checks finds nothing
// and no record of any table changes.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/integrity/integrity_items.h"
#include "app/integrity/integrity_log.h"
#include "app/integrity/integrity_progress.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "tests/app/demo_database_fixture.h"
#include "tests/app/integrity/integrity_protocol.h"
#include "tests/support/temp_dir.h"

namespace {

// Every field of every record of every engine table, one text a table.
std::map<std::string, std::string> Contents(TMeridDB_Connection* C) {
  std::map<std::string, std::string> tables;
  TSchemaDef* schema = C->DBMS()->Schema();
  for (int i = 0; i < schema->get_SubSchemaCount(); ++i) {
    TSubSchema* table = schema->get_SubSchema(i);
    if (table->GetSubSchemaKind() != kSubKindEngine) continue;
    Owned<TMeridDB_Table> rows(C->OpenDataSet(table->GetSubSchemaName(), true));
    std::string& text = tables[table->GetSubSchemaName()];
    for (rows->First(); !rows->Eof(); rows->Next()) {
      for (int f = 0; f < rows->FieldCount(); ++f)
        text += rows->Fields()->Fields(f)->AsString() + "|";
      text += "\n";
    }
  }
  return tables;
}

using integritytest::Protocol;

using DemoIntegrity = DemoDatabaseTest;

TEST_F(DemoIntegrity, TheThreeChecksFindNothingAndChangeNothing) {
  const auto before = Contents(connection_.get());
  ASSERT_FALSE(before.at("GR_DOC").empty());
  SetCheckStopRequest(kCheckGoOn);
  tASubd* database = connection_->DBMS();

  TIntegrityCheck_CorrectDef definitions;
  EXPECT_EQ(Protocol(definitions, database),
            "Корректность описателей БД\r\n  * Проблем не обнаружено\r\n");
  TIntegrityCheck_CheckReferences references;
  EXPECT_EQ(Protocol(references, database),
            "Ссылочная целостность\r\n  * Проблем не обнаружено\r\n");
  EXPECT_EQ(references.State(), kCheckPassed);
  TIntegrityCheck_CheckNullKeys keys;
  EXPECT_EQ(Protocol(keys, database), "Корректность главных ключей\r\n");
  EXPECT_EQ(keys.State(), kCheckPassed);

  const auto after = Contents(connection_.get());
  for (const auto& [table, rows] : before) EXPECT_EQ(after.at(table), rows) << table;
}

}  // namespace
