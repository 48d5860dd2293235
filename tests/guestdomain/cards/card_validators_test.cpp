// The validators of the document, organisation and foreign-address cards
// on in-memory records, driven through their record controller as a card
// drives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guestdomain/cards/company_validators.h"
#include "guestdomain/cards/document_date_validator.h"
#include "guestdomain/cards/foreign_address_validator.h"
#include "platform/classes/fields.h"
#include "platform/os/wall_clock.h"
#include "tests/support/array_dataset.h"
#include "uiframework/input/record_control.h"

namespace {

// The rejection of the field's check (or, without a field, of the record's);
// empty when accepted.
std::string Rejection(TDataSetRecordController* Controller, TField* Field) {
  try {
    if (Field != nullptr) {
      Controller->ValidateField(Field, false, nullptr);
    } else {
      Controller->ValidateRecord();
    }
  } catch (EAbortValidation& e) {
    return e.Message();
  }
  return {};
}

// One record being edited, every field empty.
Owned<TArrayDataSet> EditedRecord(const std::vector<std::pair<const char*, TFieldType>>& Fields) {
  auto ds = MakeOwned<TArrayDataSet>();
  std::vector<Variant> row;
  for (const auto& [name, type] : Fields) {
    ds->FieldDefs()->Add(name, type, type == ftString ? 20 : 0);
    row.push_back(Null());
  }
  ds->AddRow(row);
  ds->Open();
  ds->Edit();
  return ds;
}

TDateTime Day(int Y, int M, int D) {
  TDateTime day = 0;
  TryEncodeDate(Y, M, D, day);
  return day;
}

TEST(DocumentDateValidatorTest, IssuedNotAfterTodayValidNotBeforeTodayIssuedBeforeExpiry) {
  os::ManualWallClock clock(int64_t{1797595200} * 1000000000);  // 18 December 2026, noon UTC
  os::ScopedWallClock scoped(&clock);
  Owned<TArrayDataSet> ds = EditedRecord({{"ДатаВыдачи", ftDate}, {"СрокДейств", ftDate}});
  TDataSetRecordController* controller = GetRecordController(ds.get());
  new TDocumentDateValidator(controller);
  TField* issue = ds->FieldByName("ДатаВыдачи");
  TField* expiry = ds->FieldByName("СрокДейств");
  const TDateTime today = Day(2026, 12, 18);
  struct Case {
    const char* what;
    Variant issue, expiry;
    TField* checked;
    bool refused;
  };
  const Case cases[] = {
      {"issued today", today, Null(), issue, false},
      {"issued tomorrow", today + 1, Null(), issue, true},
      {"expires today", Null(), today, expiry, false},
      {"expired yesterday", Null(), today - 1, expiry, true},
      {"expires on its issue day", today, today, issue, true},
      {"the same pair checked at the expiry", today, today, expiry, true},
      {"issued before it expires", today - 3, today + 30, issue, false},
      {"expires before it is issued", today + 1, today, expiry, true},
  };
  for (const Case& c : cases) {
    issue->SetAsVariant(c.issue);
    expiry->SetAsVariant(c.expiry);
    EXPECT_EQ(!Rejection(controller, c.checked).empty(), c.refused) << c.what;
  }
  issue->SetAsDateTime(today + 1);
  expiry->Clear();
  EXPECT_EQ(Rejection(controller, issue),
            "Дата выдачи документа не должна быть больше текущей даты.");
  ds->Cancel();
}

class CompanyValidatorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateGuestcoreFieldValidators_Company(controller);
    ds->FieldByName("ЮрАдрес")->SetAsInteger(1);
  }
  void TearDown() override { ds->Cancel(); }
  std::string Check(const char* Field, const Variant& Kind, const Variant& Value) {
    ds->FieldByName("ВидОрганиз")->SetAsVariant(Kind);
    ds->FieldByName(Field)->SetAsVariant(Value);
    return Rejection(controller, ds->FieldByName(Field));
  }

  Owned<TArrayDataSet> ds = EditedRecord({{"ВидОрганиз", ftInteger},
                                          {"ИНН", ftString},
                                          {"ОГРН", ftString},
                                          {"КодПричПос", ftString},
                                          {"ЮрАдрес", ftInteger},
                                          {"КодИнАдрес", ftInteger}});
  TDataSetRecordController* controller = GetRecordController(ds.get());
};

