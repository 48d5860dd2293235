// The user who enters a record is its responsible one by default: only the
// schema's field "Ответств." under its own name is preset, with the user's
// private code, and the user may change it.
#include "uiframework/input/responsible_preset.h"

#include <gtest/gtest.h>

#include "descriptions/db_const.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/db_table_dataset.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/input/record_control.h"

namespace {

// NOTES: ID (main), "Ответств." (large integer, input), WHO (large
// integer, input) and the same schema field under the alias "Проверил".
TSchemaDef* NoteSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  const auto field = dbtest::FieldAdder(d);
  TSubSchema* notes = dbtest::AddTable(d, "NOTES", "", kSubKindEngine);
  tpSchemaField* responsible = field("Ответств.", indLargeInt, 20);
  dbtest::Use(notes, field("ID", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(notes, responsible, kSfData | kSfCanInput);
  dbtest::Use(notes, field("WHO", indLargeInt, 20), kSfData | kSfCanInput);
  dbtest::Use(notes, responsible, kSfData | kSfCanInput, "Проверил");
  notes->PutModeOpen(7);
  return d;
}

TEST(ResponsiblePreset, TheEnteringUserIsResponsibleAndMayBeChanged) {
  dbtest::EngineDb db{&NoteSchema};
  TDBSelectConnection connection{db.db};
  InstallResponsiblePreset(true);
  UserPrivateCode = 4711;
  Owned<TDataSet> notes(OpenTable(&connection, "NOTES"));
  GetRecordController(notes.get());
  notes->Append();
  EXPECT_EQ(notes->FieldByName("Ответств.")->AsLargeInt(), 4711);
  EXPECT_TRUE(notes->FieldByName("WHO")->IsNull());
  EXPECT_TRUE(notes->FieldByName("Проверил")->IsNull()) << "another name, another meaning";
  notes->FieldByName("Ответств.")->SetAsLargeInt(12);
  EXPECT_EQ(notes->FieldByName("Ответств.")->AsLargeInt(), 12);
  notes->Cancel();
  UserPrivateCode = 0;
  InstallResponsiblePreset(false);
}

}  // namespace
