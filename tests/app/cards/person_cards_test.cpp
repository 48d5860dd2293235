// The cards of documents, foreign guests and citizens of Russia with the
// program's handlers, on their stored layouts over engine tables: the state
// a document type presets, the link sections of registrations and legal
// representatives, and a person's correction with its state, its marks and
// its end at the next scroll. Each card is drawn for a look.
#include <gtest/gtest.h>

#include "app/cards/disable_access.h"
#include "app/cards/kalo_document.h"
#include "app/cards/person_correction.h"
#include "app/records/lock_checkers.h"
#include "app/records/record_locks.h"
#include "app/workspace/workspace_attach.h"
#include "platform/rtl/exception.h"
#include "platform/widgets/stdctrls.h"
#include "tests/app/cards/person_cards_fixture.h"
#include "tests/support/picture_ink.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/sections/section.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/input/record_control.h"
#include "uiframework/input/row_commands.h"

namespace {

using testsupport::Day;

class DocumentCard : public PersonCardsTest {
 protected:
  // The lists follow the card at idle time.
  void Idle() {
    for (int i = 0; i < 20; ++i) GetIdleManager(card.form.get())->Perform();
  }
};

TEST_F(DocumentCard, TheInternalPassportTypePresetsRussiaAndLeavingItDropsOnlyThatState) {
  struct Case {
    Variant type, state;  // the stored document
    int32_t newType;
    Variant expectedState;
  };
  const Case cases[] = {
      {Null(), Null(), kRussianPassportType, Variant(int32_t{172})},
      {Variant(int32_t{3}), Variant(int32_t{50}), kRussianPassportType, Variant(int32_t{172})},
      {Variant(int32_t{9}), Variant(int32_t{172}), 3, Null()},
      {Variant(int32_t{9}), Variant(int32_t{50}), 3, Variant(int32_t{50})},
      {Variant(int32_t{3}), Variant(int32_t{172}), 5, Variant(int32_t{172})},
  };
  int recNo = 0;
  for (const Case& c : cases) {
    AddRow("DOCUMENT", {{"КодДокум", ++recNo}, {"КодВидДок", c.type}, {"КодГос-ва", c.state}});
  }
  recNo = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(++recNo);
    Open("DOCUMENT", kDocumentLayout, "CardHandlers_DOCUMENT", ROW_MODIFY, recNo);
    // Opening a stored document changes nothing.
    EXPECT_EQ(F("КодГос-ва")->IsNull(), c.state.IsNull());
    Edit();
    F("КодВидДок")->SetAsInteger(c.newType);
    const TField* state = F("КодГос-ва");
    if (c.expectedState.IsNull()) {
      EXPECT_TRUE(state->IsNull());
    } else {
      EXPECT_EQ(state->AsInteger(), c.expectedState.ToInt64());
    }
    card = {};
  }
}

TEST_F(DocumentCard, ANewDocumentComesWithItsStateAndItsSections) {
  Open("DOCUMENT", kDocumentLayout, "CardHandlers_DOCUMENT", ROW_INSERT);
  EXPECT_TRUE(F("КодГос-ва")->IsNull());
  F("КодВидДок")->SetAsInteger(kRussianPassportType);
  EXPECT_EQ(F("КодГос-ва")->AsInteger(), 172);
  EXPECT_EQ(SectionCaption("Section_DOCUMENT_REGISTRY_HOSTSIDE"), "Лица, проходящие по документу");
  QImage image = Draw(card.form.get(), "document_card_new.png");
  EXPECT_TRUE(Inked(image, QRect(0, 0, image.width(), image.height() / 2)));
}

TEST_F(DocumentCard, ANewRecordThatComesWithTheTypeGetsTheState) {
  card.list.reset(Connection()->OpenDataSet("DOCUMENT", true));
  card.record.reset(Connection()->OpenDataSet("DOCUMENT", true));
  card.record->Append();
  card.record->FieldByName("КодВидДок")->SetAsInteger(kRussianPassportType);
  card.form.reset(
      CreateFormByCommand(card.list.get(), card.record.get(), kDocumentLayout, ROW_INSERT));
  ASSERT_TRUE(AttachCardBySlot("CardHandlers_DOCUMENT", card, ROW_INSERT));
  EXPECT_EQ(F("КодГос-ва")->AsInteger(), 172);
}

