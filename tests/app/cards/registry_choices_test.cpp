// The choice lists of the foreign guest's registration card, on a card with
// the two choosers and their real choice windows over engine tables: the
// identity document offered from the guest's own documents (and the
// context that tells the document card whether the guest is stateless),
// and the residence document's types by the guest's group, without the
// visa-regime type while no visa is needed and without the event type
// unless one event covers the registration date; choosing the visa-regime
// type warns.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "app/cards/registry_document_choice.h"
#include "app/cards/registry_residence_document.h"
#include "core/bus/bus.h"
#include "guestdomain/forms/document_card.h"
#include "tests/app/cards/choice_window.h"
#include "tests/app/records/lock_tables.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/deadline.h"
#include "tests/support/shown_messages.h"
#include "tests/support/table_rows.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/choice/choice_form.h"
#include "uiframework/forms/choice/choice_validation.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/input/contexts.h"

namespace {

using testsupport::AddRow;
using testsupport::Day;

constexpr char kChoicesFrame[] = "{TEST-REGISTRY-CHOICES}";

void DescribeWithStateNames(TSchemaDef* d) {
  DescribeLockTables(d);
  ksttest::demo::UseNamed(d->FindSubSchemaAddr("S_STATE"), "РодПадеж",
                          "Наименование в родительном падеже", indASCII, 60, kVisLeft,
                          ksttest::demo::kInput);
}

std::string Chooser(const char* Name, const char* Field, int Top, const char* Table,
                    const char* Key) {
  return std::string("  object ") + Name +
         ": TDBEditFrame\r\n    Left = 4\r\n    Top = " + std::to_string(Top) +
         "\r\n    Width = 380\r\n    Height = 40\r\n    Caption = 'Поле'\r\n"
         "    DataSource = EXTERNAL.DataSource_Main\r\n    FieldName = '" +
         Field + "'\r\n    object Input_" + Name +
         ": TInput_DBObjectChoice\r\n      TableName = '" + Table + "'\r\n      KeyName = '" + Key +
         "'\r\n    end\r\n  end\r\n";
}

class RegistryChoices : public GuestCardTest {
 protected:
  RegistryChoices() : GuestCardTest(DescribeWithStateNames) {}
  void SetUp() override {
    GuestCardTest::SetUp();
    AddFrame(
        kChoicesFrame,
        "object Choices: TFrame\r\n  Width = 400\r\n  Height = 100\r\n" +
            Chooser("DBEditFrame_DocumentForeign", "ДокумИГ", 4, "DOCUMENT", "КодДокум") +
            Chooser("DBEditFrame_ConfirmingDocumentType", "КодВидДок", 50, "S_DOCUM", "КодВидДок") +
            "end\r\n");
    // State 100 has the visa regime, 101 not; 264 is statelessness.
    AddRow(Connection(), "S_STATE", {{"КодГос-ва", 100}, {"КодВъезда", 1}, {"РодПадеж", "Индии"}});
    AddRow(Connection(), "S_STATE", {{"КодГос-ва", 101}, {"КодВъезда", 2}});
    AddRow(Connection(), "S_STATE", {{"КодГос-ва", 264}, {"КодВъезда", 2}});
    AddRow(Connection(), "PERSON", {{"КодЛица", 1}, {"КодГос-ва", 100}});
    AddRow(Connection(), "PERSON", {{"КодЛица", 2}, {"КодГос-ва", 264}});
    AddRow(Connection(), "PERSON", {{"КодЛица", 3}, {"КодГос-ва", 101}});
    for (int key = 1; key <= 5; ++key) {
      AddRow(Connection(), "DOCUMENT", {{"КодДокум", key}, {"КодВидДок", 3}});
    }
    // Types 5, 37, 39 and 40 are for foreigners, 8 for the stateless.
    for (int type : {2, 3, 5, 8, 37, 39, 40}) {
      AddRow(Connection(), "S_DOCUM", {{"КодВидДок", type}});
    }
    for (int type : {5, 37, 39, 40}) {
      AddRow(Connection(), "GR_DOC", {{"КодВидДок", type}, {"КодГруппы", kForeignResidenceGroup}});
    }
    AddRow(Connection(), "GR_DOC", {{"КодВидДок", 8}, {"КодГруппы", kStatelessResidenceGroup}});
    AddRow(Connection(), "S_EVENT",
           {{"КодСобыт", 1}, {"Дата с", Day(2025, 6, 1)}, {"Дата по", Day(2025, 6, 30)}});
    // Person 1 was registered with documents 1 and 2, person 2 with 3.
    AddRow(Connection(), "REGISTRY",
           {{"КодРегистр", 1}, {"КодЛица", 1}, {"ДокумИГ", 1}, {"ДатаРегист", Day(2025, 6, 10)}});
    AddRow(Connection(), "REGISTRY", {{"КодРегистр", 2}, {"КодЛица", 1}, {"ДокумИГ", 2}});
    AddRow(Connection(), "REGISTRY", {{"КодРегистр", 3}, {"КодЛица", 2}, {"ДокумИГ", 3}});
    card_ = OpenCard("REGISTRY", kChoicesFrame, ROW_MODIFY);
  }
  void TearDown() override {
    card_ = {};
    GuestCardTest::TearDown();
  }
  TDBObjectChoice* Choice(const char* Frame) {
    auto* frame = As<TDBEditFrame>(FindComponentByName(card_.form.get(), Frame, true));
    return As<TDBObjectChoice>(frame->Controller()->Control());
  }
  // The keys that the chooser's window offers; InWindow runs while it shows.
  std::set<int> Offered(const char* Frame, const char* Key,
                        const std::function<void()>& InWindow = {}) {
    TChoiceWindow shown;
    return OfferedKeys(Choice(Frame), Key, shown, [&] {
      browser_ = shown.Browser;
      window_ = shown.Form;
      if (InWindow) InWindow();
    });
  }
  std::set<int> Types() { return Offered("DBEditFrame_ConfirmingDocumentType", "КодВидДок"); }
  TField* F(const char* Name) { return card_.Field(Name); }

