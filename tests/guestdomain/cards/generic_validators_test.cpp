/*
 * Checks validators that are not tied to one card, on a single in-memory record held in edit state
 * under a fixed clock. Tests attach validators to the record's controller, set fields and read the
 * rejection text, empty when the value passes; one rule is also called directly as a function. The
 * record and the clock belong to the fixture, so validators attached in one test do not reach the
 * next.
 */
#include "guestdomain/cards/generic_validators.h"

#include <gtest/gtest.h>

#include <string>

#include "core/exceptions/exceptions.h"
#include "guestdomain/cards/number_validators.h"
#include "platform/classes/fields.h"
#include "platform/os/wall_clock.h"
#include "tests/support/array_dataset.h"
#include "uiframework/input/record_control.h"

namespace {

// Days of December 2026, the month of the fixed clock: Day(18) is today, Day(17) is past and
// Day(19) is future.
TDateTime Day(int d) {
  TDateTime date = 0;
  TryEncodeDate(2026, 12, d, date);
  return date;
}

// A card's record: a date, a master with two dependent fields, INN and SNILS.
// Today is 18 December 2026.
class GenericValidatorsTest : public ::testing::Test {
 protected:
  // Definitions come before the row, and the row has seven nulls for the seven fields. The dataset
  // is opened before the labels are set, because they are put on its fields, and Edit lets the
  // tests write values.
  void SetUp() override {
    ds_->FieldDefs()->Add("Выдан", ftDate);
    ds_->FieldDefs()->Add("Окончание", ftDate);
    ds_->FieldDefs()->Add("Вид", ftInteger);
    ds_->FieldDefs()->Add("Первый", ftString, 10);
    ds_->FieldDefs()->Add("Второй", ftString, 10);
    ds_->FieldDefs()->Add("ИНН", ftString, 12);
    ds_->FieldDefs()->Add("СНИЛС", ftString, 14);
    ds_->AddRow(std::vector<Variant>(7, Null()));
    ds_->Open();
    ds_->Edit();
    // Labels differ from the field names on purpose, so a message shows which of the two it was
    // built from.
    ds_->FieldByName("Первый")->SetDisplayLabel("Серия");
    ds_->FieldByName("Второй")->SetDisplayLabel("Номер");
    controller_ = GetRecordController(ds_.get());
  }
  void TearDown() override { ds_->Cancel(); }
  TField* F(const char* name) { return ds_->FieldByName(name); }
  // The rejection of the field's check; empty when accepted.
  std::string Check(const char* name) {
    try {
      controller_->ValidateField(F(name), false, nullptr);
    } catch (EAbortValidation& e) {
      return e.Message();
    }
    return {};
  }