// The section's form as the user's click makes it.
TCustomForm* SectionForm(GuestCard& Card, const char* Name) {
  auto* section = As<TSection>(TryFindComponentByName(Card.form.get(), Name, true));
  EXPECT_NE(section, nullptr) << Name;
  if (section == nullptr) return nullptr;
  section->CheckAssignForm();
  return section->Form();
}

TTableBrowser* Browser(TCustomForm* Form, const char* Name) {
  return As<TTableBrowser>(TryFindComponentByName(Form, Name, true));
}

// The rows a browser lists.
int Rows(TTableBrowser* Browser) {
  TDataSet* ds = Browser->GetDataSet();
  if (!ds->Active()) ds->Open();  // the browser opens it at idle time
  int n = 0;
  for (ds->First(); !ds->Eof(); ds->Next()) ++n;
  return n;
}

// The list's first row as "title=text" for each column, to the first empty
// cell (the dates this test leaves empty).
std::vector<std::string> Shown(TTableBrowser* List) {
  TMDBGrid* grid = List->Grid();
  Application()->ProcessMessages();
  std::vector<std::string> shown;
  for (int c = 0; c < grid->Columns()->Count() && !grid->Cells(c, 0).empty(); ++c)
    shown.push_back(grid->Columns()->Items(c)->Title()->Caption() + "=" + grid->Cells(c, 0));
  return shown;
}

// The table that viewing the list's first row opens; a new row or a copy
// stops silently.
std::string OpenedTable(TTableBrowser* List) {
  TDataSet* ds = List->GetDataSet();
  if (!ds->Active()) ds->Open();
  ds->First();
  for (TRowCommand command : {ROW_INSERT, ROW_DOUBLE}) {
    EXPECT_THROW(Owned<TDataSet>(PrepareRowCommand(ds, command, false)), EAbort);
  }
  Owned<TDataSet> opened(PrepareRowCommand(ds, ROW_VIEW, false));
  return opened ? GetTableName(opened.get()) : std::string();
}

TEST_F(DocumentCard, ThePersonsSectionsListRegistrationsAsPersonsAndTakeNoRepresentatives) {
  AddRow("DOCUMENT", {{"КодДокум", 1}, {"КодВидДок", 3}});
  AddRow("DOCUMENT", {{"КодДокум", 2}, {"КодВидДок", 3}});
  // Document 1: two foreign guests' registrations, one citizen's, one
  // representative; document 2: one of each.
  int key = 0;
  // All of them of person 7 or citizen 8, whom their rows open.
  AddRow("PERSON", {{"КодЛица", 7}});
  AddRow("PERS_RF", {{"КодЛицаРФ", 8}});
  for (int document : {1, 1, 2}) {
    AddRow("REGISTRY", {{"КодРегистр", ++key}, {"ДокумИГ", document}, {"КодЛица", 7}});
  }
  for (int document : {1, 2}) {
    AddRow("REG_RF", {{"КодРегРФ", ++key}, {"ДокумРФ", document}, {"КодЛицаРФ", 8}});
  }
  for (int document : {1, 2}) AddRow("LEG_REPR", {{"КодЗакПред", ++key}, {"КодДокум", document}});
  Open("DOCUMENT", kDocumentLayout, "CardHandlers_DOCUMENT", ROW_MODIFY);
  struct Case {
    const char* section;
    const char* list;
    const char* representatives;
    const char* referred;  // the table a row of the list opens
    int rows;              // of the list for document 1
  };
  const Case cases[] = {
      {"DesignedSection_Person", "TableBrowser_PersonByRegistry", "TableBrowser_PersonByLegRepr",
       "PERSON", 2},
      {"DesignedSection_PersRF", "TableBrowser_PersRFByRegRF", "TableBrowser_PersRFByLegRepr",
       "PERS_RF", 1},
  };
  TRCACDisableAccess access;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    TCustomForm* form = SectionForm(card, c.section);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), "Лица, проходящие по документу");
    TTableBrowser* list = Browser(form, c.list);
    TTableBrowser* representatives = Browser(form, c.representatives);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(representatives, nullptr);
    EXPECT_FALSE(list->get_Attr(kSectionBrowserAttr).IsNull()) << "no colouring";
    TDataSet* legRepr = representatives->GetDataSet();
    EXPECT_FALSE(legRepr->get_Attr(kAddingRefusedAttr).IsNull());
    EXPECT_TRUE(legRepr->get_Attr(kModifyingRefusedAttr).IsNull());
    legRepr->Open();
    EXPECT_FALSE(access.CheckAccess(legRepr, ROW_INSERT, true));
    EXPECT_FALSE(access.CheckAccess(legRepr, ROW_DOUBLE, true));
    EXPECT_TRUE(access.CheckAccess(legRepr, ROW_MODIFY, true));
    EXPECT_FALSE(access.CheckAccess(list->GetDataSet(), ROW_INSERT, true));
    EXPECT_TRUE(access.CheckAccess(list->GetDataSet(), ROW_MODIFY, true));
    // The lists follow the card's document.
    EXPECT_EQ(Rows(list), c.rows);
    EXPECT_EQ(OpenedTable(list), c.referred);
    EXPECT_EQ(Rows(representatives), 1);
    card->Next();
    Idle();
    EXPECT_EQ(Rows(list), 1);
    EXPECT_EQ(Rows(representatives), 1);
    card->First();
    Idle();
    EXPECT_EQ(Rows(list), c.rows);
    form->SetBounds(0, 0, 560, 320);
    Draw(As<TForm>(form), std::string(c.section) + ".png");
  }
}