  GuestCard card_;
  TCustomForm* window_ = nullptr;
  TTableBrowser* browser_ = nullptr;
};

TEST_F(RegistryChoices, TheIdentityDocumentIsOfferedFromTheGuestsOwnDocuments) {
  new TFHRegistryIdentityDocumentChoice(card_.form.get());
  card_->Edit();
  F("ДокумИГ")->SetAsInteger(5);  // the current one is always offered
  struct Case {
    int person;
    std::set<int> offered;
    const char* context;
  };
  for (const Case& c : {Case{1, {1, 2, 5}, kForeignIdentityDocumentContext},
                        Case{2, {3, 5}, kStatelessIdentityDocumentContext}}) {
    SCOPED_TRACE(c.person);
    F("КодЛица")->SetAsInteger(c.person);
    bool context = false;
    EXPECT_EQ(Offered("DBEditFrame_DocumentForeign", "КодДокум",
                      [&] { context = IsContextExists(Application(), c.context); }),
              c.offered);
    EXPECT_TRUE(context);
  }
  EXPECT_FALSE(IsContextExists(Application(), kStatelessIdentityDocumentContext));
}

// A document is chosen by what it is: its type reads as the type's name,
// and the window starts on the document's number, its meaningful field.
TEST_F(RegistryChoices, TheDocumentsWindowShowsTheTypesNameAndStartsOnTheNumber) {
  {
    Owned<TDataSet> types(Connection()->OpenDataSet("S_DOCUM", true));
    ASSERT_TRUE(types->Locate("КодВидДок", {Variant(int32_t{3})}, 0));
    types->Edit();
    types->FieldByName("ВидДокум")->SetAsString("Национальный паспорт");
    types->Post();
  }
  std::vector<std::string> titles, first;
  std::string focused;
  Offered("DBEditFrame_DocumentForeign", "КодДокум", [&] {
    Application()->ProcessMessages();
    TMDBGrid* grid = browser_->Grid();
    for (int c = 0; c < grid->Columns()->Count(); ++c) {
      titles.push_back(grid->Columns()->Items(c)->Title()->Caption());
      first.push_back(grid->Cells(c, 0));
    }
    if (TField* field = grid->SelectedField()) focused = field->FieldName();
  });
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles[0], "Вид документа");
  EXPECT_EQ(first[0], "Национальный паспорт");
  EXPECT_EQ(focused, "НомерДокум");
}

TEST_F(RegistryChoices, ResidenceTypesFollowTheGuestsGroupVisaAndEvents) {
  new TFHConfirmingDocumentTypeRequest(card_.form.get());
  new TFHConfirmingDocumentFields(card_.form.get());
  // A visa-regime guest whose document wants a visa: group 3 with type 39;
  // the one event covers the registration date, so type 37 too.
  EXPECT_EQ(Types(), (std::set<int>{5, 37, 39, 40}));
  card_->Edit();
  F("ДатаРегист")->SetAsDateTime(Day(2025, 7, 10));
  EXPECT_EQ(Types(), (std::set<int>{5, 39, 40}));
  // A foreigner without the visa regime: not type 39.
  F("КодЛица")->SetAsInteger(3);
  EXPECT_EQ(Types(), (std::set<int>{5, 40}));
  F("ДатаРегист")->SetAsDateTime(Day(2025, 6, 10));
  EXPECT_EQ(Types(), (std::set<int>{5, 37, 40}));
  // A stateless guest: group 10.
  F("КодЛица")->SetAsInteger(2);
  EXPECT_EQ(Types(), (std::set<int>{8}));
  // No guest: every type.
  F("КодЛица")->Clear();
  EXPECT_EQ(Types(), (std::set<int>{2, 3, 5, 8, 37, 39, 40}));
}

TEST_F(RegistryChoices, ChoosingTheVisaRegimeTypeWarnsOnceItChanges) {
  auto* validator = new TFHConfirmingDocumentChoiceValidator(card_.form.get());
  Owned<TDataSet> types(Connection()->OpenDataSet("S_DOCUM", true));
  auto choose = [&](int Type) {
    for (types->First(); types->FieldByName("КодВидДок")->AsInteger() != Type;) types->Next();
    TEvent_DBObjectChoice_Validate data{Connection(), Choice("DBEditFrame_ConfirmingDocumentType"),
                                        types.get(), true};
    ShownMessages shown;
    SendEvent(data.Choice, kEvDBObjectChoiceValidate, &data);
    return shown.texts;
  };
  card_->Edit();
  F("КодЛица")->SetAsInteger(1);
  EXPECT_TRUE(choose(5).empty());
  const std::vector<std::string> warning = {
      "Для лиц с гражданством Индии установлен визовый режим въезда в РФ.\r\nВ случае наличия "
      "визы её обязательно надо ввести."};
  EXPECT_EQ(choose(39), warning);
  F("КодВидДок")->SetAsInteger(39);
  EXPECT_TRUE(choose(39).empty());  // already the type
  // A state without a name in the genitive: the warning is empty.
  F("КодЛица")->SetAsInteger(3);
  F("КодВидДок")->SetAsInteger(5);
  EXPECT_EQ(validator->VisaRegimeWarning(), "");
}

}  // namespace