  // Seconds since 1970 turned into nanoseconds: noon UTC of 18 December 2026. int64_t keeps the
  // product, about 1.8e18, within range.
  os::ManualWallClock clock_{int64_t{1797595200} * 1000000000};
  // Declared after clock_, hence destroyed before it; the installed pointer does not outlive the
  // clock.
  os::ScopedWallClock scoped_{&clock_};
  Owned<TArrayDataSet> ds_ = MakeOwned<TArrayDataSet>();
  TDataSetRecordController* controller_ = nullptr;
};

TEST_F(GenericValidatorsTest, DependentFieldsRequired) {
  // The master is empty, so nothing is demanded. The names are written in another case than the
  // definitions and still have to find their fields in the calls below.
  EXPECT_EQ(CheckDependentFieldsRequired(ds_.get(), "Вид", {"первый", "ВТОРОЙ"}), "");
  F("Вид")->SetAsInteger(1);
  EXPECT_EQ(CheckDependentFieldsRequired(ds_.get(), "Вид", {"первый", "ВТОРОЙ"}),
            "Поле 'Серия' должно иметь значение\r\nПоле 'Номер' должно иметь значение");
  // A read-only field cannot be filled by the user, so its line drops out of the message although
  // it is still empty.
  F("Второй")->SetReadOnly(true);
  EXPECT_EQ(CheckDependentFieldsRequired(ds_.get(), "Вид", {"первый", "ВТОРОЙ"}),
            "Поле 'Серия' должно иметь значение");
  // Needed for the last check of this test: the second field must be writable and empty, so that
  // just the empty master explains its acceptance.
  F("Второй")->SetReadOnly(false);

  new TFVDependentFieldsRequired(controller_, "Вид", {"Первый", "Второй"});
  EXPECT_EQ(Check("Первый"), "Поле 'Серия' обязательно для заполнения");
  EXPECT_EQ(Check("Выдан"), "") << "not a dependent field";
  F("Первый")->SetAsString("АБ");
  EXPECT_EQ(Check("Первый"), "");
  F("Вид")->Clear();
  EXPECT_EQ(Check("Второй"), "") << "the master is empty";
}

TEST_F(GenericValidatorsTest, DatesNotInTheFutureTakeTheirTitles) {
  // A title replaces the whole opening of the message; without one it is built as "Дата " plus the
  // field name. Both lookups ignore case, as the names here show.
  auto* validator = new TDenyDatesGreaterThanCurrentValidator(controller_, {"окончание", "Выдан"});
  validator->Titles()->AddTitle("ВЫДАН", "Дата выдачи паспорта");
  F("Выдан")->SetAsDateTime(Day(19));
  F("Окончание")->SetAsDateTime(Day(20));
  EXPECT_EQ(
      Check("Выдан"),
      "Дата выдачи паспорта (19.12.2026) не должна быть больше текущей (18 декабря 2026 г.).");
  EXPECT_EQ(Check("Окончание"),
            "Дата Окончание (20.12.2026) не должна быть больше текущей (18 декабря 2026 г.).")
      << "no title and no schema: the field name";
  // Today itself is allowed; the 19th was the first day refused.
  F("Выдан")->SetAsDateTime(Day(18));
  EXPECT_EQ(Check("Выдан"), "");
}

TEST_F(GenericValidatorsTest, SequenceRelationAndCallbackValidators) {
  // The final true forbids equal dates, so 20.12 against 20.12 is rejected below.
  new TDateTimeSequenceValidator(controller_, {{"Выдан", "выдачи"}, {"Окончание", "окончания"}},
                                 true);
  // The %s takes the case ending of the word, which gives "Дата окончания" in the message.
  new TFVDateRelationToCurrentDate(controller_, "Окончание", "дат%s окончания", cdtmGreaterEqual);
  // "АБ" is stored with the validator and handed to the callback as Text, so one callback can
  // serve several fields with different data.
  new TCallbackFieldValidator(
      controller_, "Первый",
      [](TField* Field, const std::string& Text) {
        if (Field->AsString() != Text) throw EAbortValidation("не " + Text);
      },
      "АБ");
  F("Выдан")->SetAsDateTime(Day(20));
  F("Окончание")->SetAsDateTime(Day(20));
  EXPECT_EQ(Check("Выдан"),
            "Дата выдачи (20.12.2026) не может быть равна дате окончания (20.12.2026).");
  // 17 December breaks two rules at once: it precedes the issue date of the 20th and it is before
  // today, the 18th. The message shows which validator came first.
  F("Окончание")->SetAsDateTime(Day(17));
  EXPECT_EQ(Check("Окончание"), "Дата окончания не должна быть меньше текущей даты.")
      << "the newest validator checks first";
  F("Первый")->SetAsString("ВГ");
  EXPECT_EQ(Check("Первый"), "не АБ");
  F("Первый")->SetAsString("АБ");
  EXPECT_EQ(Check("Первый"), "");
}

TEST_F(GenericValidatorsTest, SequenceNamesAreAllOrNone) {
  // Names must be given for all entries or for none: here a date name is missing in the second
  // entry, next a time name, and last the single date name. As the constructor throws, the new
  // expression releases the memory itself.
  EXPECT_THROW(new TDateTimeSequenceValidator(controller_, {{"Выдан", "а"}, {"", "б"}}, false),
               ESContractViolated);
  EXPECT_THROW(new TDateTimeSequenceValidator(
                   controller_, {{"Выдан", "Время", "а"}, {"Окончание", "", "б"}}, false),
               ESContractViolated);
  EXPECT_THROW(new TDateTimeSequenceValidator(controller_, {{"", "а"}}, false), ESContractViolated);
}

TEST_F(GenericValidatorsTest, INNAndSNILS) {
  new TINNValidator(controller_);
  new TGuestcoreSNILSValidator(controller_);
  struct Case {
    const char* field;
    Variant value;
    std::string expected;
  };
  // In 500123456750 the first ten digits give the weighted sum 214, which leaves 5 modulo 11, and
  // the first eleven give 219, which leaves 10 and counts as 0; hence the ending 50, and 51 fails.
  // The SNILS digits 112233445 sum to 95 with weights 9 down to 1. A null INN passes, a null SNILS
  // does not.
  const Case cases[] = {
      {"ИНН", Null(), ""},
      {"ИНН", "500123456750", ""},
      {"ИНН", "50012345675", "Поле ИНН должно содержать 12 арабских цифр"},
      {"ИНН", "50012345675Ж", "Поле ИНН должно содержать 12 арабских цифр"},
      {"ИНН", "500123456751", "Неверное значение контрольной суммы ИНН!"},
      {"СНИЛС", "112-233-445 95", ""},
      {"СНИЛС", Null(), "Некорректное значение СНИЛС!"},
      {"СНИЛС", "112-233-445 96", "Некорректное значение СНИЛС!"},
  };
  for (const Case& c : cases) {
    F(c.field)->SetAsVariant(c.value);
    EXPECT_EQ(Check(c.field), c.expected) << c.field << " " << c.value.ToString();
  }
}

// The company variant decides the kind by the record.
class CompanyINN : public TINNValidator {
 public:
  using TINNValidator::TINNValidator;

 protected:
  TINNKind GetNeededINNKind() override { return innCompany; }
};

TEST_F(GenericValidatorsTest, INNOfACompany) {
  // The overridden kind changes the expected length from 12 to 10 as well as the checksum.
  // 77070838Ж3 has ten characters but one is a letter; 7707083894 has ten digits, but its sum 267
  // leaves 3 modulo 11, not 4.
  new CompanyINN(controller_);
  F("ИНН")->SetAsString("77070838Ж3");
  EXPECT_EQ(Check("ИНН"), "Поле ИНН должно содержать 10 арабских цифр");
  F("ИНН")->SetAsString("7707083894");
  EXPECT_EQ(Check("ИНН"), "Неверное значение контрольной суммы ИНН!");
}

}  // namespace
