// The foreign guest's registration card assembled by its handler through
// the program's slot: a new card gets the hotel's address and its rules; a
// copy starts without the fields it must not inherit. The new card is drawn
// for a look.
#include "app/cards/kalo_registry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <cmath>

#include "app/cards/registry_presets.h"
#include "app/workspace/workspace_slots.h"
#include "core/idle/idle.h"
#include "tests/app/cards/card_slot.h"
#include "tests/app/records/lock_tables.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/picture_ink.h"
#include "tests/support/shown_messages.h"
#include "tests/support/table_rows.h"
#include "uiframework/forms/cards/dependent_fields_enable.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/input/record_control.h"

namespace {

using testsupport::AddRow;
using testsupport::Day;

constexpr char kRegistryLayout[] = "{9DCC8C25-40DA-485A-816B-7F6A7B6F89E6}";

class KaloRegistryCard : public GuestCardTest {
 protected:
  KaloRegistryCard() : GuestCardTest(DescribeLockTables) {}
  void SetUp() override {
    GuestCardTest::SetUp();
    AddRow(Connection(), "ADDR_REG", {{"КодАдрРег", 1}, {"КодАдреса", 72}, {"КодАктуал", 1}});
    AddRow(Connection(), "REGISTRY",
           {{"КодРегистр", 1},
            {"N регистр", 5},
            {"ДатаРегист", Day(2025, 6, 1)},
            {"МК_Серия", "АБ"},
            {"МК_Номер", "123"},
            {"КодКПП", 7},
            {"Комната", "12"},
            {"КодРегТер", "A-1"}});
  }
  void TearDown() override {
    card_ = {};
    GuestCardTest::TearDown();
  }
  // The card of Command with the registration handler attached as the
  // wiring attaches it.
  void Open(TRowCommand Command) {
    card_ = OpenCard("REGISTRY", kRegistryLayout, Command);
    if (Command == ROW_DOUBLE) {
      card_->Append();
      for (const char* name :
           {"N регистр", "ДатаРегист", "МК_Серия", "МК_Номер", "КодКПП", "Комната", "КодРегТер"}) {
        card_->FieldByName(name)->SetAsVariant(card_.list->FieldByName(name)->AsVariant());
      }
    }
    ASSERT_TRUE(AttachCardBySlot("TFHKaloRegistry", card_, Command));
  }
  TField* F(const char* Name) { return card_.Field(Name); }

