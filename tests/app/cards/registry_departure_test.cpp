// The departure command of the registration card: its caption and state,
// and a departure entered through the dialog written with the planned
// departure it fills.
#include "app/cards/registry_departure.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/cards/input_date_time.h"
#include "app/workspace/workspace_slots.h"
#include "descriptions/components/component_utils.h"
#include "platform/widgets/stdctrls.h"
#include "tests/app/records/lock_tables.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/modal_script.h"
#include "tests/support/shown_messages.h"
#include "tests/support/table_rows.h"
#include "uiframework/forms/input/edit_frame.h"

namespace {

using testsupport::AddRow;
using testsupport::Day;

constexpr char kRegistryLayout[] = "{9DCC8C25-40DA-485A-816B-7F6A7B6F89E6}";

class RegistryDeparture : public GuestCardTest {
 protected:
  RegistryDeparture() : GuestCardTest(DescribeLockTables) {}
  void SetUp() override {
    GuestCardTest::SetUp();
    AddRow(Connection(), "REGISTRY",
           {{"КодРегистр", 1}, {"Комната", "1"}, {"ДатаРегист", Day(2025, 6, 1)}});
    AddRow(Connection(), "REGISTRY", {{"КодРегистр", 2}, {"Комната", "2"}, {"КодУбытТер", "U-2"}});
    card_ = OpenCard("REGISTRY", kRegistryLayout, ROW_MODIFY);
    TEvent_RowCommandForm data;
    data.NewDataSet = card_.record.get();
    data.Form = card_.form.get();
    data.Command = ROW_MODIFY;
    TComEvent event;
    event.Data = &data;
    ASSERT_TRUE(CallEventSlot("TFHKaloRegistry", event));
    button_ = As<TButton>(FindComponentByName(card_.form.get(), "Button_UNREG", true));
  }
  void TearDown() override {
    card_ = {};
    GuestCardTest::TearDown();
  }

  GuestCard card_;
  TButton* button_ = nullptr;
};

TEST_F(RegistryDeparture, TheDepartureProposedForNowIsWrittenWithThePlannedOne) {
  EXPECT_EQ(button_->Caption(), _SDepartureFill);
  EXPECT_TRUE(button_->Enabled());
  ShownMessages shown;
  ModalScript script({[](TCustomForm* form) { form->SetModalResult(mrOk); }});
  button_->Click();
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_TRUE(shown.texts.empty());
  const TDateTime today = std::floor(Now());
  EXPECT_EQ(Stored("REGISTRY", 1, "ДатаУбытия").ToDouble(), today);
  EXPECT_EQ(Stored("REGISTRY", 1, "ДатаУбытПл").ToDouble(), today);
  EXPECT_FALSE(Stored("REGISTRY", 1, "ВремяУбыт").IsNull());
  EXPECT_EQ(button_->Caption(), _SDepartureChange);

  // Clearing both the date and the time removes the departure.
  ModalScript clear({[](TCustomForm* form) {
    for (const char* name : {kInputDateFrameName, kInputTimeFrameName}) {
      FindComponentOfClass<TDBEditFrame>(form, name)->Field()->Clear();
    }
    form->SetModalResult(mrOk);
  }});
  button_->Click();
  EXPECT_EQ(clear.Done(), 1u);
  EXPECT_TRUE(shown.texts.empty());
  EXPECT_TRUE(Stored("REGISTRY", 1, "ДатаУбытия").IsNull());
  EXPECT_TRUE(Stored("REGISTRY", 1, "ВремяУбыт").IsNull());
  EXPECT_EQ(button_->Caption(), _SDepartureFill);
}

TEST_F(RegistryDeparture, AnAcceptedDepartureCannotBeChanged) {
  card_.list->SetRecNo(2);
  card_->SetRecNo(2);
  EXPECT_FALSE(button_->Enabled());
}

}  // namespace
