/*
 * Runs field validators for identity documents against records of a small engine database whose
 * schema is described here. The fixture fills GR_DOC, which ties document types to groups, and
 * every test opens one record in insert state, creates validators on that record's controller,
 * writes field values and reads the verdict through a helper that turns the validation exception
 * into its text. An empty string means the value was accepted, so a table of cases can hold
 * accepted and rejected input side by side. The records under test are cancelled at the end and so
 * are not posted.
 */
#include "guestdomain/cards/document_validators.h"

#include <gtest/gtest.h>

#include <string>

#include "dbui/datasets/mdb_table.h"
#include "guestdomain/cards/person_document_dates.h"
#include "tests/support/demo_schema_persons.h"
#include "tests/support/engine_connection.h"
#include "uiframework/input/record_control.h"

namespace {

// The result of TryEncodeDate is not looked at, so pass real calendar dates; a wrong one would go
// unreported here and surface as an odd case result.
TDateTime Date(int y, int m, int d) {
  TDateTime date = 0;
  TryEncodeDate(y, m, d, date);
  return date;
}

// The demo's persons and documents, and registrations that link a person
// and a document ("VISIT"). Document types 1..10 stand in the ten groups of
// the serial and number rules, in their order; 11 in none; 12 in the groups
// of Russian passports and of visas at once.
void Describe(TSchemaDef* d) {
  // The demo tables come first; VISIT then adds the two references under the field names that the
  // PERSON and DOCUMENT rows below also use for their keys.
  ksttest::AddPersonDemoTables(d);
  TSubSchema* visit = ksttest::demo::AddTable(d, "VISIT", "Регистрации", kSubKindEngine);
  for (const char* name : {"КодЛица", "КодДокум"}) {
    ksttest::demo::UseNamed(visit, name, name, indLongInt, 11, kVisRight, kSfData | kSfCanInput);
  }
  ksttest::demo::UseNamed(visit, "ДатаРегист", "Дата регистрации", indDate, 10, kVisCenter,
                          kSfData | kSfCanInput);
  // A byte that can hold more than a flag: in the date cases below a 2 lifts the issue date check,
  // while 1 and null leave it on.
  ksttest::demo::UseNamed(visit, "СвязьИГ", "Вписан", indByte, 3, kVisRight, kSfData | kSfCanInput);
}

class DocumentValidatorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Indexed by type minus one, so type 5 gets groups[4] = 20 and type 8 gets groups[7] = 25. The
    // order carries the meaning of the types in the cases below; inserting a group in the middle
    // shifts the later ones.
    const int groups[] = {16, 17, 18, 19, 20, 21, 22, 25, 53, 56};
    for (int type = 1; type <= 10; ++type)
      Add("GR_DOC", {{"КодВидДок", type}, {"КодГруппы", groups[type - 1]}});
    // Group 25 is appended before 20, yet the last serial case expects the passport message for
    // type 12. Insertion order is therefore not what decides between the two.
    Add("GR_DOC", {{"КодВидДок", 12}, {"КодГруппы", 25}});
    Add("GR_DOC", {{"КодВидДок", 12}, {"КодГруппы", 20}});
  }
  // Opens the table anew for one row and posts it, so the row is stored before a validator looks
  // for it. Fields that are not listed are not written, which is how person 4 ends up without a
  // birth date.
  void Add(const char* table, std::initializer_list<std::pair<const char*, Variant>> values) {
    Owned<TMeridDB_Table> t(db_.Connection()->OpenDataSet(table, true));
    t->Append();
    for (const auto& [name, value] : values) t->FieldByName(name)->SetAsVariant(value);
    t->Post();
  }
  // A new record of Table in insert state, with its controller.
  Owned<TMeridDB_Table> NewRecord(const char* table) {
    Owned<TMeridDB_Table> t(db_.Connection()->OpenDataSet(table, true));
    t->Append();
    return t;
  }
  // The rejection of the field's check; empty when accepted.
  static std::string Check(TField* Field) {
    // EAbortValidation alone is caught; another exception, such as one from a misspelt field name,
    // leaves the helper and fails the test instead of passing for a rejection.
    try {
      GetRecordController(Field->DataSet())->ValidateField(Field, false, nullptr);
    } catch (EAbortValidation& e) {
      return e.Message();
    }
    return {};
  }

  // A member of the fixture, so gtest builds it anew for each test, before SetUp writes the groups
  // into it.
  EngineConnection db_{Describe};
};

