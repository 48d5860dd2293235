// The document of stay on the registration card of a foreign guest: the
// panel index of each type, the field states of each index against the
// table of the document's rules, the panels shown, and what a post clears.
#include "guestdomain/forms/residence_document.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "guestdomain/forms/is_entered_flag.h"
#include "guestdomain/forms/issued_by_switch.h"
#include "platform/widgets/controls.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/array_dataset.h"
#include "tests/support/picture_ink.h"
#include "tests/support/shown_messages.h"
#include "uiframework/input/record_control.h"

namespace {

TEST(ResidencePanelIndexTest, EachKindOfDocumentHasItsPanel) {
  struct Case {
    Variant type;
    int32_t index;
  };
  const Case cases[] = {{Null(), 0}, {2, 2},  {13, 3}, {37, 4}, {36, 5},
                        {39, 6},     {40, 7}, {1, 8},  {21, 8}, {5, 1}};
  auto ds = MakeOwned<TArrayDataSet>();
  ds->FieldDefs()->Add("КодВидДок", ftSmallint);
  for (const Case& c : cases) ds->AddRow({c.type});
  ds->Open();
  for (const Case& c : cases) {
    EXPECT_EQ(GetDocResidencePanelIndex(ds.get()), c.index) << c.type.ToString();
    ds->Next();
  }
}

// The states of the thirteen fields by panel index, as the rules of the
// document of stay give them (0 disabled, 1 enabled, 2 required).
const std::vector<std::pair<const char*, const char*>> kExpectedStates = {
    {"ВидДокум", "000000200"},   {"ДатаВыдачи", "022000122"}, {"ДатаРеш", "010200002"},
    {"ДействС", "002020120"},    {"ИдентВизы", "001020120"},  {"Категория", "002000020"},
    {"КодЦелиВиз", "002000020"}, {"Кратность", "002000020"},  {"НомерДокум", "022012222"},
    {"НомерРеш", "010200002"},   {"Серия", "011000101"},      {"Срок", "011000011"},
    {"СрокДейств", "022222122"},
};
// A type of each index; type 5 defines required fields (group 4), type 6
// does not.
const Variant kTypeOfIndex[] = {Null(), 5, 2, 13, 37, 36, 39, 40, 21};
const char* const kPanelOfIndex[] = {"Panel_Visa",    "Panel_Common",      "Panel_Visa",
                                     "Panel_RVP_IG",  "Panel_FanPassport", "Panel_ABTC",
                                     "Panel_Unknown", "Panel_EVisa",       "Panel_Common"};

class RegistrationCardTest : public GuestTablesCardTest {
 protected:
  void SetUp() override {
    GuestTablesCardTest::SetUp();
    for (auto [type, group] : {std::pair{5, 4}, std::pair{21, 4}})
      Add("GR_DOC", {{"КодВидДок", type}, {"КодГруппы", group}});
    // The types a test posts must be in the dictionary: the type field's
    // chooser refuses a key it cannot find.
    for (int type : {2, 36})
      Add("S_DOCUM", {{"КодВидДок", type}, {"ВидДокум", "Вид " + std::to_string(type)}});
    Add("REGISTRY", {{"N регистр", 1}, {"КодВидДок", 2}});
    card = OpenCard("REGISTRY", kRegistrationFrame, ROW_MODIFY);
    card->Edit();
    InstallGuestcoreFormHandlers_Registry(card.form.get());
    card.form->Show();
    QCoreApplication::processEvents();
  }
  bool Shown(const char* Name) {
    return FindComponentOfClass<TControl>(card.form.get(), Name)->Visible();
  }
  // The state of a field as the card shows it.
  char State(const char* Name) {
    TField* field = F(Name);
    if (!IsFieldEnabled(field)) return IsFieldRequired(field) ? '!' : '0';
    return IsFieldRequired(field) ? '2' : '1';
  }
};

TEST_F(RegistrationCardTest, EveryIndexEnablesRequiresAndShowsByTheRules) {
  std::vector<std::string> states(kExpectedStates.size());
  for (int index = 0; index < kDocResidencePanelCount; ++index) {
    F("КодВидДок")->SetAsVariant(kTypeOfIndex[index]);
    for (size_t f = 0; f < kExpectedStates.size(); ++f)
      states[f] += State(kExpectedStates[f].first);
    for (const char* panel : kPanelOfIndex)
      EXPECT_EQ(Shown(panel), panel == std::string(kPanelOfIndex[index])) << index << " " << panel;
    EXPECT_EQ(Shown("Panel_ConfirmingDocumentIssuedBy"), std::string("010100111")[index] == '1')
        << index;
    EXPECT_EQ(Shown("Panel_SerialNumber"), std::string("111000101")[index] == '1') << index;
    EXPECT_EQ(Shown("Panel_SerialNumber_EVisa"), index == 7) << index;
  }
  for (size_t f = 0; f < kExpectedStates.size(); ++f)
    EXPECT_EQ(states[f], kExpectedStates[f].second) << kExpectedStates[f].first;
}

TEST_F(RegistrationCardTest, AnotherTypeWithoutRequiredFieldsOnlyEnables) {
  F("КодВидДок")->SetAsInteger(6);
  for (const char* name : {"ДатаВыдачи", "НомерДокум", "СрокДейств"})
    EXPECT_EQ(State(name), '1') << name;
  F("КодВидДок")->SetAsInteger(5);
  for (const char* name : {"ДатаВыдачи", "НомерДокум", "СрокДейств"})
    EXPECT_EQ(State(name), '2') << name;
}

TEST_F(RegistrationCardTest, APostAfterAVisaBecameAnAPECCardClearsTheVisaData) {
  TDateTime day = 0;
  TryEncodeDate(2030, 5, 1, day);
  const std::vector<std::pair<const char*, Variant>> visa = {
      {"Категория", 1},          {"КодЦелиВиз", 3},
      {"Кратность", 2},          {"ИдентВизы", "12345"},
      {"ДействС", day},          {"ДатаВыдачи", day - 9},
      {"Серия", "77"},           {"Срок", 90},
      {"НомерДокум", "1234567"}, {"СрокДейств", day + 90},
      {"КемВыдан", "Посольство"}};
  for (const auto& [name, value] : visa) F(name)->SetAsVariant(value);
  F("КодВидДок")->SetAsInteger(36);
  {
    ShownMessages shown;
    card->Post();
    EXPECT_TRUE(shown.texts.empty()) << shown.texts.front();
  }
  for (const char* cleared : {"Категория", "КодЦелиВиз", "Кратность", "ИдентВизы", "ДействС",
                              "ДатаВыдачи", "Серия", "Срок", "КемВыдан"})
    EXPECT_TRUE(Stored("REGISTRY", 1, cleared).IsNull()) << cleared;
  EXPECT_EQ(Stored("REGISTRY", 1, "НомерДокум").ToString(), "1234567");
  EXPECT_EQ(Stored("REGISTRY", 1, "СрокДейств").ToDouble(), day + 90);
}

TEST_F(RegistrationCardTest, TheCardIsDrawnForAVisaAndForATemporaryResidencePermit) {
  QImage visa = Draw(card.form.get(), "registration_visa.png");
  EXPECT_TRUE(Inked(visa, QRect(0, 0, visa.width(), visa.height() / 2)));
  F("КодВидДок")->SetAsInteger(13);
  QImage permit = Draw(card.form.get(), "registration_type13.png");
  EXPECT_NE(visa, permit);
}

}  // namespace