TEST_F(CompanyValidatorsTest, NumbersFollowTheKindOfTheOrganisation) {
  const std::string ogrn15 = "ОГРН должен состоять из 15 цифр.";
  const std::string ogrn13 = "ОГРН должен состоять из 13 цифр.";
  const std::string required = "Поле 'КодПричПос' обязательно для заполнения";
  struct Case {
    const char* field;
    Variant kind, value;
    std::string expected;
  };
  const Case cases[] = {
      {"ОГРН", 1, "1027700132195", ogrn15},
      {"ОГРН", 1, "304500116000157", ""},
      {"ОГРН", 2, "1027700132195", ""},
      {"ОГРН", 2, "304500116000157", ogrn13},
      {"ОГРН", 2, "10277001321A5", ogrn13},
      {"ОГРН", 3, "12", ""},
      {"ОГРН", Null(), "12", ""},
      {"ОГРН", 1, Null(), ""},
      // An entrepreneur's INN is a person's, a legal entity's a company's.
      {"ИНН", 1, "500100732259", ""},
      {"ИНН", 1, "7707083893", "Поле ИНН должно содержать 12 арабских цифр"},
      {"ИНН", 2, "7707083893", ""},
      {"ИНН", 2, "7707083890", "Неверное значение контрольной суммы ИНН!"},
      {"ИНН", 3, "12345", ""},
      {"КодПричПос", 2, Null(), required},
      {"КодПричПос", 2, "773601001", ""},
      {"КодПричПос", 1, Null(), ""},
      {"КодПричПос", 3, Null(), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Check(c.field, c.kind, c.value), c.expected)
        << c.field << " of kind " << c.kind.ToString() << ": " << c.value.ToString();
  }
}

TEST_F(CompanyValidatorsTest, ALegalAddressRussianOrForeignIsRequired) {
  const std::string missing = "Юридический адрес обязателен для заполнения.";
  EXPECT_EQ(Check("ЮрАдрес", 2, Null()), missing);
  EXPECT_EQ(Check("КодИнАдрес", 2, Null()), missing);
  EXPECT_EQ(Check("КодИнАдрес", 2, 5), "");
  EXPECT_EQ(Check("ЮрАдрес", 2, 7), "");
  ds->FieldByName("КодИнАдрес")->Clear();
  EXPECT_EQ(Check("ЮрАдрес", 1, Null()), missing) << "whatever the kind";
}

TEST(ForeignAddressValidatorTest, OneOfThePartsIsEnough) {
  Owned<TArrayDataSet> ds = EditedRecord({{"КодГос-ва", ftInteger},
                                          {"ИносРегион", ftString},
                                          {"ИнострНП", ftString},
                                          {"ДополАдрес", ftString}});
  TDataSetRecordController* controller = GetRecordController(ds.get());
  new TForeignAddressIsNotEmptyValidator(controller);
  ds->FieldByName("КодГос-ва")->SetAsInteger(56);
  EXPECT_EQ(Rejection(controller, nullptr),
            "Необходимо заполнить хотя бы одно из полей: \"Регион\", \"Населённый пункт\", "
            "\"Дополнение адреса\"");
  for (const char* part : {"ИносРегион", "ИнострНП", "ДополАдрес"}) {
    ds->FieldByName(part)->SetAsString("Paris");
    EXPECT_EQ(Rejection(controller, nullptr), "") << part;
    ds->FieldByName(part)->Clear();
  }
  ds->Cancel();
}

}  // namespace