TEST_F(DocumentValidatorsTest, SerialAndNumberByTheTypesGroup) {
  Owned<TMeridDB_Table> doc = NewRecord("DOCUMENT");
  // The pointer is not kept: construction attaches the validator to the controller, and
  // ValidateField reaches it from there. The names tell it which fields hold the serial, the
  // number and the type.
  new TDocumentNumberAndSerialValidator(GetRecordController(doc.get()), "Серия", "НомерДокум",
                                        "КодВидДок");
  const std::string ussrNumber =
      "Поле \"Номер\" паспорта СССР заполнено неверно! Номер представляет собой число из "
      "диапазона 500001—750000.";
  const std::string rfSerial =
      "Поле \"Серия\" паспорта РФ заполнено неверно! Серия представляет собой четырёхзначное "
      "число.";
  const std::string refugeeSerial =
      "Поле \"Серия\" удостоверения беженца заполнено неверно! Серия представляет собой одну "
      "букву латинского или русского алфавита, или 2 цифры.";
  const std::string permitSerial =
      "Поле \"Серия\" вида на жительство ИГ заполнено неверно! Серия представляет собой число "
      "82 или 83.";
  const std::string stateless =
      "Поле \"Серия\" вида на жительство ЛБГ заполнено неверно! Серия представляет собой \r\n"
      " - две русские буквы;\r\n - русскую букву и арабскую цифру;\r\n - арабскую цифру и "
      "русскую букву;\r\n - две арабские цифры.";
  const std::string visa = "Поле \"Серия\" визы заполнено неверно!";
  struct Case {
    int type;
    const char* field;
    const char* text;
    std::string expected;  // empty: accepted; else the message or its beginning
  };
  // Limits are tried from both sides: 500001 and 750000 pass, 500000 and 750001 do not. Several
  // cases show that the whole text has to match: 5000010 begins with a valid number, and "4506\n"
  // has just a line break too many. "8|" and "Ж|" make sure that a bar is not taken for one of the
  // permitted characters.
  const Case cases[] = {
      {1, "НомерДокум", "500000", ussrNumber},
      {1, "НомерДокум", "500001", ""},
      {1, "НомерДокум", "750000", ""},
      {1, "НомерДокум", "750001", ussrNumber},
      {1, "НомерДокум", "5000010", ussrNumber},
      {1, "Серия", "XIV-АБ", ""},
      {1, "Серия", "123-ёЁ", ""},
      {1, "Серия", "1234-АБ",
       "Поле \"Серия\" паспорта СССР заполнено неверно! Серия представляет собой \r\n - число из "
       "одной—восьми римских цифр, дефис, две русские буквы;\r\n - число из одной—трёх арабских "
       "цифр, дефис, две русские буквы."},
      {2, "Серия", "Ж", ""},
      {2, "Серия", "q", ""},
      {2, "Серия", "12", ""},
      {2, "Серия", "ЖЖ", refugeeSerial},
      {2, "Серия", "1Ж", refugeeSerial},
      {2, "НомерДокум", "1234567", ""},
      {2, "НомерДокум", "12345",
       "Поле \"Номер\" удостоверения беженца заполнено неверно! Номер "
       "представляет собой 6 или 7 цифр."},
      {3, "Серия", "82", ""},
      {3, "Серия", "83", ""},
      {3, "Серия", "8|", permitSerial},
      {3, "Серия", "84", permitSerial},
      {4, "Серия", "ЖЖ", ""},
      {4, "Серия", "Ж1", ""},
      {4, "Серия", "1ё", ""},
      {4, "Серия", "12", ""},
      {4, "Серия", "Ж|", stateless},
      {4, "Серия", "Q1", stateless},
      {5, "Серия", "4506", ""},
      {5, "Серия", "45 06", rfSerial},
      {5, "Серия", "4506\n", rfSerial},
      {5, "НомерДокум", "123456", ""},
      {5, "НомерДокум", "12345",
       "Поле \"Номер\" паспорта РФ заполнено неверно! Номер "
       "представляет собой шестизначное число."},
      {6, "Серия", "12", ""},
      {7, "НомерДокум", "1234567", ""},
      {7, "Серия", "1", "Поле \"Серия\" загран. паспорта нового образца заполнено неверно!"},
      {8, "Серия", "12", ""},
      {8, "Серия", "ЖЖ", ""},
      {8, "Серия", "Ж-7", ""},
      {8, "Серия", "Ж-IV", ""},
      {8, "Серия", "Ж-X", visa},
      {8, "Серия", "ж", visa},
      {9, "Серия", "90", ""},
      {9, "Серия", "91",
       "Поле \"Серия\" Вида на жительство ЛБГ (с биометрией) заполнено неверно! "
       "Серия представляет собой число 90."},
      {10, "Серия", "любая", ""},
      {10, "НомерДокум", "123456789012", ""},
      {10, "НомерДокум", "12345678",
       "Поле \"Номер\" удостоверения личности гражданина Республики "
       "Казахстан заполнено неверно!"},
      {11, "Серия", "что угодно", ""},
      {12, "Серия", "ЖЖ", rfSerial},  // the first row of its groups decides
  };
  for (const Case& c : cases) {
    // The type is set before the check because it selects the rule. One record serves all cases,
    // so the other text field may still hold an earlier value; that does no harm, since just the
    // named field is validated.
    doc->FieldByName("КодВидДок")->SetAsInteger(c.type);
    doc->FieldByName(c.field)->SetAsString(c.text);
    const std::string message = Check(doc->FieldByName(c.field));
    // Comparing the beginning lets a case give part of a long message. With an empty expectation
    // this compares "" with "" and passes whatever the message is.
    EXPECT_EQ(message.substr(0, c.expected.size()), c.expected)
        << "type " << c.type << " " << c.field << " " << c.text;
    // Covers what the prefix comparison cannot see: a rejection where acceptance was expected.
    EXPECT_EQ(message.empty(), c.expected.empty()) << c.text;
  }
  // Type 5 accepts nothing but four digits in the cases above, so an accepted empty serial shows
  // that the rule was skipped, not met.
  doc->FieldByName("КодВидДок")->SetAsInteger(5);
  doc->FieldByName("Серия")->Clear();
  EXPECT_EQ(Check(doc->FieldByName("Серия")), "") << "an empty serial is not checked";
  doc->Cancel();
}

