// The host side's card with the program's handlers: its document required,
// both documents drawn choosable once the card is idle, a document chosen
// on an exported host side saved at once, and the insurance number of an
// exported host side refused. The card is drawn for a look.
#include "app/cards/hostside_documents.h"

#include <gtest/gtest.h>

#include "app/cards/kalo_snils_validator.h"
#include "app/records/record_locks.h"
#include "core/bus/bus.h"
#include "guestdomain/forms/snils_card.h"
#include "platform/widgets/graphics.h"
#include "platform/widgets/stdctrls.h"
#include "tests/app/cards/new_record_validation.h"
#include "tests/app/cards/person_cards_fixture.h"
#include "tests/support/picture_ink.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/controls/mdb_edit.h"
#include "uiframework/forms/input/meaning_edit.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/input/record_control.h"

namespace {

class HostSideCard : public PersonCardsTest {
 protected:
  void SetUp() override {
    PersonCardsTest::SetUp();
    for (int key = 1; key <= 8; ++key) AddRow("DOCUMENT", {{"КодДокум", key}});
    // Host side 1 was exported with a registration, host side 2 was not.
    AddRow("HOSTSIDE", {{"КодПрСтор", 1}, {"КодДокум", 1}, {"Фамилия", "Петров"}});
    AddRow("HOSTSIDE", {{"КодПрСтор", 2}, {"КодДокум", 2}, {"Фамилия", "Сидоров"}});
    AddRow("REGISTRY", {{"КодРегистр", 1}, {"КодПрСтор", 1}, {"КодРегТер", "T-1"}});
    AddRow("REGISTRY", {{"КодРегистр", 2}, {"КодПрСтор", 2}});
  }
  TDBObjectChoice* Choice(const char* Field) {
    return As<TDBObjectChoice>(Frame(Field)->GetControl());
  }
  // The card of host side RecNo whose ellipsis of "КодДокум", after the
  // program's handler, picks document Chosen as the choice list would.
  void OpenChoosing(int RecNo, int Chosen) {
    card = OpenCard("HOSTSIDE", kHostSideLayout, ROW_MODIFY, RecNo);
    chosen_ = Chosen;
    InstallEventHandler(Choice("КодДокум"), kEvDBObjectChoiceEllipsis,
                        ProcToEventHandler(this, &Pick));
    ASSERT_TRUE(AttachCardBySlot("CardHandlers_HOSTSIDE", card, ROW_MODIFY));
  }
  static void Pick(void* Self, TComEvent& Event) {
    auto* test = static_cast<HostSideCard*>(Self);
    TDataSet* data = test->card.record.get();
    test->editableWhenChosen_ = data->State() == dsEdit;
    if (data->State() != dsEdit) data->Edit();
    data->FieldByName("КодДокум")->SetAsInteger(test->chosen_);
    Event.Handled = true;
  }

  int chosen_ = 0;
  bool editableWhenChosen_ = false;
};

TEST_F(HostSideCard, AnExportedHostSideTakesItsDocumentThroughTheEllipsisAndSavesIt) {
  EXPECT_TRUE(IsHostSideExportLocked(Connection(), 1));
  OpenChoosing(1, 7);
  TDataSetRecordController* controller = GetRecordController(card.record.get());
  controller->SetRecordReadOnly(true);  // as the export lock leaves it
  EXPECT_TRUE(IsContextExists(Application(), kHostSideCardContext));
  Choice("КодДокум")->Ellipsis()->Click();
  EXPECT_TRUE(editableWhenChosen_);
  EXPECT_EQ(Stored("HOSTSIDE", 1, "КодДокум").ToInt64(), 7);
  EXPECT_EQ(card->State(), dsBrowse);
  EXPECT_TRUE(controller->RecordReadOnly());
  EXPECT_TRUE(card->get_Attr(kExportLockLiftedAttr).IsNull());
  EXPECT_EQ(SectionCaption("Section_HOSTSIDE_REGISTRY_DOCUMENT"),
            "Документы, удостоверяющие личность принимающей стороны");
  EXPECT_EQ(SectionCaption("Section_HOSTSIDE_REGISTRY_DOCUMENTCONF"),
            "Документы, подтверждающие полномочия принимающей стороны");
  card = {};
  EXPECT_FALSE(IsContextExists(Application(), kHostSideCardContext));
}

TEST_F(HostSideCard, AHostSideNotExportedChoosesItsOwnWay) {
  OpenChoosing(2, 8);
  Choice("КодДокум")->Ellipsis()->Click();
  EXPECT_FALSE(editableWhenChosen_) << "the program's handler put nothing into edit";
  EXPECT_EQ(F("КодДокум")->AsInteger(), 8);
  EXPECT_EQ(Stored("HOSTSIDE", 2, "КодДокум").ToInt64(), 2) << "not saved by the handler";
}

TEST_F(HostSideCard, TheDocumentIsRequiredAndBothAreDrawnChoosableAtIdle) {
  Open("HOSTSIDE", kHostSideLayout, "CardHandlers_HOSTSIDE", ROW_INSERT);
  EXPECT_TRUE(IsFieldRequired(F("КодДокум")));
  F("Фамилия")->SetAsString("Иванов");
  EXPECT_EQ(SaveMessage(), "Поле 'Документ' обязательно для заполнения");
  EXPECT_EQ(Count("HOSTSIDE"), 2);
  TDBEditFrame* document = Frame("КодДокум");
  document->Label()->Font()->SetColor(clRed);
  GetRecordController(card.record.get())->SendPrepareRecord();
  for (int i = 0; i < 20; ++i) GetIdleManager(card.form.get())->Perform();
  EXPECT_EQ(document->Label()->Font()->Color(), clBlue);
  for (const char* field : {"КодДокум", "ДокПодтПол"}) {
    TDBObjectChoice* choice = Choice(field);
    TWinControl* edit = choice->MeaningEdit() != nullptr
                            ? static_cast<TWinControl*>(choice->MeaningEdit())
                            : static_cast<TWinControl*>(choice->ValueEdit());
    ASSERT_NE(edit, nullptr) << field;
    EXPECT_EQ(edit->Color(), clWindow) << field;
    EXPECT_TRUE(edit->TabStop()) << field;
  }
  F("КодДокум")->SetAsInteger(3);
  EXPECT_EQ(SaveMessage(), "");
  QImage image = Draw(card.form.get(), "hostside_card.png");
  EXPECT_TRUE(Inked(image, QRect(0, 0, image.width(), image.height() / 2)));
}

TEST_F(HostSideCard, NoInsuranceNumberIsAddedToAnExportedHostSide) {
  card = OpenCard("SNILS", kSNILSFrame, ROW_INSERT);
  TEvent_RecordController controller;
  controller.Controller = GetRecordController(card.record.get());
  TComEvent event;
  event.Data = &controller;
  ASSERT_TRUE(CallEventSlot("TKaloSNILSValidator", event));
  F("СНИЛС")->SetAsString("112-233-445 95");
  F("КодПрСтор")->SetAsInteger(1);
  EXPECT_EQ(SaveMessage(), _SSNILSOfExportedHostSide);
  EXPECT_EQ(Count("SNILS"), 0);
  // The guest domain's check of the number still runs.
  F("КодПрСтор")->SetAsInteger(2);
  F("СНИЛС")->SetAsString("112-233-445 96");
  EXPECT_EQ(SaveMessage(), "Некорректное значение СНИЛС!");
  F("СНИЛС")->SetAsString("112-233-445 95");
  EXPECT_EQ(SaveMessage(), "");
  EXPECT_EQ(Count("SNILS"), 1);
}

}  // namespace
