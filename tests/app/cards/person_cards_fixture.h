// The cards of persons, documents, host sides, legal representatives and
// groups in tests: the program's stored layouts over engine tables of the
// demo's description (with the lock tables), each card's handlers attached
// through the program's slot as the wiring does.
#pragma once

#include <string>
#include <vector>

#include "tests/app/cards/card_slot.h"
#include "tests/app/records/lock_tables.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/demo_schema_person_cards.h"
#include "tests/support/shown_messages.h"
#include "tests/support/table_rows.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/sections/section.h"

inline constexpr char kDocumentLayout[] = "{5A1DA0C1-93F7-46BC-AEEE-49CEA743686D}";
inline constexpr char kPersonLayout[] = "{1694778B-EE73-4BD9-870E-BF42D34BE5D3}";
inline constexpr char kPersRFLayout[] = "{2FC9C223-F039-4504-A6C6-D327131D1A33}";
inline constexpr char kHostSideLayout[] = "{107C659A-86DB-476B-9DDD-A8E06277338C}";
inline constexpr char kGroupLayout[] = "{7F557AC2-1A25-45DA-8728-86B85961D285}";
// A legal representative's card is the guest domain's.
inline constexpr char kLegReprFrame[] = "{9E89903D-53BE-4C8F-88AF-73C25BB932A3}";

inline void DescribePersonCardTables(TSchemaDef* d) {
  DescribeLockTables(d);
  ksttest::AddPersonCardDemoTables(d);
}

class PersonCardsTest : public GuestCardTest {
 protected:
  PersonCardsTest() : GuestCardTest(DescribePersonCardTables) {}
  void TearDown() override {
    card = {};
    GuestCardTest::TearDown();
  }
  // The card of Command on row RecNo of Table (ROW_INSERT: a new record),
  // with the handlers of Slot attached.
  void Open(const char* Table, const char* Layout, const char* Slot, TRowCommand Command,
            int RecNo = 1) {
    card = OpenCard(Table, Layout, Command, RecNo);
    ASSERT_NE(card.form, nullptr);
    ASSERT_TRUE(AttachCardBySlot(Slot, card, Command)) << Slot;
  }
  void AddRow(const char* Table, testsupport::TRowValues Values) {
    testsupport::AddRow(Connection(), Table, Values);
  }
  TField* F(const char* Name) { return card.Field(Name); }
  TDBEditFrame* Frame(const char* Field) {
    return FindEditFrameByFieldName(card.form.get(), Field, card.record.get());
  }
  // Clicks the card's save button; the refusal's text, empty when saved.
  std::string SaveMessage() {
    ShownMessages shown;
    try {
      card.form->Button->Click();
    } catch (const Exception& e) {
      return e.Message();
    }
    return shown.texts.empty() ? std::string() : shown.texts.front();
  }
  int Count(const char* Table) {
    Owned<TDataSet> t(Connection()->OpenDataSet(Table, true));
    return t->RecordCount();
  }
  void Edit() {
    if (card->State() != dsEdit && card->State() != dsInsert) card->Edit();
  }

  // The caption of the form that section Name makes when clicked.
  std::string SectionCaption(const char* Name) {
    auto* section = As<TSection>(TryFindComponentByName(card.form.get(), Name, true));
    if (section == nullptr) return "no section " + std::string(Name);
    section->CheckAssignForm();
    return section->Form()->Caption();
  }

  GuestCard card;
};