TEST_F(DocumentValidatorsTest, VisaIdentifierAfterATwoDigitSerial) {
  Owned<TMeridDB_Table> doc = NewRecord("DOCUMENT");
  // No field names are passed, so the validator finds the serial and the identifier by itself. The
  // document type stays unset in this test; the serial decides.
  new TFVVisaIdentifier(GetRecordController(doc.get()));
  TField* id = doc->FieldByName("ИдентВизы");
  struct Case {
    Variant serial;
    Variant id;
    bool rejected;
  };
  // The identifier is demanded after exactly two digits: "12" without it is rejected, while "1Ж"
  // has a letter, "123" is too long and a null serial asks for nothing.
  const Case cases[] = {
      {"12", Null(), true},   {"12", "AB123", false},  {"1Ж", Null(), false},
      {"123", Null(), false}, {Null(), Null(), false},
  };
  for (const Case& c : cases) {
    doc->FieldByName("Серия")->SetAsVariant(c.serial);
    // Written even when null, so that the "AB123" of the second case does not stay in the field
    // for the later ones.
    id->SetAsVariant(c.id);
    const std::string message = Check(id);
    EXPECT_EQ(!message.empty(), c.rejected) << c.serial.ToString();
    if (c.rejected) {
      EXPECT_EQ(message, "Поле 'Идентификатор визы' обязательно для заполнения");
    }
  }
  doc->Cancel();
}