class PersonCard : public PersonCardsTest {
 protected:
  void SetUp() override {
    PersonCardsTest::SetUp();
    const TDateTime today = Day(2025, 6, 10);
    for (int person = 1; person <= 5; ++person) AddRow("PERSON", {{"КодЛица", person}});
    // 1: accepted and departed, nothing pending.
    AddRegistration(1, 1, "T-1", today - 2, 0);
    // 2: accepted and staying: its own card corrects it.
    AddRegistration(2, 2, "T-2", Null(), 0);
    // 3: departed, but a send still awaits processing.
    AddRegistration(3, 3, "T-3", today - 1, 0);
    AddRow("REG_PROT", {{"КодЗаписи", 1}, {"КодРегистр", 3}, {"КодПроток", 1}});
    // 4 represents 5, whose registration was accepted and departed; a later
    // registration of 5 never sent does not change it.
    AddRow("LEG_REPR", {{"КодЗакПред", 1}, {"КодЛица", 4}});
    AddRegistration(4, 5, "T-4", today - 3, 1);
  }
  void AddRegistration(int Key, int Person, const Variant& Accepted, const Variant& Departed,
                       int Representative) {
    AddRow("REGISTRY",
           {{"КодРегистр", Key},
            {"КодЛица", Person},
            {"КодРегТер", Accepted},
            {"ДатаУбытия", Departed},
            {"КодЗакПред", Representative == 0 ? Null() : Variant(int32_t{Representative})},
            {"ДатаПост.", Day(2025, 6, 1)},
            {"ВремяПост.", 0.5}});
  }
  TButton* CorrectionButton() {
    return As<TButton>(TryFindComponentByName(card.form.get(), kPersonCorrectionButton, false));
  }
};

TEST_F(PersonCard, TheCorrectionIsOfferedForAPersonWhoseAcceptedStayCannotBeCorrectedOnItsCard) {
  const struct {
    int person;
    bool enabled;
  } cases[] = {{1, true}, {2, false}, {3, false}, {4, true}, {5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.person);
    Open("PERSON", kPersonLayout, "CardHandlers_PERSON", ROW_MODIFY, c.person);
    ASSERT_NE(CorrectionButton(), nullptr);
    EXPECT_EQ(CorrectionButton()->Enabled(), c.enabled);
    card = {};
  }
  // A view-only card offers nothing, nor does a new person's.
  Open("PERSON", kPersonLayout, "CardHandlers_PERSON", ROW_VIEW, 1);
  EXPECT_FALSE(CorrectionButton()->Enabled());
  card = {};
  Open("PERSON", kPersonLayout, "CardHandlers_PERSON", ROW_INSERT);
  EXPECT_FALSE(CorrectionButton()->Enabled());
}

