// Dependent fields of a record card over the card tests' registrations:
// the telephone leads the two dates.
#include <gtest/gtest.h>

#include "descriptions/components/component_utils.h"
#include "platform/classes/fields.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/db_table_dataset.h"
#include "tests/uiframework/forms/cards/card_schema.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/cards/dependent_fields_enable.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/input/record_control.h"

namespace {

// Checks that a leading field switches other fields of a live card on and off, sets whether they
// are required and can clear them. The fixture stores one registration with a telephone and one
// without, then builds an automatic card directly on the list's dataset. The tests attach handlers
// to that card and change or scroll the dataset, reading the result back from the fields. The card
// is freed before its dataset, and both before the form library is shut down.
class DependentFields : public WidgetsTest {
 protected:
  void SetUp() override {
    StartComponentLoader();
    InstallFormsLibrary(true);
    // Card 1 has a telephone and dates, card 2 only dates.
    dbtest::EngineDb::Add(db_.Table("REGCARDS"), {{"НОМЕР", 1}}, {{"ТЕЛЕФОН", "5551234"}},
                          {{"ДАТАПРИБ", 45000}, {"ДАТАВЫБ", 45003}});
    dbtest::EngineDb::Add(db_.Table("REGCARDS"), {{"НОМЕР", 2}}, {},
                          {{"ДАТАПРИБ", 45010}, {"ДАТАВЫБ", 45012}});
    list_.reset(OpenTable(&connection_, "REGCARDS"));
    card_.reset(CreateDataChangeForm(nullptr, list_.get(), ""));
  }
  void TearDown() override {
    card_.reset();
    list_.reset();
    InstallFormsLibrary(false);
    StopComponentLoader();
  }
  TField* F(const char* Name) { return list_->FieldByName(Name); }

  dbtest::EngineDb db_{&cardtest::CardSchema};
  TDBSelectConnection connection_{db_.db};
  Owned<TDataSet> list_;
  Owned<tDataChangeForm> card_;
};

TEST_F(DependentFields, TheLeadingFieldEnablesRequiresAndClears) {
  // The card is passed to the new handler and nothing here deletes it. It is configured first and
  // takes effect with TurnOn, starting from card 1, whose telephone is filled.
  auto* handler = new TFHBaseDependentFieldsEnable(card_.get(), "PHONEDATES", {});
  handler->SetLeadingField(nullptr, "ТЕЛЕФОН");
  handler->SetDependentFields(nullptr, {"ДАТАПРИБ", "ДАТАВЫБ"}, true);
  handler->SetClearOnDisabling(true);
  handler->TurnOn();
  ASSERT_EQ(F("НОМЕР")->AsInteger(), 1);
  EXPECT_TRUE(GetFieldEnabled(F("ДАТАПРИБ")));
  EXPECT_TRUE(IsFieldRequired(F("ДАТАВЫБ")));

  // Scrolling to a card without a telephone disables without clearing.
  list_->Next();
  EXPECT_FALSE(GetFieldEnabled(F("ДАТАПРИБ")));
  EXPECT_FALSE(IsFieldRequired(F("ДАТАВЫБ")));
  EXPECT_FALSE(F("ДАТАПРИБ")->IsNull());

  // The user's telephone enables; emptying it again clears.
  list_->Edit();
  F("ТЕЛЕФОН")->SetAsString("5550000");
  EXPECT_TRUE(GetFieldEnabled(F("ДАТАПРИБ")));
  F("ТЕЛЕФОН")->Clear();
  EXPECT_FALSE(GetFieldEnabled(F("ДАТАПРИБ")));
  EXPECT_TRUE(F("ДАТАПРИБ")->IsNull());
  EXPECT_TRUE(F("ДАТАВЫБ")->IsNull());
  list_->Cancel();
}

TEST_F(DependentFields, TwoHandlersOfOneFieldMustBothEnableIt) {
  // This kind takes its leading and dependent fields in the constructor and needs no TurnOn here.
  new TFHDependentFieldsEnable(card_.get(), "BYPHONE", "ТЕЛЕФОН", {"ДАТАВЫБ"});
  new TFHDependentFieldsEnable(card_.get(), "BYARRIVAL", "ДАТАПРИБ", {"ДАТАВЫБ"});
  EXPECT_TRUE(GetFieldEnabled(F("ДАТАВЫБ")));
  list_->Edit();
  // Each handler has its own condition for the departure date: the telephone for one, the arrival
  // date for the other. Card 1 meets both, and emptying either is enough to disable it.
  F("ТЕЛЕФОН")->Clear();
  EXPECT_FALSE(GetFieldEnabled(F("ДАТАВЫБ")));
  F("ТЕЛЕФОН")->SetAsString("5550001");
  EXPECT_TRUE(GetFieldEnabled(F("ДАТАВЫБ")));
  F("ДАТАПРИБ")->Clear();
  EXPECT_FALSE(GetFieldEnabled(F("ДАТАВЫБ"))) << "the other handler still disables it";
  // Drops the edit, so the test leaves the stored registration as it was.
  list_->Cancel();
}

}  // namespace