TEST_F(DocumentValidatorsTest, PersonDocumentDates) {
  // Document 10 is issued on 9 May 2000, one day before this birth, and document 11 on the birth
  // day itself, which is the first date accepted.
  Add("PERSON", {{"КодЛица", 1}, {"ДатаРожден", Date(2000, 5, 10)}});
  // born one day before the limit of a registration on 15.03.2026, and on it
  Add("PERSON", {{"КодЛица", 2}, {"ДатаРожден", Date(2012, 2, 14)}});
  Add("PERSON", {{"КодЛица", 3}, {"ДатаРожден", Date(2012, 2, 15)}});
  Add("PERSON", {{"КодЛица", 4}});
  // Document 12, issued on 1 March 2012, is later than the births of persons 2 and 3. The issue
  // date rule is thus satisfied for both, and a rejection can come just from the age rule.
  Add("DOCUMENT", {{"КодДокум", 10}, {"КодВидДок", 5}, {"ДатаВыдачи", Date(2000, 5, 9)}});
  Add("DOCUMENT", {{"КодДокум", 11}, {"КодВидДок", 5}, {"ДатаВыдачи", Date(2000, 5, 10)}});
  Add("DOCUMENT", {{"КодДокум", 12}, {"КодВидДок", 16}, {"ДатаВыдачи", Date(2012, 3, 1)}});
  Owned<TMeridDB_Table> visit = NewRecord("VISIT");
  TDataSetRecordController* controller = GetRecordController(visit.get());
  // Both validators sit on the same controller and look at the same document reference, so one
  // Check runs through both rules, and the message tells which one refused.
  new TFVPersonDocumentDates(controller, "СвязьИГ", "PERSON", "КодЛица", "КодЛица", "КодДокум");
  new TFVRussianPersonDocumentDatesByAge(controller, "PERSON", "КодЛица", "КодЛица", "КодДокум");
  const std::string early =
      "Дата выдачи документа, удостоверяющего личность, не должна быть меньше даты рождения!";
  const std::string age =
      "Для лиц, достигших 14-летнего возраста, свидетельство о рождении не является документом, "
      "удостоверяющим личность!";
  struct Case {
    const char* what;
    Variant person, document, entered;
    std::string expected;
  };
  // The last four cases lack something to compare: a birth date, a stored document, a document
  // reference or a person. Missing data is accepted, not reported. The age limit lies 14 years and
  // one month before the registration: 15.03.2026 gives 15.02.2012, so a birth on 14.02.2012 is
  // refused and one on 15.02.2012 passes.
  const Case cases[] = {
      {"issued before birth", 1, 10, Null(), early},
      {"entered in another's document", 1, 10, 2, ""},
      {"entered flag of 1", 1, 10, 1, early},
      {"issued on the birth day", 1, 11, Null(), ""},
      {"certificate, born before the limit", 2, 12, Null(), age},
      {"certificate, born on the limit", 3, 12, Null(), ""},
      {"no birth date", 4, 10, Null(), ""},
      {"no such document", 1, 99, Null(), ""},
      {"no document", 1, Null(), Null(), ""},
      {"no person", Null(), 10, Null(), ""},
  };
  visit->FieldByName("ДатаРегист")->SetAsDateTime(Date(2026, 3, 15));
  for (const Case& c : cases) {
    visit->FieldByName("КодЛица")->SetAsVariant(c.person);
    visit->FieldByName("КодДокум")->SetAsVariant(c.document);
    visit->FieldByName("СвязьИГ")->SetAsVariant(c.entered);
    EXPECT_EQ(Check(visit->FieldByName("КодДокум")), c.expected) << c.what;
  }
  // Restores the pair of the first case, person 1 with document 10, which is refused on the
  // document field. The last case left the person null, and acceptance with that would prove
  // nothing.
  visit->FieldByName("КодЛица")->SetAsInteger(1);
  visit->FieldByName("КодДокум")->SetAsInteger(10);
  EXPECT_EQ(Check(visit->FieldByName("КодЛица")), "") << "only the document reference is checked";
  visit->Cancel();
}

}  // namespace
