// Doubling of records over engine tables: what a copy takes over, how long
// its handler stays, and the copy of a one-to-one detail with its master.
#include "uiframework/input/record_doubling.h"

#include <gtest/gtest.h>

#include <string>

#include "core/bus/bus.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/db_table_dataset.h"
#include "uiframework/datasets/joint_change.h"
#include "uiframework/datasets/master_detail.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/input/record_control.h"
#include "uiframework/shell/row_command_access.h"

namespace {

// ROOMS: ID (long, main, unique), NAME (text 20), FLOOR (long), NOTE (text
// 10), КтоВвел (text 10), ARRIVAL (date the user must type).
// LINENS: LID (long, main, unique), ROOM (on ROOMS.ID), PIECES (long).
TSchemaDef* RoomSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  const auto field = dbtest::FieldAdder(d);
  tpSchemaField* id = field("ID", indLongInt, 11);
  tpSchemaField* name = field("NAME", indASCII, 20);
  tpSchemaField* floor = field("FLOOR", indLongInt, 11);
  tpSchemaField* note = field("NOTE", indASCII, 10);
  tpSchemaField* who = field("КтоВвел", indASCII, 10);
  tpSchemaField* arrival = field("ARRIVAL", indDate, 10);
  tpSchemaField* lid = field("LID", indLongInt, 11);
  tpSchemaField* pieces = field("PIECES", indLongInt, 11);
  TSubSchema* rooms = dbtest::AddTable(d, "ROOMS", "", kSubKindEngine);
  dbtest::Use(rooms, id, kSfMain | kSfUnique);
  // NAME, NOTE and КтоВвел get the same type and flags, so when a copy keeps NOTE but drops
  // КтоВвел, the flags can't be the cause: the field's name decides.
  for (tpSchemaField* f : {name, floor, note, who}) dbtest::Use(rooms, f, kSfData | kSfCanInput);
  // Apart from its date type, kSfNotNull is all that sets ARRIVAL apart from the fields above.
  dbtest::Use(rooms, arrival, kSfData | kSfCanInput | kSfNotNull);
  TSubSchema* linens = dbtest::AddTable(d, "LINENS", "", kSubKindEngine);
  dbtest::Use(linens, lid, kSfMain | kSfUnique);
  // The schema field ID serves a second time here under the alias ROOM, so both ends of the
  // relation share one definition.
  dbtest::Use(linens, id, kSfKey, "ROOM");
  dbtest::Use(linens, pieces, kSfData);
  rooms->PutModeOpen(7);
  linens->PutModeOpen(7);
  return d;
}

