// The residence document of a registration: the visa preset for a
// visa-regime guest and its clearing, the event documents and the
// Ministry's, and the type's check on post.
#include "app/cards/registry_residence_document.h"

#include <gtest/gtest.h>

#include "guestdomain/common/guest_lookups.h"
#include "tests/app/records/lock_tables.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/shown_messages.h"
#include "tests/support/table_rows.h"
#include "uiframework/input/record_control.h"

namespace {

using testsupport::AddRow;
using testsupport::Day;

constexpr char kRegistryFrame[] = "{07715E49-B875-40E6-ADAA-2BAF30A6059F}";

class ResidenceDocument : public GuestCardTest {
 protected:
  ResidenceDocument() : GuestCardTest(DescribeLockTables) {}
  void SetUp() override {
    GuestCardTest::SetUp();
    // State 100 has the visa regime, 101 not; 264 is statelessness.
    AddRow(Connection(), "S_STATE", {{"КодГос-ва", 100}, {"КодВъезда", 1}});
    AddRow(Connection(), "S_STATE", {{"КодГос-ва", 101}, {"КодВъезда", 2}});
    AddRow(Connection(), "S_STATE", {{"КодГос-ва", 264}, {"КодВъезда", 2}});
    AddRow(Connection(), "PERSON", {{"КодЛица", 1}, {"КодГос-ва", 100}});
    AddRow(Connection(), "PERSON", {{"КодЛица", 2}, {"КодГос-ва", 264}});
    // Documents 10 and 11 are passports (type 3), 12 needs no visa (group 50).
    AddRow(Connection(), "DOCUMENT", {{"КодДокум", 10}, {"КодВидДок", 3}});
    AddRow(Connection(), "DOCUMENT", {{"КодДокум", 11}, {"КодВидДок", 3}});
    AddRow(Connection(), "DOCUMENT", {{"КодДокум", 12}, {"КодВидДок", 6}});
    for (int type : {2, 3, 5, 6, 8}) AddRow(Connection(), "S_DOCUM", {{"КодВидДок", type}});
    AddRow(Connection(), "GR_DOC", {{"КодВидДок", 6}, {"КодГруппы", kVisaFreeIdentityGroup}});
    AddRow(Connection(), "GR_DOC", {{"КодВидДок", 5}, {"КодГруппы", kForeignResidenceGroup}});
    AddRow(Connection(), "GR_DOC", {{"КодВидДок", 8}, {"КодГруппы", kStatelessResidenceGroup}});
    AddRow(Connection(), "REGISTRY", {{"КодРегистр", 1}, {"ДатаРегист", Day(2025, 6, 10)}});
    card_ = OpenCard("REGISTRY", kRegistryFrame, ROW_MODIFY);
  }
  void TearDown() override {
    card_ = {};
    GuestCardTest::TearDown();
  }
  TField* F(const char* Name) { return card_.Field(Name); }
  int32_t Int(const char* Name) { return F(Name)->IsNull() ? 0 : F(Name)->AsInteger(); }
  // The record check as the user sees it: the text of its error box, empty
  // when accepted.
  std::string Rejection() {
    ShownMessages shown;
    try {
      GetRecordController(card_.record.get())->ValidateRecord();
    } catch (const EAbort&) {
    }
    return shown.texts.empty() ? std::string() : shown.texts.back();
  }

  GuestCard card_;
};

TEST_F(ResidenceDocument, AVisaRegimeGuestGetsAVisaAndLosesItWithAnotherDocument) {
  new TFHConfirmingDocumentTypeRequest(card_.form.get());
  card_->Edit();
  F("КодЛица")->SetAsInteger(1);
  EXPECT_EQ(Int("КодВидДок"), 0);
  F("ДокумИГ")->SetAsInteger(10);
  EXPECT_EQ(Int("КодВидДок"), kVisaDocumentType);
  // Another document, no residence field filled: cleared.
  F("ДокумИГ")->SetAsInteger(11);
  EXPECT_EQ(Int("КодВидДок"), 0);
  // With a residence field filled the type stays.
  F("КодВидДок")->SetAsInteger(2);
  F("НомерДокум")->SetAsString("1234567");
  F("ДокумИГ")->SetAsInteger(10);
  EXPECT_EQ(Int("КодВидДок"), 2);
  // A document that needs no visa presets nothing.
  F("НомерДокум")->Clear();
  F("КодВидДок")->Clear();
  F("ДокумИГ")->SetAsInteger(12);
  EXPECT_EQ(Int("КодВидДок"), 0);
}

TEST_F(ResidenceDocument, TheTypeIsCheckedOnPost) {
  new TFHConfirmingDocumentTypeRequest(card_.form.get());
  card_->Edit();
  F("КодЛица")->SetAsInteger(1);
  F("ДокумИГ")->SetAsInteger(12);
  EXPECT_EQ(Rejection(), "");
  F("ДокумИГ")->SetAsInteger(10);
  F("КодВидДок")->Clear();
  EXPECT_NE(Rejection().find("обязательно для заполнения"), std::string::npos) << Rejection();
  F("КодВидДок")->SetAsInteger(5);
  F("НомерДокум")->SetAsString("1");
  EXPECT_EQ(Rejection(), "");
  F("КодВидДок")->SetAsInteger(8);
  EXPECT_EQ(Rejection(),
            "Указанный тип документа, подтверждающего право на пребывание (проживание), "
            "недопустим для ИГ.");
  F("КодЛица")->SetAsInteger(2);
  F("КодВидДок")->SetAsInteger(5);
  EXPECT_EQ(Rejection(),
            "Указанный тип документа, подтверждающего право на пребывание (проживание), "
            "недопустим для ЛБГ.");
  F("КодВидДок")->SetAsInteger(8);
  EXPECT_EQ(Rejection(), "");
}

TEST_F(ResidenceDocument, EventDocumentsTakeTheDatesOfTheOnlyCoveringEvent) {
  AddRow(Connection(), "S_EVENT",
         {{"КодСобыт", 1}, {"Дата с", Day(2025, 6, 1)}, {"Дата по", Day(2025, 7, 15)}});
  new TFHConfirmingDocumentFields(card_.form.get());
  card_->Edit();
  F("КодВидДок")->SetAsInteger(kEventDocumentType);
  EXPECT_EQ(F("ДействС")->AsDateTime(), Day(2025, 6, 1));
  EXPECT_EQ(F("СрокДейств")->AsDateTime(), Day(2025, 7, 15));
  EXPECT_FALSE(GetFieldEnabled(F("СрокДейств")));
  // A second event on the registration date: neither counts.
  AddRow(Connection(), "S_EVENT",
         {{"КодСобыт", 2}, {"Дата с", Day(2025, 6, 10)}, {"Дата по", Day(2025, 6, 20)}});
  F("ДатаРегист")->SetAsDateTime(Day(2025, 6, 11));
  EXPECT_TRUE(F("ДействС")->IsNull());
  EXPECT_TRUE(F("СрокДейств")->IsNull());
  // A Ministry's document.
  F("КодВидДок")->SetAsInteger(kForeignMinistryType);
  EXPECT_EQ(F("КемВыдан")->AsString(), "МИД РОССИИ");
  EXPECT_EQ(F("Срок")->AsInteger(), 8);
  EXPECT_TRUE(GetFieldEnabled(F("СрокДейств")));
}

}  // namespace
