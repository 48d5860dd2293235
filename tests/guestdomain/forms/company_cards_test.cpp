// The organisation and foreign-address cards built from their frames and
// drawn, with their validators on the record as the guest domain's wiring
// puts them there.
#include <gtest/gtest.h>

#include "guestdomain/cards/company_validators.h"
#include "guestdomain/cards/foreign_address_validator.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/picture_ink.h"
#include "tests/support/shown_messages.h"
#include "uiframework/input/field_validator.h"
#include "uiframework/input/record_control.h"

namespace {

constexpr char kCompanyFrame[] = "{B2734C4D-E5E0-4B04-AA71-449901C66565}";
constexpr char kForeignAddressFrame[] = "{4EA6ADB8-CCCE-49F3-A439-50389A751167}";

class CompanyCardsTest : public GuestTablesCardTest {
 protected:
  // The card's record check as the user sees it: the message box of its
  // rejection, empty when accepted.
  std::string Rejection() {
    // Has to exist before the check runs, since it collects the boxes shown during its lifetime. A
    // rejection shows its box and then aborts; the abort is swallowed here so the text can be
    // returned, while other exceptions still fail the test. If several boxes appear, the last one
    // counts.
    ShownMessages shown;
    try {
      GetRecordController(card.record.get())->ValidateRecord();
    } catch (EAbort&) {
    }
    return shown.texts.empty() ? std::string() : shown.texts.back();
  }
};

TEST_F(CompanyCardsTest, TheOrganisationCardChecksItsNumbersAndIsDrawn) {
  Add("COMPANY", {{"НазвОрганз", "ООО \"Гостиница\""},
                  {"ВидОрганиз", 2},
                  {"ИНН", "7707083893"},
                  {"ОГРН", "1027700132195"},
                  {"КодПричПос", "773601001"},
                  {"ЮрАдрес", 1}});
  card = OpenCard("COMPANY", kCompanyFrame, ROW_MODIFY);
  card->Edit();
  // Puts the validators on the record's controller by hand, so that `Rejection` runs them through
  // the ordinary record check.
  CreateGuestcoreFieldValidators_Company(GetRecordController(card.record.get()));
  EXPECT_EQ(Rejection(), "");
  // The same 13-digit number, 1027700132195, passes with kind 2 and is refused with kind 1, which
  // wants 15 digits. The expected length therefore depends on the kind field.
  F("ВидОрганиз")->SetAsInteger(1);
  EXPECT_EQ(Rejection(), "ОГРН должен состоять из 15 цифр.");
  // Back to the accepted kind before drawing, so the picture shows a valid card.
  F("ВидОрганиз")->SetAsInteger(2);
  QImage image = Draw(card.form.get(), "company_card.png");
  EXPECT_TRUE(Inked(image, QRect(0, 0, image.width(), image.height() / 2)));
}

TEST_F(CompanyCardsTest, TheForeignAddressCardWantsOnePartAndIsDrawn) {
  // One filled part, the settlement, is enough for the validator.
  Add("FRG_ADDR", {{"КодГос-ва", 250}, {"ИнострНП", "Париж"}});
  card = OpenCard("FRG_ADDR", kForeignAddressFrame, ROW_MODIFY);
  card->Edit();
  new TForeignAddressIsNotEmptyValidator(GetRecordController(card.record.get()));
  EXPECT_EQ(Rejection(), "");
  QImage image = Draw(card.form.get(), "foreign_address_card.png");
  EXPECT_TRUE(Inked(image, QRect(0, 0, image.width(), image.height() / 2)));
  // Removes the single filled part. The country code 250 is still there, which shows that a
  // country alone doesn't make an address. The picture was taken before this, with the settlement
  // in it.
  F("ИнострНП")->Clear();
  EXPECT_EQ(Rejection(),
            "Необходимо заполнить хотя бы одно из полей: \"Регион\", \"Населённый пункт\", "
            "\"Дополнение адреса\"");
}

}  // namespace