// The test table dataset shows texts padded to their stored width.
std::string Text(const Variant& value) {
  std::string text = VarToStr(value);
  // "Suite" padded to 20 has its last non-blank at 4, so erasing starts at 5. For all blanks the
  // search gives npos, npos + 1 wraps to 0, and the text becomes empty.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}
std::string Text(TDataSet* ds, const char* field) { return Text(ds->FieldByName(field)->Value()); }

class RecordDoubling : public ::testing::Test {
 protected:
  void SetUp() override {
    dbtest::EngineDb::Add(db.Table("ROOMS"), {{"ID", 1}, {"FLOOR", 2}},
                          {{"NAME", "Suite"}, {"NOTE", "sea"}, {"КтоВвел", "anna"}},
                          {{"ARRIVAL", 45000}});
    dbtest::EngineDb::Add(db.Table("LINENS"), {{"LID", 10}, {"ROOM", 1}, {"PIECES", 4}});
    // PIECES differs between the two rows (4 and 6), so the number in a copy tells which row it
    // came from.
    dbtest::EngineDb::Add(db.Table("LINENS"), {{"LID", 11}, {"ROOM", 2}, {"PIECES", 6}});
    rooms.reset(OpenTable(&connection, "ROOMS"));
  }

  // Members are destroyed in reverse order: the dataset goes before the connection it was opened
  // on, and the connection before its database. Keep this order.
  dbtest::EngineDb db{&RoomSchema};
  TDBSelectConnection connection{db.db};
  Owned<TDataSet> rooms;
};

TEST_F(RecordDoubling, ACopyTakesOverOrdinaryFieldsOnly) {
  TDataSetRecordController* controller = GetRecordController(rooms.get());
  // Both presets differ from the stored row (5 against 2, "x" against "sea"), so each result shows
  // whether the preset or the copied value won.
  controller->AddPreset({"FLOOR", Variant(5), fpkFixed});
  controller->AddPreset({"NOTE", Variant("x"), fpkNonFixed});
  // Source and target are the same dataset, so the values must come from the record that was
  // current before the insert began.
  PrepareDoubleRecord(rooms.get(), rooms.get());

  ASSERT_EQ(rooms->State(), dsInsert);
  EXPECT_TRUE(controller->Doubling());
  EXPECT_EQ(Text(rooms.get(), "NAME"), "Suite");
  EXPECT_EQ(Text(rooms.get(), "NOTE"), "sea");  // only a non-fixed preset
  EXPECT_EQ(rooms->FieldByName("FLOOR")->AsInteger(), 5);    // fixed by its preset
  // The source row holds 1, "anna" and 45000 in these fields, so a null here means the value was
  // left out, not that there was none to copy.
  for (const char* own : {"ID", "КтоВвел", "ARRIVAL"})
    EXPECT_TRUE(rooms->FieldByName(own)->IsNull()) << own;
  TRecordDoublingHandler* handler = nullptr;
  // ASSERT, because the next check dereferences the handler.
  ASSERT_TRUE(TryGetDoublingHandler(rooms.get(), handler));
  EXPECT_EQ(Text(handler->GetFieldValue("name")), "Suite");

  // The handler and the doubling end with the new record.
  rooms->Cancel();
  EXPECT_FALSE(TryGetDoublingHandler(rooms.get(), handler));
  EXPECT_FALSE(controller->Doubling());
  PrepareDoubleRecord(rooms.get(), rooms.get());
  // The copy leaves the unique ID null, and 1 belongs to the source row, so the new record needs a
  // number of its own before Post.
  rooms->FieldByName("ID")->SetAsInteger(2);
  rooms->Post();
  EXPECT_FALSE(TryGetDoublingHandler(rooms.get(), handler));
}

TEST_F(RecordDoubling, HandlersExcludeFieldsByNameInAnyCase) {
  const TComEventHandler excludeName = ProcToEventHandler([](void*, TComEvent& event) {
    // The cast relies on this handler being installed for kEvRecordDoubling alone.
    static_cast<TEvent_RecordDoubling*>(event.Data)->Handler->ExcludeFields({"name"});
  });
  InstallAppEventHandler(kEvRecordDoubling, excludeName);
  PrepareDoubleRecord(rooms.get(), rooms.get());
  // The handler is installed application-wide; left in place, it would also drop NAME from copies
  // made in later tests.
  RemoveAppEventHandler(kEvRecordDoubling, excludeName);
  EXPECT_TRUE(rooms->FieldByName("NAME")->IsNull());
  EXPECT_EQ(Text(rooms.get(), "NOTE"), "sea");
}

TEST_F(RecordDoubling, AOneToOneDetailCopiesTheOldMastersRecord) {
  Owned<TDataSet> linens(CreateTable(&connection, "LINENS"));
  // The request limits the detail to room 1, which leaves LID 10 with its 4 pieces.
  AddReqStr(linens.get(), GetSelectStr("ROOM", slEqual, 1));
  linens->Open();
  Owned<TDataSource> source = MakeOwned<TDataSource>();
  source->SetDataSet(rooms.get());
  new TMasterDetailLink(linens.get(), dlmByRecord, source.get(), nullptr);
  (new TMasterDetailDataChangeHandler(linens.get(), false))->SetChangeMode(kTableDataSourceChangeMode);

  PrepareDoubleRecord(rooms.get(), rooms.get());
  // Just the master was passed for doubling; the detail enters insert through its link.
  ASSERT_EQ(linens->State(), dsInsert);
  EXPECT_EQ(linens->FieldByName("PIECES")->AsInteger(), 4);
  EXPECT_TRUE(linens->FieldByName("LID")->IsNull());
  linens->Cancel();
  rooms->Cancel();

  // A detail the user may not read starts empty; the master is still copied.
  const TComEventHandler deny = ProcToEventHandler([](void*, TComEvent& event) {
    auto* data = static_cast<TEvent_RecordDoubling*>(event.Data);
    // LID exists in LINENS but not in ROOMS, so the exception hits the detail's doubling and
    // spares the master's.
    if (data->Target->FindField("LID") != nullptr) throw EAccessDenied("Нет доступа");
  });
  InstallAppEventHandler(kEvRecordDoubling, deny);
  PrepareDoubleRecord(rooms.get(), rooms.get());
  RemoveAppEventHandler(kEvRecordDoubling, deny);
  EXPECT_EQ(rooms->State(), dsInsert);
  EXPECT_EQ(Text(rooms.get(), "NAME"), "Suite");
  // The detail never stays in insert after the refusal, and the exception doesn't reach the
  // caller, or the handler's removal above would have been skipped.
  EXPECT_EQ(linens->State(), dsBrowse);
}

}  // namespace
