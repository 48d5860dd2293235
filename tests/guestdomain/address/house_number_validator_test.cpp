#include "guestdomain/address/house_number_validator.h"

#include <gtest/gtest.h>

#include "guestdomain/address/address_utils.h"
#include "platform/classes/fields.h"
#include "platform/classes/memory_dataset.h"
#include "uiframework/input/record_control.h"

namespace {

TEST(HouseNumbers, SplitIntoNumberAndLetter) {
  struct Case {
    const char* text;
    bool ok;
    int64_t number;
    const char* letter;
  };
  const Case cases[] = {
      {"12а", true, 12, "а"},
      {"65000", true, 65000, ""},
      {"65001", false, 65001, ""},
      {"а12", false, 0, "а12"},
      {"", false, 0, ""},
      {"0", false, 0, ""},
      {"99999999999999999999", false, kMaxHouseNumber + 1, ""},
  };
  for (const Case& c : cases) {
    int64_t number = -1;
    std::string letter = "x";
    EXPECT_EQ(SplitHouseNumberAndLetter(c.text, number, letter), c.ok) << c.text;
    EXPECT_EQ(number, c.number) << c.text;
    EXPECT_EQ(letter, c.letter) << c.text;
  }
}

TEST(HouseNumbers, TheValidatorNormalisesAndRefuses) {
  struct Case {
    const char* typed;
    const char* stored;   // after the check
    const char* refusal;  // empty: accepted
  };
  const Case cases[] = {
      {"12а", "12а", ""},
      {"0012 а", "12а", ""},
      {"000", "", ""},
      {"65001", "65001", SHouseNumberTooLarge},
      {"а12", "а12", SHouseNumberMustStartWithDigit},
  };
  auto ds = MakeOwned<TInMemoryDataSet>();
  ds->FieldDefs()->Add("НомерДома", ftString, 15);
  ds->FieldDefs()->Add("Другое", ftString, 15);
  ds->Open();
  TDataSetRecordController* controller = GetRecordController(ds.get());
  new TCompositeHouseNumberFieldValidator(controller, "НомерДома");
  for (const Case& c : cases) {
    ds->Append();
    ds->FieldByName("НомерДома")->SetAsString(c.typed);
    ds->FieldByName("Другое")->SetAsString("а12");  // not its field: never refused
    std::string refusal;
    try {
      controller->ValidateRecord();
    } catch (const EAbortValidation& e) {
      refusal = e.Message();
      EXPECT_EQ(e.Field(), ds->FieldByName("НомерДома"));
    }
    EXPECT_EQ(refusal, c.refusal) << c.typed;
    EXPECT_EQ(ds->FieldByName("НомерДома")->AsString(), c.stored) << c.typed;
    ds->Cancel();
  }
}

}  // namespace
