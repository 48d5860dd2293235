// The legal representative's card with the program's handlers on the guest
// domain's frame: the document choice offers the representative's own
// documents of either side, a change of the category drops the chosen
// document, and a document of another person is refused on saving.
#include "app/cards/leg_repr_document.h"

#include <gtest/gtest.h>

#include <set>

#include "app/cards/registry_number_validators.h"
#include "core/bus/bus.h"
#include "guestdomain/forms/legal_representative_switch.h"
#include "tests/app/cards/choice_window.h"
#include "tests/app/cards/person_cards_fixture.h"
#include "tests/support/picture_ink.h"
#include "uiframework/datasets/virtual_fields.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/input/record_control.h"

namespace {

class LegReprCard : public PersonCardsTest {
 protected:
  void SetUp() override {
    PersonCardsTest::SetUp();
    for (int key = 1; key <= 7; ++key) AddRow("DOCUMENT", {{"КодДокум", key}});
    AddRow("PERSON", {{"КодЛица", 1}});
    AddRow("PERSON", {{"КодЛица", 2}});
    AddRow("PERS_RF", {{"КодЛицаРФ", 1}});
    // Person 1 represents with document 1 and is registered on document 2;
    // document 3 is in a registration where 1 is not its owner (link 2).
    AddRow("LEG_REPR", {{"КодЗакПред", 1}, {"КодЛица", 1}, {"КодДокум", 1}});
    AddRow("REGISTRY", {{"КодРегистр", 1}, {"КодЛица", 1}, {"СвязьИГ", 1}, {"ДокумИГ", 2}});
    AddRow("REGISTRY", {{"КодРегистр", 2}, {"КодЛица", 1}, {"СвязьИГ", 2}, {"ДокумИГ", 3}});
    AddRow("REGISTRY", {{"КодРегистр", 3}, {"КодЛица", 2}, {"СвязьИГ", 1}, {"ДокумИГ", 4}});
    // The citizen is registered on document 5 and represents with 6.
    AddRow("REG_RF", {{"КодРегРФ", 1}, {"КодЛицаРФ", 1}, {"СвязьРФ", 1}, {"ДокумРФ", 5}});
    AddRow("LEG_REPR", {{"КодЗакПред", 2}, {"КодЛицаРФ", 1}, {"КодДокум", 6}});
  }
  void OpenNew() {
    card = OpenCard("LEG_REPR", kLegReprFrame, ROW_INSERT);
    InstallGuestcoreFormHandlers_LegRepr(card.form.get());
    ASSERT_TRUE(AttachCardBySlot("CardHandlers_LEG_REPR", card, ROW_INSERT));
    TEvent_RecordController controller;
    controller.Controller = GetRecordController(card.record.get());
    TComEvent event;
    event.Data = &controller;
    ASSERT_TRUE(CallEventSlot("LegReprDocumentValidators", event));
  }
  TField* Foreign() {
    TDataSet* flags = GetRepresentativeCategoryVirtualFieldsLink(card.form.get())
                          ->VirtualFieldsDataSource()
                          ->DataSet();
    if (flags->State() != dsEdit && flags->State() != dsInsert) flags->Edit();
    return flags->FieldByName(kRepresentativeCategoryFlag);
  }
  // The document keys the choice window of "КодДокум" offers.
  std::set<int> Offered() {
    TChoiceWindow shown;
    return OfferedKeys(As<TDBObjectChoice>(Frame("КодДокум")->GetControl()), "КодДокум", shown);
  }
};

TEST_F(LegReprCard, TheDocumentChoiceOffersTheRepresentativesOwnDocumentsOfEitherSide) {
  OpenNew();
  EXPECT_EQ(Offered(), (std::set<int>{1, 2, 3, 4, 5, 6, 7})) << "no person: no condition";
  F("КодЛица")->SetAsInteger(1);
  EXPECT_EQ(Offered(), (std::set<int>{1, 2}));
  Foreign()->SetAsBoolean(false);
  F("КодЛицаРФ")->SetAsInteger(1);
  EXPECT_EQ(Offered(), (std::set<int>{5, 6}));
}

TEST_F(LegReprCard, AStoredRepresentativeIsOfferedItsOwnDocuments) {
  card = OpenCard("LEG_REPR", kLegReprFrame, ROW_MODIFY, 1);
  InstallGuestcoreFormHandlers_LegRepr(card.form.get());
  ASSERT_TRUE(AttachCardBySlot("CardHandlers_LEG_REPR", card, ROW_MODIFY));
  EXPECT_EQ(F("КодДокум")->AsInteger(), 1) << "opening keeps the document";
  EXPECT_EQ(Offered(), (std::set<int>{1, 2}));
}

TEST_F(LegReprCard, ChangingTheCategoryDropsTheChosenDocument) {
  OpenNew();
  F("КодЛица")->SetAsInteger(1);
  F("КодДокум")->SetAsInteger(1);
  Foreign()->SetAsBoolean(false);
  EXPECT_TRUE(F("КодДокум")->IsNull());
  // Without a person of either side the document stays.
  F("КодЛица")->Clear();
  F("КодДокум")->SetAsInteger(7);
  Foreign()->SetAsBoolean(true);
  EXPECT_EQ(F("КодДокум")->AsInteger(), 7);
  QImage image = Draw(card.form.get(), "leg_repr_card.png");
  EXPECT_TRUE(Inked(image, QRect(0, 0, image.width(), image.height() / 2)));
}

TEST_F(LegReprCard, ADocumentOfAnotherPersonIsRefusedOnSaving) {
  OpenNew();
  F("КодЛица")->SetAsInteger(2);
  F("КодДокум")->SetAsInteger(2);
  EXPECT_EQ(SaveMessage(), _SDocumentOfAnotherPerson);
  EXPECT_EQ(Count("LEG_REPR"), 2);
  F("КодДокум")->SetAsInteger(4);
  EXPECT_EQ(SaveMessage(), "");
  EXPECT_EQ(Count("LEG_REPR"), 3);
}

}  // namespace
