// The person cards on their stored frames over the demo's person tables:
// the sex proposed from the patronymic, the required name fields, the
// transliteration button, Latin typing and the record checks; a picture of
// a foreign guest's card after transliteration.
#include "guestdomain/forms/person_cards.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <string>
#include <vector>

#include "guestdomain/cards/person_card_validators.h"
#include "guestdomain/forms/person_name_handlers.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/demo_schema_persons.h"
#include "tests/support/picture_ink.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/record_control.h"

namespace {

class PersonCardsTest : public GuestCardTest {
 protected:
  PersonCardsTest() : GuestCardTest(ksttest::AddPersonDemoTables) {}

  // A new record's card of the table with its handlers.
  GuestCard NewPerson(const char* Table = "PERSON", TRowCommand Command = ROW_INSERT) {
    const std::string table = Table;
    const char* frame = table == "PERSON"    ? kPersonFrame
                        : table == "PERS_RF" ? kPersonRFFrame
                                             : kHostSideFrame;
    GuestCard card = OpenCard(Table, frame, Command);
    if (table == "PERSON") {
      InstallGuestcoreFormHandlers_Person(card.form.get());
      CreateGuestcoreFieldValidators_Person(GetRecordController(card.record.get()));
    } else if (table == "PERS_RF") {
      PreparePersonRFForm(card.form.get());
    } else {
      new TFHGuestcoreHostSide(card.form.get());
    }
    return card;
  }
  static TWinControl* Control(GuestCard& Card, const char* Field) {
    return FindEditFrameByFieldName(Card.form.get(), Field, Card.record.get())->GetControl();
  }
  // Types Text into the field's control as keys.
  static void Type(GuestCard& Card, const char* Field, const QString& Text) {
    QWidget* widget = Control(Card, Field)->Widget();
    for (QChar c : Text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(widget, &press);
    }
  }
  static void Click(GuestCard& Card) {
    FindComponentOfClass<TButton>(Card.form.get(), "Button_Transliterate")->Click();
  }
};

TEST_F(PersonCardsTest, TheSexFollowsThePatronymicWhenNoneIsChosen) {
  struct Case {
    const char* table;
    const char* patronymic;
    Variant chosen;
    Variant sex;
  };
  for (const Case& c :
       {Case{"PERSON", "ИВАНОВИЧ", Null(), 1}, Case{"PERSON", " СЕРГЕЕВНА ", Null(), 2},
        Case{"PERSON", "ОГЛЫ", Null(), Null()}, Case{"PERSON", "ивановна", Null(), Null()},
        Case{"PERSON", "ИВАНОВИЧ", 2, 2},  // a chosen sex stays
        Case{"PERS_RF", "ПЕТРОВНА", Null(), 2}, Case{"HOSTSIDE", "ИЛЬИН", Null(), 1}}) {
    SCOPED_TRACE(std::string(c.table) + " " + c.patronymic);
    GuestCard card = NewPerson(c.table);
    card.Field("КодПола")->SetAsVariant(c.chosen);
    card.Field("Отчество")->SetAsString(c.patronymic);
    Control(card, "Отчество")->DoExit();  // the clerk leaves the patronymic
    const Variant sex =
        card.Field("КодПола")->IsNull() ? Null() : card.Field("КодПола")->AsVariant();
    EXPECT_EQ(sex.IsNull(), c.sex.IsNull());
    if (!c.sex.IsNull()) {
      EXPECT_EQ(sex.ToInteger(), c.sex.ToInteger());
    }
  }
}

TEST_F(PersonCardsTest, TheRequiredNamesFollowSurnameAndName) {
  GuestCard card = NewPerson();
  EXPECT_TRUE(IsContextExists(Application(), kPersonCardContext));
  struct Step {
    const char* field;
    Variant value;
    bool surname, name, surnameLat, nameLat;
  };
  for (const Step& s : {Step{"Фамилия", "ЩУКИН", true, false, true, false},
                        Step{"Имя", "ЁЖ", false, false, true, true},
                        Step{"Фамилия", Null(), false, true, false, true},
                        Step{"Имя", Null(), true, true, false, false}}) {
    card.Field(s.field)->SetAsVariant(s.value);
    SCOPED_TRACE(std::string(s.field) + (s.value.IsNull() ? " cleared" : " filled"));
    EXPECT_EQ(card.Field("Фамилия")->Required(), s.surname);
    EXPECT_EQ(card.Field("Имя")->Required(), s.name);
    EXPECT_EQ(card.Field("ФамилияЛат")->Required(), s.surnameLat);
    EXPECT_EQ(card.Field("ИмяЛат")->Required(), s.nameLat);
  }
  // Neither a surname nor a name: the record is refused.
  ShownMessages shown;
  EXPECT_THROW(GetRecordController(card.record.get())->ValidateRecord(), EAbortValidation);
  EXPECT_EQ(shown.texts, std::vector<std::string>{_SSurnameAndNameEmpty});
}

TEST_F(PersonCardsTest, TheButtonFillsEmptyLatinNamesAndOtherwiseOnlyWarns) {
  GuestCard card = NewPerson();
  EXPECT_EQ(TFHTransliterateFIO::CreateIfNeeded(card.form.get()),
            TFHTransliterateFIO::CreateIfNeeded(card.form.get()));
  ShownMessages shown;
  Click(card);  // no Russian name: nothing
  EXPECT_TRUE(card.Field("ФамилияЛат")->IsNull());
  card.Field("Фамилия")->SetAsString("ЩУКИН");
  card.Field("Имя")->SetAsString("ЁЖ");
  card.Field("Отчество")->SetAsString("ИЛЬИЧ");
  Click(card);
  EXPECT_EQ(card.Field("ФамилияЛат")->AsString(), "SHCHUKIN");
  EXPECT_EQ(card.Field("ИмяЛат")->AsString(), "EZH");
  EXPECT_EQ(card.Field("ОтчествЛат")->AsString(), "ILICH");
  EXPECT_TRUE(shown.texts.empty());
  TempDir dir;
  card.form->Show();
  const QImage shot = card.form->Widget()->grab().toImage();
  EXPECT_TRUE(shot.save(QString::fromStdString(dir / "person.png")));
  EXPECT_TRUE(Inked(shot, QRect(0, 0, shot.width(), shot.height() / 2)));
  card.form->Close();

  card.Field("Фамилия")->SetAsString("ИЛЬИНА");
  card.Field("ОтчествЛат")->Clear();
  Click(card);
  EXPECT_EQ(shown.texts, std::vector<std::string>{_STransliterationNeedsEmptyLatinNames});
  EXPECT_EQ(card.Field("ФамилияЛат")->AsString(), "SHCHUKIN");
  EXPECT_TRUE(card.Field("ОтчествЛат")->IsNull());
}

TEST_F(PersonCardsTest, LatinNamesTakeLatinKeysWhateverTheLayout) {
  GuestCard card = NewPerson();
  Type(card, "ФамилияЛат", QString::fromStdU16String(u"ЛФХК"));  // Х has no Latin key
  Type(card, "ИмяЛат", QString::fromStdU16String(u"d'a"));
  card.record->UpdateRecord();
  EXPECT_EQ(card.Field("ФамилияЛат")->AsString(), "KAR");
  EXPECT_EQ(card.Field("ИмяЛат")->AsString(), "d'a");
}

TEST_F(PersonCardsTest, ACardThatMayNotChangeHasTheButtonDisabled) {
  Add("PERSON", {{"КодЛица", 1}, {"Фамилия", "ЩУКИН"}});
  for (TRowCommand command : {ROW_MODIFY, ROW_VIEW}) {
    GuestCard card = NewPerson("PERSON", command);
    EXPECT_EQ(FindComponentOfClass<TButton>(card.form.get(), "Button_Transliterate")->Enabled(),
              command == ROW_MODIFY);
  }
}

TEST_F(PersonCardsTest, TheHostSidesRecordChecksItsINN) {
  GuestCard card = NewPerson("HOSTSIDE");
  card.Field("Фамилия")->SetAsString("ИЛЬИН");
  card.Field("ИНН")->SetAsString("12345");
  ShownMessages shown;
  EXPECT_THROW(GetRecordController(card.record.get())->ValidateRecord(), EAbortValidation);
  EXPECT_EQ(shown.texts, std::vector<std::string>{"Поле ИНН должно содержать 12 арабских цифр"});
}

}  // namespace
