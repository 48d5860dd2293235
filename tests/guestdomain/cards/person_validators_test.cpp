/*
 * Exercises the checks of personal names and of the birth date on one-row in-memory datasets. Each
 * test creates its dataset, puts it into edit state, attaches one validator to its controller and
 * compares the rejection text, empty on acceptance.
 */
#include "guestdomain/cards/person_validators.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/classes/fields.h"
#include "platform/os/wall_clock.h"
#include "tests/support/array_dataset.h"
#include "uiframework/input/record_control.h"

namespace {

// The rejection of the field's check; empty when accepted.
std::string Check(TDataSetRecordController* Controller, TField* Field) {
  // Just the validation exception becomes a text; others go on to gtest and fail the test.
  try {
    Controller->ValidateField(Field, false, nullptr);
  } catch (EAbortValidation& e) {
    return e.Message();
  }
  return {};
}

TEST(PersonValidatorsTest, NamesByAlphabet) {
  auto ds = MakeOwned<TArrayDataSet>();
  // The validator gets no field names and chooses by these: the first is held to Russian letters
  // even in lower case, the second to Latin ones, and the third is left unchecked.
  for (const char* name : {"фамилия", "ИмяЛат", "Примечание"}) {
    ds->FieldDefs()->Add(name, ftString, 40);
  }
  ds->AddRow({Null(), Null(), Null()});
  ds->Open();
  ds->Edit();
  TDataSetRecordController* controller = GetRecordController(ds.get());
  new TFIOValidator(controller);
  const std::string russian =
      "Поле 'фамилия' может содержать только русские буквы, пробел, цифры и символы \\, /, -, '";
  const std::string latin =
      "Поле 'ИмяЛат' может содержать только латинские буквы, пробел, цифры и символы \\, /, -, '";
  struct Case {
    const char* field;
    const char* text;
    std::string expected;
  };
  // The character set is checked before the first letter: "Smith" also starts wrongly but gets the
  // message about permitted characters, while "1Иванов" has permitted ones and fails on its start.
  // Outer spaces do not count, and a text of spaces passes as empty.
  const Case cases[] = {
      {"фамилия", "Иванов-Петров", ""},
      {"фамилия", "О'Нил", ""},
      {"фамилия", "Ёжиков / Ежов", ""},
      {"фамилия", "Иван0в", ""},
      {"фамилия", "  Иванов  ", ""},
      {"фамилия", "   ", ""},
      {"фамилия", "-Иванов", "Поле 'фамилия' должно начинаться с русской буквы"},
      {"фамилия", "1Иванов", "Поле 'фамилия' должно начинаться с русской буквы"},
      {"фамилия", "Smith", russian},
      {"фамилия", "Иванов.", russian},
      {"ИмяЛат", "D'ARTAGNAN", ""},
      {"ИмяЛат", "Jean-Luc\\2", ""},
      {"ИмяЛат", "Иван", latin},
      {"ИмяЛат", "'Ivan", "Поле 'ИмяЛат' должно начинаться с латинской буквы"},
      {"Примечание", "#1", ""},
  };
  for (const Case& c : cases) {
    ds->FieldByName(c.field)->SetAsString(c.text);
    EXPECT_EQ(Check(controller, ds->FieldByName(c.field)), c.expected) << c.field << " " << c.text;
  }
  ds->Cancel();
}

TEST(PersonValidatorsTest, BirthDateNotAfterToday) {
  os::ManualWallClock clock(int64_t{1797595200} * 1000000000);  // 18 December 2026, noon UTC
  // Destroyed before clock, which it points to.
  os::ScopedWallClock scoped(&clock);
  auto ds = MakeOwned<TArrayDataSet>();
  ds->FieldDefs()->Add("ДатаРожден", ftDate);
  ds->AddRow({Null()});
  ds->Open();
  ds->Edit();
  TDataSetRecordController* controller = GetRecordController(ds.get());
  new TBirthDateValidator(controller);
  TField* birth = ds->FieldByName("ДатаРожден");
  EXPECT_EQ(Check(controller, birth), "");
  TDateTime day = 0;
  TryEncodeDate(2026, 12, 18, day);
  birth->SetAsDateTime(day);
  EXPECT_EQ(Check(controller, birth), "");
  // TDateTime counts days, so adding 1 gives 19 December, the first date refused.
  birth->SetAsDateTime(day + 1);
  EXPECT_EQ(Check(controller, birth), "Дата рождения не должна быть больше текущей даты.");
  ds->Cancel();
}

}  // namespace