TEST_F(PersonCard, ACorrectionLiftsTheExportLockUntilTheCardScrolls) {
  Open("PERSON", kPersonLayout, "CardHandlers_PERSON", ROW_MODIFY, 1);
  TDataSetRecordController* controller = GetRecordController(card.record.get());
  controller->SetRecordReadOnly(true);  // as the export lock leaves it
  TExportLockAccessChecker_Person lock;
  EXPECT_FALSE(lock.CheckAccess(card.record.get(), ROW_MODIFY, true));
  QImage image = Draw(card.form.get(), "person_card.png");
  EXPECT_TRUE(Inked(image, QRect(0, 0, image.width(), image.height() / 2)));
  CorrectionButton()->Click();
  EXPECT_FALSE(CorrectionButton()->Enabled());
  EXPECT_FALSE(card->get_Attr(kPersonCorrectionAttr).IsNull());
  EXPECT_FALSE(card->get_Attr(kExportLockLiftedAttr).IsNull());
  EXPECT_FALSE(controller->RecordReadOnly());
  EXPECT_TRUE(lock.CheckAccess(card.record.get(), ROW_MODIFY, true));
  // A record preparation during the correction keeps the button off.
  controller->SendPrepareRecord();
  EXPECT_FALSE(CorrectionButton()->Enabled());
  card->Next();
  EXPECT_TRUE(card->get_Attr(kPersonCorrectionAttr).IsNull());
  EXPECT_TRUE(card->get_Attr(kExportLockLiftedAttr).IsNull());
}

TEST_F(PersonCard, TheDocumentsSectionsListRegistrationsAsDocuments) {
  struct Case {
    const char* table;
    const char* layout;
    const char* slot;
    const char* list;
    const char* referred;  // the table a row of the list opens
    int representatives;   // rows of the second list
  };
  // Both persons' registrations show document 9, which their rows open, by
  // its type's name (two joins away), series and number.
  AddRow("S_DOCUM", {{"КодВидДок", 103}, {"ВидДокум", "Паспорт иностранного гражданина"}});
  AddRow("DOCUMENT",
         {{"КодДокум", 9}, {"КодВидДок", 103}, {"Серия", "E"}, {"НомерДокум", "12345678"}});
  {
    Owned<TDataSet> registrations(Connection()->OpenDataSet("REGISTRY", true));
    ASSERT_TRUE(registrations->Locate("КодРегистр", {Variant(int32_t{1})}, 0));
    registrations->Edit();
    registrations->FieldByName("ДокумИГ")->SetAsInteger(9);
    registrations->Post();
  }
  AddRow("PERS_RF", {{"КодЛицаРФ", 1}});
  AddRow("REG_RF", {{"КодРегРФ", 1}, {"КодЛицаРФ", 1}, {"ДокумРФ", 9}});
  AddRow("LEG_REPR", {{"КодЗакПред", 2}, {"КодЛицаРФ", 1}});
  const Case cases[] = {
      {"PERSON", kPersonLayout, "CardHandlers_PERSON", "TableBrowser_DocumentByRegistry",
       "DOCUMENT", 0},
      {"PERS_RF", kPersRFLayout, "CardHandlers_PERS_RF", "TableBrowser_DocumentByRegRF", "DOCUMENT",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    Open(c.table, c.layout, c.slot, ROW_MODIFY);
    TCustomForm* form = SectionForm(card, "DesignedSection_Document");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), "Документы");
    ASSERT_NE(Browser(form, c.list), nullptr);
    TTableBrowser* representatives = Browser(form, "TableBrowser_DocumentByLegRepr");
    ASSERT_NE(representatives, nullptr);
    EXPECT_FALSE(representatives->GetDataSet()->get_Attr(kAddingRefusedAttr).IsNull());
    // The person's own registration and representations.
    EXPECT_EQ(Rows(Browser(form, c.list)), 1);
    EXPECT_EQ(OpenedTable(Browser(form, c.list)), c.referred);
    EXPECT_EQ(Rows(representatives), c.representatives);
    const std::vector<std::string> shown = Shown(Browser(form, c.list));
    EXPECT_EQ(shown, (std::vector<std::string>{"Вид документа=Паспорт иностранного гражданина",
                                               "Серия=E", "Номер=12345678"}));
    form->SetBounds(0, 0, 560, 320);
    Draw(As<TForm>(form), std::string(c.table) + "_documents_section.png");
    if (std::string(c.table) == "PERS_RF") {
      QImage image = Draw(card.form.get(), "pers_rf_card.png");
      EXPECT_TRUE(Inked(image, QRect(0, 0, image.width(), image.height() / 2)));
    }
    card = {};
    // A new record's card has its section too.
    Open(c.table, c.layout, c.slot, ROW_INSERT);
    EXPECT_NE(SectionForm(card, "DesignedSection_Document"), nullptr);
    card = {};
  }
}

}  // namespace