  GuestCard card_;
};

TEST_F(KaloRegistryCard, ANewRegistrationGetsTheHotelsAddressAndItsRules) {
  Open(ROW_INSERT);
  EXPECT_EQ(F("АдрРегистр")->AsInteger(), 72);
  EXPECT_EQ(F("N регистр")->AsInteger(), 1);
  EXPECT_TRUE(IsFieldRequired(F("Комната")));
  EXPECT_FALSE(GetFieldEnabled(F("КодКПП")));
  EXPECT_FALSE(GetFieldEnabled(F("ДокПрСтор")));
  EXPECT_TRUE(IsContextExists(Application(), kRegistryCardContext));
  QImage image = Draw(card_.form.get(), "registry_card_new.png");
  EXPECT_TRUE(Inked(image, QRect(0, 0, image.width(), image.height() / 2)));
  // The series is typed in capitals; a series wants a number.
  F("МК_Серия")->SetAsString("АБ");
  EXPECT_TRUE(IsFieldRequired(F("МК_Номер")));
  card_ = {};
  EXPECT_FALSE(IsContextExists(Application(), kRegistryCardContext));
}

// The clerk types the migration card's number and tabs on, as fast as the
// keys come: the crossing point, the next field, is open to him and takes
// the focus; typed away again, the number closes it.
TEST_F(KaloRegistryCard, TheCrossingPointOpensAsTheNumberIsTyped) {
  Open(ROW_INSERT);
  card_.form->Show();
  QApplication::setActiveWindow(card_.form->Widget());
  QCoreApplication::processEvents();
  auto widget = [&](const char* Field) {
    return FindEditFrameByFieldName(card_.form.get(), Field, card_.record.get())
        ->GetControl()
        ->Widget();
  };
  QWidget* point = widget("КодКПП");
  EXPECT_FALSE(GetFieldEnabled(F("КодКПП")));
  auto* number = qobject_cast<QLineEdit*>(widget("МК_Номер"));
  ASSERT_NE(number, nullptr);
  number->setFocus();
  QTest::keyClicks(number, "1234567");
  EXPECT_TRUE(GetFieldEnabled(F("КодКПП"))) << "as soon as the number has a character";
  QTest::keyClick(number, Qt::Key_Tab);
  EXPECT_EQ(F("МК_Номер")->AsString(), "1234567");
  QWidget* focus = QApplication::focusWidget();
  EXPECT_TRUE(focus != nullptr && (focus == point || point->isAncestorOf(focus)))
      << (focus != nullptr ? focus->metaObject()->className() : "no focus");
  number->setFocus();
  number->selectAll();
  QTest::keyClick(number, Qt::Key_Delete);
  EXPECT_FALSE(GetFieldEnabled(F("КодКПП")));
}

TEST_F(KaloRegistryCard, ACopyStartsWithoutWhatItMustNotInheritAndIsRegisteredToday) {
  ShownMessages shown;
  Open(ROW_DOUBLE);
  EXPECT_EQ(F("ДатаРегист")->AsDateTime(), std::floor(Now()));
  EXPECT_EQ(F("N регистр")->AsInteger(), 1);
  for (const char* name : {"МК_Серия", "МК_Номер", "КодКПП", "КодРегТер"}) {
    EXPECT_TRUE(F(name)->IsNull()) << name;
  }
  EXPECT_EQ(F("Комната")->AsString(), "12");
  EXPECT_EQ(F("АдрРегистр")->AsInteger(), 72);
  EXPECT_TRUE(shown.texts.empty());
  // Once the card is on screen, its idle pass says so.
  card_.form->Show();
  QCoreApplication::processEvents();
  // A pass runs the card's idle work until one piece does something.
  for (int i = 0; i < 100 && shown.texts.empty(); ++i) GetIdleManager(card_.form.get())->Perform();
  EXPECT_EQ(shown.texts, std::vector<std::string>{"Дата регистрации предустановлена в текущую"});
}

TEST_F(KaloRegistryCard, TheIdentityDocumentWaitsForThePersonAndTheLink) {
  Open(ROW_INSERT);
  TField* document = F("ДокумИГ");
  EXPECT_FALSE(GetFieldEnabled(document));
  F("КодЛица")->SetAsInteger(1);
  EXPECT_FALSE(GetFieldEnabled(document));
  F("СвязьИГ")->SetAsInteger(1);
  EXPECT_TRUE(GetFieldEnabled(document));
  document->SetAsInteger(9);
  // Emptying either leading field empties the document.
  F("СвязьИГ")->Clear();
  EXPECT_FALSE(GetFieldEnabled(document));
  EXPECT_TRUE(document->IsNull());
  F("СвязьИГ")->SetAsInteger(1);
  document->SetAsInteger(9);
  F("КодЛица")->Clear();
  EXPECT_TRUE(document->IsNull());
  // A second rule under another name: the document is enabled only when
  // both rules enable it.
  F("КодЛица")->SetAsInteger(1);
  new TFHDependentFieldsEnable(card_.form.get(), "TESTRULE1", "Комната", {"ДокумИГ"});
  EXPECT_FALSE(GetFieldEnabled(document));
  F("Комната")->SetAsString("7");
  EXPECT_TRUE(GetFieldEnabled(document));
  F("СвязьИГ")->Clear();
  EXPECT_FALSE(GetFieldEnabled(document));
}

TEST_F(KaloRegistryCard, AnIdentityDocumentOfGroup12IsAlsoTheResidenceDocument) {
  AddRow(Connection(), "GR_DOC", {{"КодВидДок", 9}, {"КодГруппы", kIdentityConfirmsStayGroup}});
  AddRow(Connection(), "DOCUMENT",
         {{"КодДокум", 20},
          {"КодВидДок", 9},
          {"Серия", "82"},
          {"НомерДокум", "4455"},
          {"ДатаВыдачи", Day(2024, 1, 10)},
          {"СрокДейств", Day(2029, 1, 10)},
          {"КемВыдан", "УВМ"}});
  AddRow(Connection(), "DOCUMENT", {{"КодДокум", 21}, {"КодВидДок", 3}, {"Серия", "99"}});
  Open(ROW_INSERT);
  F("КодЛица")->SetAsInteger(1);
  F("СвязьИГ")->SetAsInteger(1);
  F("ДокумИГ")->SetAsInteger(21);  // a passport confirms nothing
  EXPECT_TRUE(F("Серия")->IsNull());
  F("ДокумИГ")->SetAsInteger(20);
  EXPECT_EQ(F("КодВидДок")->AsInteger(), 9);
  EXPECT_EQ(F("Серия")->AsString(), "82");
  EXPECT_EQ(F("НомерДокум")->AsString(), "4455");
  EXPECT_EQ(F("ДатаВыдачи")->AsDateTime(), Day(2024, 1, 10));
  EXPECT_EQ(F("СрокДейств")->AsDateTime(), Day(2029, 1, 10));
  EXPECT_EQ(F("КемВыдан")->AsString(), "УВМ");
}

TEST_F(KaloRegistryCard, ALoadedRegistrationWithoutAPersonKeepsItsDocumentDisabled) {
  Owned<TDataSet> stored(Connection()->OpenDataSet("REGISTRY", true));
  stored->Edit();
  stored->FieldByName("ДокумИГ")->SetAsInteger(9);
  stored->Post();
  Open(ROW_MODIFY);
  EXPECT_FALSE(GetFieldEnabled(F("ДокумИГ")));
  EXPECT_EQ(F("ДокумИГ")->AsInteger(), 9);
}

// The commands that a user's lock stops are disabled as the card opens, not
// only from the next record's preparation on.
TEST_F(KaloRegistryCard, AUserLockedRegistrationOpensWithItsCommandsDisabled) {
  Owned<TDataSet> stored(Connection()->OpenDataSet("REGISTRY", true));
  stored->Edit();
  stored->FieldByName("ДатаУбытия")->SetAsDateTime(Day(2025, 6, 5));
  stored->FieldByName("КодБлок")->SetAsInteger(1);
  stored->Post();
  Open(ROW_MODIFY);
  for (const char* name : {"Button_Prolong", "Button_PrintUnregNotification"}) {
    auto* button = As<TControl>(FindComponentByName(card_.form.get(), name, true));
    ASSERT_NE(button, nullptr) << name;
    EXPECT_FALSE(button->Enabled()) << name;
  }
}

}  // namespace
