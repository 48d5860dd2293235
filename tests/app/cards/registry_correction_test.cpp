// The correction of a registration the state system has received, on the
// registration card: when it may start, what it lets change, the reason it
// records, the lifted export lock it hands to cards opened from its links,
// and its end at the next scroll.
#include "app/cards/registry_correction.h"

#include <gtest/gtest.h>

#include "app/cards/kalo_registry.h"
#include "app/records/record_locks.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "tests/app/records/lock_tables.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/deadline.h"
#include "tests/support/modal_script.h"
#include "tests/support/shown_messages.h"
#include "tests/support/table_rows.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/input/meaning_edit.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/record_control.h"
#include "uiframework/input/row_commands.h"

namespace {

using testsupport::AddRow;
using testsupport::Day;

constexpr char kRegistryLayout[] = "{9DCC8C25-40DA-485A-816B-7F6A7B6F89E6}";

class RegistryCorrection : public GuestCardTest {
 protected:
  RegistryCorrection() : GuestCardTest(DescribeLockTables) {}
  void SetUp() override {
    GuestCardTest::SetUp();
    AddRow(Connection(), "REGISTRY",
           {{"КодРегистр", 1},
            {"Комната", "1"},
            {"КодРегТер", "A-1"},
            {"ДатаУбытия", Day(2025, 6, 1)}});
    AddRow(Connection(), "REGISTRY", {{"КодРегистр", 2}, {"Комната", "2"}});
    AddRow(Connection(), "PERSON", {{"КодЛица", 1}});
    AddRow(Connection(), "REGISTRY",
           {{"КодРегистр", 3}, {"Комната", "3"}, {"КодЛица", 1}, {"КодРегТер", "A-3"}});
    card_ = OpenCard("REGISTRY", kRegistryLayout, ROW_MODIFY);
    TEvent_RowCommandForm data;
    data.NewDataSet = card_.record.get();
    data.Form = card_.form.get();
    data.Command = ROW_MODIFY;
    TComEvent event;
    event.Data = &data;
    ASSERT_TRUE(CallEventSlot("TFHKaloRegistry", event));
    button_ = As<TButton>(FindComponentByName(card_.form.get(), "Button_Correct", true));
  }
  void TearDown() override {
    card_ = {};
    GuestCardTest::TearDown();
  }
  void GoTo(int RecNo) {
    card_.list->SetRecNo(RecNo);
    card_->SetRecNo(RecNo);
  }
  TDBObjectChoice* Choice(const char* Frame) {
    auto* frame = As<TDBEditFrame>(FindComponentByName(card_.form.get(), Frame, true));
    return As<TDBObjectChoice>(frame->Controller()->Control());
  }
  // The edit in which the person's link is typed.
  TWinControl* PersonEdit() {
    auto* edit = static_cast<TWinControl*>(Choice("TDBEditFrame_PersonCode")->MeaningEdit());
    EXPECT_NE(edit, nullptr);
    return edit;
  }
  TField* F(const char* Name) { return card_.Field(Name); }

  GuestCard card_;
  TButton* button_ = nullptr;
};

TEST_F(RegistryCorrection, OnlyAnAcceptedRegistrationWithoutDepartureIsCorrected) {
  EXPECT_FALSE(button_->Enabled());  // departed
  GoTo(2);
  EXPECT_FALSE(button_->Enabled());  // never accepted
  GoTo(3);
  EXPECT_TRUE(button_->Enabled());
}

TEST_F(RegistryCorrection, TheModeLetsTheNotificationsFieldsChangeUntilTheNextScroll) {
  GoTo(3);
  {
    ShownMessages shown;  // the confirmation, answered OK
    button_->Click();
    EXPECT_EQ(shown.texts.size(), 1u);
  }
  EXPECT_FALSE(card_->get_Attr(kExportLockLiftedAttr).IsNull());
  EXPECT_FALSE(button_->Enabled());
  EXPECT_TRUE(GetFieldEnabled(F("Комната")));
  EXPECT_TRUE(GetFieldEnabled(F("СрокПребыв")));
  EXPECT_FALSE(GetFieldEnabled(F("КодОрганиз")));
  EXPECT_FALSE(GetFieldEnabled(F("ДатаУбытия")));
  // The person's link may be replaced, not erased.
  EXPECT_EQ(PersonEdit()->KeyDown(VK_DELETE, 0), 0);
  EXPECT_EQ(PersonEdit()->KeyDown(VK_BACK, 0), 0);
  EXPECT_EQ(PersonEdit()->KeyDown(VK_LEFT, 0), VK_LEFT);
  // Its ellipsis opens the person's card, not the list to choose from
  // (which stands here for the list, and opens nothing).
  static int listed;
  listed = 0;
  const TComEventHandler list = ProcToEventHandler([](void*, TComEvent& Event) {
    ++listed;
    Event.Handled = true;
  });
  InstallAppEventHandler(kEvAppDBObjectChoiceEllipsis, list);
  {
    ModalScript cards({[](TCustomForm* form) { form->SetModalResult(mrCancel); }});
    Deadline deadline;
    Choice("TDBEditFrame_PersonCode")->EllipsisClick();
    EXPECT_FALSE(deadline.Expired());
    EXPECT_EQ(cards.Done(), 1u);
  }
  EXPECT_EQ(listed, 0);

  // A person card opened from the person's choice is corrected too.
  Owned<TDataSet> person(Connection()->OpenDataSet("PERSON", true));
  auto* frame =
      As<TDBEditFrame>(FindComponentByName(card_.form.get(), "TDBEditFrame_PersonCode", true));
  CreateBegetter(frame->Controller()->Control(), person.get(), BegetterRelation_Other);
  TEvent_RowCommand made;
  made.DataSet = person.get();
  SendEvent(GetAppEventList(), kEvAppRowCommandDataSetMade, &made);
  EXPECT_FALSE(person->get_Attr(kExportLockLiftedAttr).IsNull());

  // The post records the reason.
  card_->Edit();
  F("Комната")->SetAsString("33");
  {
    ShownMessages shown;  // the scans question, answered OK
    card_->Post();
  }
  EXPECT_EQ(Stored("REGISTRY", 3, "ПричинаИзм").ToString(), _SCorrectionReason);

  // The next scroll ends it all.
  GoTo(2);
  EXPECT_TRUE(card_->get_Attr(kExportLockLiftedAttr).IsNull());
  EXPECT_TRUE(GetFieldEnabled(F("КодОрганиз")));
  EXPECT_EQ(PersonEdit()->KeyDown(VK_DELETE, 0), VK_DELETE);
  Choice("TDBEditFrame_PersonCode")->EllipsisClick();
  EXPECT_EQ(listed, 1);
  RemoveAppEventHandler(kEvAppDBObjectChoiceEllipsis, list);
}

}  // namespace
