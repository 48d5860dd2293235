// The card of a new record outside any list: the opened table carries the
// legal representatives' attribute, the command's dataset the one-record
// attribute, the card is announced; a failure on the way frees the card and
// the dataset before it passes on. An empty table is the usual case: its
// missing current record is no record to follow.
#include "app/workspace/new_record_form.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dbui/datasets/mdb_table.h"
#include "platform/widgets/forms.h"
#include "tests/app/registration_tables.h"
#include "tests/support/engine_connection.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/input/record_control.h"

namespace {

struct Seen {
  bool tableMarked = false;
  TObject* announced = nullptr;
  int cardsFreed = 0, dataSetsFreed = 0;
};
Seen gSeen;

void MakeCard(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_RowCommandForm*>(Event.Data);
  gSeen.tableMarked = !data->DataSet->get_Attr(kNewRecordTableAttr).IsNull();
  data->Form = new TForm(nullptr);
  InstallEventHandler(data->Form, kEvBeforeFree,
                      ProcToEventHandler([](void*, TComEvent&) { ++gSeen.cardsFreed; }));
  InstallEventHandler(data->NewDataSet, kEvBeforeFree,
                      ProcToEventHandler([](void*, TComEvent&) { ++gSeen.dataSetsFreed; }));
  Event.Handled = true;
}
void Announced(void*, TComEvent& Event) { gSeen.announced = *static_cast<TObject**>(Event.Data); }
void FailingListener(void*, TComEvent&) { throw EError("Карточка не принята"); }

class NewRecordForm : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
  void SetUp() override {
    gSeen = {};
    InstallAppEventHandler(kEvCreateRowCommandForm, ProcToEventHandler(&MakeCard));
    InstallAppEventHandler(kEvNewRecordFormCreated, ProcToEventHandler(&Announced));
  }
  void TearDown() override {
    RemoveAppEventHandler(kEvNewRecordFormCreated, ProcToEventHandler(&Announced));
    RemoveAppEventHandler(kEvCreateRowCommandForm, ProcToEventHandler(&MakeCard));
  }
  EngineConnection db_{[](TSchemaDef* d) { AddRegistrationTables(d); }};
};

TEST_F(NewRecordForm, TheCardOfANewRecordIsMadeMarkedAndAnnounced) {
  TForm* card = nullptr;
  TDataSet* record = nullptr;
  CreateNewRecordForm(db_.Connection(), "REGISTRY", card, record);
  ASSERT_NE(card, nullptr);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(gSeen.tableMarked);
  EXPECT_FALSE(record->get_Attr(kSingleRecordCardAttr).IsNull());
  EXPECT_EQ(gSeen.announced, card);
  EXPECT_EQ(record->State(), dsInsert);
  FreeObject(card);
  FreeObject(record);
}

// The failure comes from a listener of the announcement, after the card is
// made and before its presets are checked: the same road out.
TEST_F(NewRecordForm, AFailureAfterTheCardIsMadeFreesCardAndDataSet) {
  InstallAppEventHandler(kEvNewRecordFormCreated, ProcToEventHandler(&FailingListener));
  TForm* card = nullptr;
  TDataSet* record = nullptr;
  EXPECT_THROW(CreateNewRecordForm(db_.Connection(), "REGISTRY", card, record), EError);
  RemoveAppEventHandler(kEvNewRecordFormCreated, ProcToEventHandler(&FailingListener));
  EXPECT_EQ(card, nullptr);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(gSeen.cardsFreed, 1);
  EXPECT_EQ(gSeen.dataSetsFreed, 1);
}

}  // namespace
