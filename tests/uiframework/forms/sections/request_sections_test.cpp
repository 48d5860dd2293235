// Sections over engine tables through the test connection: a person's card
// table PERSON and three detail tables, NOTES (a unique link: a linked
// record), DOCS (a plain index: a browser) and VISITS (the link field
// named ГОСТЬ); the automatic sections, the request that limits them to the
// card's record, their data check, their cards and browsers, the empty-card
// panel, and a designed section's stored frame.
#include "uiframework/forms/sections/request_sections.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/components/fields_layout.h"
#include "kalo_test_paths.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_dataset.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/dbctrls.h"
#include "platform/widgets/stdctrls.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/denying_authorization.h"
#include "tests/support/field_description_answer.h"
#include "tests/support/file_bytes.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"
#include "uiframework/datasets/dataset_layout.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/joint_change.h"
#include "uiframework/datasets/master_detail.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/cards/automatic_card.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/grids/grid_layout.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/layouts/form_resizer.h"
#include "uiframework/forms/layouts/layout_manager.h"
#include "uiframework/forms/layouts/section_browser_layout.h"
#include "uiframework/forms/sections/auto_sections.h"
#include "uiframework/forms/sections/designed_section.h"
#include "uiframework/forms/sections/section_list.h"
#include "uiframework/forms/sections/section_page_control.h"
#include "uiframework/forms/sections/workspace_insert_button.h"
#include "uiframework/forms/text/text_box.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/input/record_control.h"
#include "uiframework/requests/dataset_limits.h"

namespace {

using dbtest::AddSchemaField;
using dbtest::AddTable;
using dbtest::Use;

// The field definitions are created once and shared by the tables, and the flags given to Use
// decide what a field means in a table. ЛИЦО is the main field of PERSON, and its use in the other
// tables is what links them to the card. The caller receives a raw pointer.
TSchemaDef* PersonSchema(const std::string& folder) {
  auto* d = new TSchemaDef;
  d->PutDataBaseName("HOTEL");
  d->PutDataBasePath(folder);
  // The name serves as the caption too, so a table that wants another one passes it to Use.
  const auto field = [&](const char* name, DataType type, uint16_t size) {
    return AddSchemaField(d, new tpSchemaField(d), name, name, type, size);
  };
  constexpr uint32_t kTyped = kSfData | kSfCanInput | kSfCanEdit | kSfShowInGrid;
  constexpr uint8_t kAll = kSubCanAdd | kSubCanEdit | kSubCanDelete;
  tpSchemaField* person = field("ЛИЦО", indLongInt, 11);
  tpSchemaField* text = field("ТЕКСТ", indASCII, 30);
  tpSchemaField* number = field("НОМЕР", indLongInt, 11);
  TSubSchema* people = AddTable(d, "PERSON", "Лица", kSubKindEngine, kAll);
  Use(people, person, kSfMain | kSfUnique);
  Use(people, text, kTyped);
  TSubSchema* notes = AddTable(d, "NOTES", "Заметки", kSubKindEngine, kAll);
  Use(notes, number, kSfMain | kSfUnique | kSfAutoAssign);
  // Unique but not the main field: a person has at most one note, which is what makes NOTES a
  // linked record and not a browser.
  Use(notes, person, kSfUnique | kSfCanInput | kSfCanEdit);
  Use(notes, text, kTyped);
  TSubSchema* docs = AddTable(d, "DOCS", "Документы", kSubKindEngine, kAll);
  Use(docs, number, kSfMain | kSfUnique | kSfAutoAssign);
  // A plain key allows several documents for one person, so this link gives a browser section.
  Use(docs, person, kSfKey | kSfCanInput | kSfCanEdit | kSfShowInGrid);
  Use(docs, text, kTyped);
  TSubSchema* visits = AddTable(d, "VISITS", "Визиты", kSubKindEngine, kAll);
  Use(visits, number, kSfMain | kSfUnique | kSfAutoAssign);
  // The same field under another name and caption within this table; the section caption later
  // mentions that name.
  Use(visits, person, kSfKey | kSfCanInput | kSfShowInGrid, "ГОСТЬ", "Гость");
  TSubSchema* rooms = AddTable(d, "ROOMS", "Номера", kSubKindEngine, kAll);
  // No field is marked as main, so ROOMS has no primary key and serves as the case without
  // sections.
  Use(rooms, text, kTyped);
  return d;
}

// Builds a bare card by hand: a form with a panel, and on it a section list whose source is the
// PERSON dataset. Person 1 has one note and three documents, person 2 has one visit, and the
// expected checks and counts below follow from these rows.
class RequestSections : public WidgetsTest {
 protected:
  void SetUp() override {
    InstallAppEventHandler(kEvExtractFieldSpec, ProcToEventHandler(&AnswerFieldSpec));
    StartComponentLoader();
    InstallFormsLibrary(true);
    SetComeBackgroundTime();
    // The engine row takes raw bytes, so the text is converted to the OEM code page first. The
    // string has to stay alive for the call because c_str() points into it.
    const std::string text = os::AnsiToOem("заметка");
    for (int32_t p : {1, 2}) dbtest::EngineDb::Add(db.Table("PERSON"), {{"ЛИЦО", p}});
    dbtest::EngineDb::Add(db.Table("NOTES"), {{"НОМЕР", 1}, {"ЛИЦО", 1}},
                          {{"ТЕКСТ", text.c_str()}});
    for (int32_t n : {1, 2, 3})
      dbtest::EngineDb::Add(db.Table("DOCS"), {{"НОМЕР", n}, {"ЛИЦО", 1}});
    // The row is filled by the field's schema name ЛИЦО, although VISITS itself calls the field
    // ГОСТЬ.
    dbtest::EngineDb::Add(db.Table("VISITS"), {{"НОМЕР", 1}, {"ЛИЦО", 2}});
    people.reset(OpenTable(&connection, "PERSON"));
    source.SetDataSet(people.get());
    card = MakeOwned<TForm>();
    card->SetBounds(0, 0, 600, 420);
    region = new TPanel(card.get());
    // Owner and parent are set separately: the card owns both the panel and the list, while the
    // list is displayed inside the panel.
    region->SetParent(card.get());
    region->SetAlign(alClient);
    list = new TSectionList(card.get());
    list->SetParent(region);
    list->SetAlign(alTop);
    list->SetDataSource(&source);
  }
  void TearDown() override {
    // The card goes first because its sections still refer to the source. Then the source lets go
    // of the dataset, and after that the dataset can be freed; the library and the loader are shut
    // down last.
    card.reset();
    source.SetDataSet(nullptr);
    people.reset();
    InstallFormsLibrary(false);
    StopComponentLoader();
    RemoveAppEventHandler(kEvExtractFieldSpec, ProcToEventHandler(&AnswerFieldSpec));
  }
  // Finds the section by its table and returns null when there is none. Sections that are not
  // limited by a request fail the cast and are passed over.
  TSection_RequestLimited* Section(const std::string& Table) {
    for (TSection* s : list->Sections())
      if (auto* r = As<TSection_RequestLimited>(s); r != nullptr && r->TableName() == Table)
        return r;
    return nullptr;
  }

  dbtest::EngineDb db{&PersonSchema};
  TAuthSelectConnection connection{db.db};
  Owned<TDataSet> people;
  TDataSource source;
  Owned<TForm> card;
  // Both belong to the card and dangle once TearDown has reset it.
  TPanel* region = nullptr;
  TSectionList* list = nullptr;
};

TEST_F(RequestSections, TheSchemaGivesOneSectionPerDetailTableOfItsKind) {
  const TTablePathArray paths = SearchSectionsDetailTables(&source);
  ASSERT_EQ(paths.size(), 3u);
  // The last path is the one for VISITS, the detail table added last among those linked to PERSON.
  const TTablePathRec& visits = paths.back();
  EXPECT_EQ(visits.DetailTableName, "VISITS");
  // The link field's name differs from the master's ЛИЦО, so the caption says in which role the
  // person appears; NOTES and DOCS keep their plain table captions.
  EXPECT_EQ(visits.Caption, "Визиты {как ГОСТЬ}");
  EXPECT_EQ(visits.MasterTableName, "PERSON");
  EXPECT_EQ(visits.MasterFieldName, "ЛИЦО");
  EXPECT_EQ(visits.DetailFieldName, "ГОСТЬ");
  // The same three sections are expected in both modes, with just the read-only state differing.
  for (bool readOnly : {false, true}) {
    for (TSection* s : list->Sections()) FreeObject(s);
    ASSERT_TRUE(AutoCreateSections(list, readOnly));
    struct Expected {
      const char* table;
      const char* caption;
      bool linked;
    };
    for (Expected e : {Expected{"NOTES", "Заметки", true}, Expected{"DOCS", "Документы", false},
                       Expected{"VISITS", "Визиты {как ГОСТЬ}", false}}) {
      TSection_RequestLimited* section = Section(e.table);
      ASSERT_NE(section, nullptr) << e.table;
      EXPECT_EQ(section->Caption(), e.caption);
      // The kind follows from the link's index: a unique one gives a linked record, the two plain
      // ones do not.
      EXPECT_EQ(As<TSection_LinkedRecord>(section) != nullptr, e.linked) << e.table;
      EXPECT_EQ(section->ReadOnly(), readOnly);
      EXPECT_EQ(section->Connection(), &connection);
      EXPECT_NE(section->Request(), nullptr);
      EXPECT_NE(section->ClickControl(), nullptr) << "the list was reset";
    }
  }
  // A table without a primary key gets no sections.
  Owned<TDataSet> rooms(OpenTable(&connection, "ROOMS"));
  TDataSource roomsSource;
  roomsSource.SetDataSet(rooms.get());
  EXPECT_TRUE(SearchSectionsDetailTables(&roomsSource).empty());
  // Created without an owner on the stack and declared after its source, so it is destroyed before
  // the source and the dataset.
  TSectionList roomsList(nullptr);
  roomsList.SetDataSource(&roomsSource);
  EXPECT_FALSE(AutoCreateSections(&roomsList, false));
  EXPECT_TRUE(roomsList.Sections().empty());
}

TEST_F(RequestSections, TheCheckFollowsTheCardsRecordAndItsInsert) {
  ASSERT_TRUE(AutoCreateSections(list, false));
  // The two flags are the expected answers for person 1 and person 2: VISITS turns the other two
  // around, as its single row belongs to person 2.
  struct Case {
    const char* table;
    bool first, second;
  };
  for (Case c :
       {Case{"NOTES", true, false}, Case{"DOCS", true, false}, Case{"VISITS", false, true}}) {
    people->First();
    EXPECT_EQ(Section(c.table)->DataExists(true), c.first) << c.table;
    people->Next();
    EXPECT_EQ(Section(c.table)->DataExists(true), c.second) << c.table;
  }
  // While the card's record is inserted a section outside a tab is empty.
  people->First();
  // Person 1 has three documents, so the false below comes from the insert state and not from a
  // lack of rows.
  people->Insert();
  EXPECT_FALSE(Section("DOCS")->DataExists(true));
  // Ends the insert, so the dataset opened next belongs to a card standing on a stored person.
  people->Cancel();
  // Its datasets are known as a section's.
  Owned<TDataSet> probe(Section("DOCS")->OpenDataSet(nullptr, true));
  EXPECT_TRUE(IsSectionDataSet(probe.get()));
  std::string table;
  // Gives the name of the card's table, PERSON, and not that of the dataset's own table, DOCS.
  EXPECT_TRUE(TryGetSectionCardTableName(probe.get(), table));
  EXPECT_EQ(table, "PERSON");
  EXPECT_FALSE(IsSectionDataSet(people.get()));
}

TEST_F(RequestSections, ABrowserTabCountsItsRows) {
  ASSERT_TRUE(AutoCreateSections(list, false));
  TSection_RequestLimited* docs = Section("DOCS");
  people->First();
  // Showing the section in a tab makes both the sheet and the browser form at once, as the next
  // two checks need.
  docs->SetShowInTab(true);
  ASSERT_NE(docs->Sheet(), nullptr);
  ASSERT_NE(As<TTableBrowserForm>(docs->Form()), nullptr);
  // Refreshes right away, so the status and the count can be read without waiting for idle time.
  list->ForceRefreshAll();
  EXPECT_EQ(docs->Status(), SECTION_CHECKED);
  EXPECT_EQ(docs->Sheet()->Caption(), "Документы (3)");
  people->Next();
  list->ForceRefreshAll();
  // Person 2 has no documents: the section loses its mark and the caption drops the number
  // altogether, with no "(0)".
  EXPECT_EQ(docs->Status(), SECTION_UNCHECKED);
  EXPECT_EQ(docs->Sheet()->Caption(), "Документы");
}

// Writes a component to its binary stream and copies the bytes out, so the result stays valid
// after the stream is gone.
std::string Bytes(TComponent* Component) {
  TMemoryStream stream;
  WriteComponentToStream(&stream, Component);
  return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

Owned<TComponent> ReadBytes(const std::string& Bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(Bytes.data(), int32_t(Bytes.size()));
  // Writing leaves the position at the end, so it is set back before the layout is read.
  stream.SetPosition(0);
  return Owned<TComponent>(ReadStoredLayout(stream));
}

// Returns the field names in column order, so a comparison checks the order as well as the set.
std::vector<std::string> Columns(TTableBrowser* Browser) {
  std::vector<std::string> fields;
  for (int i = 0; i < Browser->Grid()->Columns()->Count(); ++i)
    fields.push_back(Browser->Grid()->Columns()->Items(i)->FieldName());
  return fields;
}

// A browser tab stores the look of its browser with it: the stream equals
// its golden file, damaged copies are refused, and the reopened tab's
// browser shows the stored columns and order.
TEST_F(RequestSections, ABrowserTabStoresTheLookOfItsBrowser) {
  ASSERT_TRUE(AutoCreateSections(list, false));
  // The browser class is needed here because the stored look, and later Layout(), belong to the
  // section's browser.
  auto* docs = As<TSection_Browser>(Section("DOCS"));
  people->First();
  docs->SetShowInTab(true);
  auto* form = As<TTableBrowserForm>(docs->Form());
  ASSERT_NE(form, nullptr);
  TTableBrowser* browser = form->Browser();
  browser->GetDataSet()->Open();
  auto* sorts = new TSortInfo;
  auto* sort = new tSortItem(sorts);
  sort->SetField("НОМЕР");
  // Descending order makes the restored sort visible later: document 3 has to come first, whereas
  // the rows were added as 1, 2, 3.
  sort->SetOrder(stDescend);
  SetDataSetSortInfo(browser->GetDataSet(), sorts);
  TGridLayout* grid = TGridLayout::CreateEmpty(nullptr);
  for (const char* field : {"НОМЕР", "ТЕКСТ"}) {
    auto* item = new TColumnItem(grid->Columns());
    // The item already belongs to the columns when they are counted, so the names come out as
    // Item1 and Item2.
    item->SetName("Item" + std::to_string(grid->Columns()->ComponentCount()));
    item->SetField(field);
    item->SetWidth(70);
  }
  // Automatic sizing would recompute the widths; switched off, the 70 set above can be stored and
  // found again.
  grid->SetAutoSizeColumns(false);
  ASSERT_TRUE(InsertGridLayout(browser, grid));
  // The browser's place is the tab's; the golden file fixes it.
  browser->SetAlign(alNone);
  browser->SetBounds(0, 0, 400, 150);

  TSectionListLayout saved(list);
  list->SaveLayout(&saved);
  // Three sections exist but only DOCS is shown in a tab, so the list stores a single entry.
  ASSERT_EQ(saved.ComponentCount(), 1);
  auto* stored = As<tSectionBrowserLayout>(saved.Components(0));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->Name(), "");
  EXPECT_EQ(stored->Caption(), "Документы");
  ASSERT_NE(stored->TableBrowserLayout(), nullptr);
  const std::string bytes = Bytes(stored);
  // The golden file is kept as text and converted to a binary stream, so the comparison is made on
  // the bytes. Both sides are turned into hex to make a difference readable.
  Owned<TMemoryStream> golden = FormStream(
      testsupport::ReadFile(std::string(KALO_FIXTURES_DIR) + "/section_browser_layout.txt"));
  EXPECT_EQ(testsupport::Hex(bytes),
            testsupport::Hex(
                std::string(static_cast<const char*>(golden->Memory()), size_t(golden->Size()))));
  // Cuts the stream near the start, in the middle and just before its last byte; even a single
  // missing byte must raise an error and not give a partial layout.
  for (size_t cut : {size_t(4), bytes.size() / 2, bytes.size() - 1})
    EXPECT_ANY_THROW(ReadBytes(bytes.substr(0, cut))) << cut;
  // A class the stored layouts do not know, and a value of no known type.
  std::string foreign = bytes;
  // The replacement also has 21 characters, so the length stored with the name still fits and the
  // class name alone is wrong.
  foreign.replace(foreign.find("tSectionBrowserLayout"), 21, "tSectionBrowserLayouX");
  EXPECT_ANY_THROW(ReadBytes(foreign));
  std::string badValue = bytes;
  // The byte right after the seven letters of the property name tells the type of its value, so
  // this damages the type and leaves the name intact.
  badValue[badValue.find("Caption") + 7] = char(0xEE);
  EXPECT_ANY_THROW(ReadBytes(badValue));

  // The card opens again with the tab: its browser gets the stored look.
  docs->SetShowInTab(false);
  // The form can outlive its tab. It is freed so that the tab reopened below has to build a new
  // browser from the stored layout and cannot pass with the old one.
  if (docs->Form() != nullptr) FreeObject(docs->Form());
  Owned<TComponent> back = ReadBytes(bytes);
  ASSERT_NE(As<tSectionBrowserLayout>(back.get()), nullptr);
  TSectionListLayout reopened(list);
  // The layout list becomes the owner, hence the release.
  reopened.InsertComponent(back.release());
  list->SetLayout(&reopened);
  TSectionPageControl* pages = list->GetPageControl();
  // Starts building the tab's form and runs the fill step directly, so the form exists on the next
  // line without waiting for the event loop.
  pages->StartBuildForm();
  pages->FillClient()->Execute();
  form = As<TTableBrowserForm>(docs->Form());
  ASSERT_NE(form, nullptr);
  browser = form->Browser();
  browser->GetDataSet()->Open();
  EXPECT_EQ(Columns(browser), (std::vector<std::string>{"НОМЕР", "ТЕКСТ"}));
  EXPECT_EQ(browser->Grid()->Columns()->Items(0)->Width(), 70);
  EXPECT_EQ(browser->GetDataSet()->FieldByName("НОМЕР")->AsInteger(), 3) << "sorted downwards";
  // The stored look is used up when the form is built, so later changes by the user are not
  // overwritten by it.
  EXPECT_EQ(docs->Layout(), nullptr) << "applied once";
}

TEST_F(RequestSections, AMissingLinkedRecordOpensAnInsertCardAndAReadOnlyOneAViewCard) {
  ASSERT_TRUE(AutoCreateSections(list, false));
  auto* notes = As<TSection_LinkedRecord>(Section("NOTES"));
  ASSERT_NE(notes, nullptr);
  // Person 2 has no note and gets a card in insert state. Person 1 has one and gets an edit card
  // in browse state, or a plain view card once the section is read-only.
  struct Case {
    int record;
    bool readOnly;
    bool edit;
    TDataSetState state;
  };
  for (Case c : {Case{2, false, true, dsInsert}, Case{1, false, true, dsBrowse},
                 Case{1, true, false, dsBrowse}}) {
    people->SetRecNo(c.record);
    notes->SetReadOnly(c.readOnly);
    // Makes the form for the record the card stands on now, so the record and the read-only state
    // have to be set before it.
    notes->CheckAssignForm();
    auto* form = As<tCommonViewEditForm>(notes->Form());
    ASSERT_NE(form, nullptr) << c.record;
    // The editing form class tells the two kinds of card apart; a view card is a
    // tCommonViewEditForm but not a tDataChangeForm.
    EXPECT_EQ(As<tDataChangeForm>(form) != nullptr, c.edit);
    EXPECT_EQ(form->MainDataSet()->State(), c.state) << c.record;
    if (c.edit) {
      // One record only: no scrolling and no insert button.
      EXPECT_FALSE(form->DBNavigator_Scrolling->Visible());
      // The visible buttons are a bit mask indexed by button number, so the test shifts a 1 to the
      // insert button's place.
      EXPECT_EQ(form->DBNavigator_Editting->VisibleButtons() & (1u << nbInsert), 0u);
    }
    // The section notices that its form is gone and reports null; the next case therefore gets a
    // new card and not the previous one.
    FreeObject(form);
    EXPECT_EQ(notes->Form(), nullptr);
  }
}

// A tab rebuilt from a stored layout opens even a missing note as a modify
// card; a note being edited and modified counts as there, one being
// inserted as missing even where the database holds one.
TEST_F(RequestSections, ALinkedRecordInATabCountsWhatItsCardIsDoing) {
  ASSERT_TRUE(AutoCreateSections(list, false));
  auto* notes = As<TSection_LinkedRecord>(Section("NOTES"));
  // The person without a note, so any card opened here stands on a missing record.
  people->SetRecNo(2);
  TSectionListLayout stored(list);
  auto* tab = new TCustomSectionLayout(&stored);
  // The stored tab is given nothing but a caption, and it is the section with the same caption
  // that opens in it.
  tab->SetCaption("Заметки");
  list->SetLayout(&stored);
  TSectionPageControl* pages = list->GetPageControl();
  pages->StartBuildForm();
  pages->FillClient()->Execute();
  auto* reopened = As<tDataChangeForm>(notes->Form());
  ASSERT_NE(reopened, nullptr);
  EXPECT_NE(reopened->MainDataSet()->State(), dsInsert) << "a modify card, not an insert";
  notes->SetShowInTab(false);
  // The loop below expects a card made by SetShowInTab, so no form may be left over from the
  // rebuilt tab.
  if (notes->Form() != nullptr) FreeObject(notes->Form());

  // The first person's note is stored; a second one being inserted for him
  // still counts as missing.
  for (bool insert : {false, true}) {
    SCOPED_TRACE(insert ? "inserted" : "edited and modified");
    people->SetRecNo(1);
    // In a tab the check looks at the open card's dataset too, which is why the section is shown
    // there before the note is changed.
    notes->SetShowInTab(true);
    auto* card = As<tDataChangeForm>(notes->Form());
    ASSERT_NE(card, nullptr);
    TDataSet* note = card->MainDataSet();
    if (insert) {
      note->Insert();
    } else {
      // Both steps count: the note is put into edit state and then really modified by setting its
      // text.
      note->Edit();
      note->FieldByName("ТЕКСТ")->SetAsString("другая");
    }
    // The database holds the same note in both passes, so the different answers come from the
    // state of the card's dataset alone.
    EXPECT_EQ(notes->DataExists(true), !insert);
    // Drops the change, so the second pass finds the note as it was stored.
    note->Cancel();
    notes->SetShowInTab(false);
    if (notes->Form() != nullptr) FreeObject(notes->Form());
  }
}

// The nested card's delete button asks first whether another card shows
// the record; while one does, the record stays.
TEST_F(RequestSections, TheNestedCardDeletesOnlyARecordNoOtherCardShows) {
  // Collects the messages that would otherwise be shown in a window, so the refusal can be
  // compared as text.
  ShownMessages shown;
  ASSERT_TRUE(AutoCreateSections(list, false));
  auto* notes = As<TSection_LinkedRecord>(Section("NOTES"));
  people->First();
  notes->CheckAssignForm();
  auto* form = As<tDataChangeForm>(notes->Form());
  ASSERT_NE(form, nullptr);
  TDBNavigator* navigator = form->DBNavigator_Editting;
  ASSERT_NE(navigator->VisibleButtons() & (1u << nbDelete), 0u);
  // Without the navigator's own question the click goes straight to the check for other open
  // cards.
  navigator->SetConfirmDelete(false);
  // Counts through a newly opened dataset, so it sees what was really deleted and is independent
  // of the card's buffers.
  const auto stored = [&] {
    Owned<TDataSet> all(OpenTable(&connection, "NOTES"));
    return all->RecordCount();
  };
  {
    Owned<TDataSet> otherList(OpenTable(&connection, "NOTES"));
    Owned<TDataSet> otherRecord(OpenTable(&connection, "NOTES"));
    // A second card on the same single note, with datasets of its own. It is declared after them,
    // so at the end of the block the card is destroyed before its datasets.
    Owned<tDataChangeForm> other(CreateDataChangeForm(otherList.get(), otherRecord.get(), ""));
    ASSERT_NE(other, nullptr);
    shown.texts.clear();
    // The refusal shows its message and then leaves through EAbort, so the delete itself is not
    // reached.
    EXPECT_THROW(navigator->BtnClick(nbDelete), EAbort);
    EXPECT_EQ(shown.texts,
              std::vector<std::string>{"Запись не может быть удалена, поскольку она уже открыта!"});
    EXPECT_EQ(stored(), 1);
  }
  shown.texts.clear();
  // The other card went with the block above, and the same click now deletes the note without a
  // message.
  navigator->BtnClick(nbDelete);
  EXPECT_TRUE(shown.texts.empty());
  EXPECT_EQ(stored(), 0);
  FreeObject(form);
}

TEST_F(RequestSections, ALinkedRecordChangesJointlyInATabAndIsPresetInAWindow) {
  ASSERT_TRUE(AutoCreateSections(list, false));
  auto* notes = As<TSection_LinkedRecord>(Section("NOTES"));
  people->First();
  notes->CheckAssignForm();
  ASSERT_NE(notes->DataSet(), nullptr);
  TMasterDetailDataChangeHandler* handler = GetMasterDetailDataChangeHandler(notes->DataSet());
  ASSERT_NE(handler, nullptr);
  // In a window of its own the linked record changes separately from the card; the link value is
  // filled in when a record is inserted.
  EXPECT_EQ(handler->ChangeMode(), mdcmPresetOnInsert);
  notes->SetShowInTab(true);
  // In a tab the mode is switched on the same handler: the link is filled in on posting, the
  // record changes jointly with the card, and an empty one is ignored.
  EXPECT_EQ(handler->ChangeMode(), mdcmPresetOnPost | mdcmJointChange | mdcmIgnoreEmpty);
  EXPECT_TRUE(notes->DataExists(true));
  // Leaving the tab removes the sheet as well, so Sheet() must not keep a pointer to it.
  notes->SetShowInTab(false);
  EXPECT_EQ(notes->Sheet(), nullptr);
  EXPECT_FALSE(notes->ShowInTab());
}

TEST_F(RequestSections, TheEmptyCardPanelInsertsOnlyWithTheInsertRight) {
  UserLevelGuard level;
  TDenyingAuthorization authorization;
  authorization.denied.insert(kRightKindInput);
  {
    Owned<TDataSet> all(OpenTable(&connection, "NOTES"));
    // Removes the single note, so the section's card opens in insert state, which the user then
    // gives up.
    all->Delete();
  }
  ASSERT_TRUE(AutoCreateSections(list, false));
  auto* notes = As<TSection_LinkedRecord>(Section("NOTES"));
  notes->CheckAssignForm();
  auto* form = As<tCommonViewEditForm>(notes->Form());
  ASSERT_NE(form, nullptr);
  // The user gave up the new note: the card stands on no record, and its
  // panel offers to add one.
  form->MainDataSet()->Cancel();
  form->Show();
  // The helper and its panel are created with the form as owner, so the test does not free them
  // itself.
  auto* helper = new TFHWorkSpaceInsertButtonHelper(form);
  TPanel* panel = helper->ButtonPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->Visible());
  // The panel takes the place of the contents: the two are not visible together while the card
  // stands on no record.
  EXPECT_FALSE(form->Contents != nullptr && form->Contents->Visible());
  EXPECT_EQ(helper->Button()->Caption(), "Добавить запись");
  EXPECT_EQ(helper->Button()->Left(), 10);
  // The denial is switched on only now, after the card has already been made, so that it bears on
  // the button alone.
  connection.authorization = &authorization;
  // A refused insert may or may not raise an exception. What counts is checked afterwards: the
  // dataset is not inserting and the panel still offers the button.
  try {
    helper->Button()->Click();
  } catch (const Exception&) {
  }
  EXPECT_NE(form->MainDataSet()->State(), dsInsert);
  EXPECT_TRUE(panel->Visible());
  // The connection is a fixture member and outlives the local authorization object, so the pointer
  // is cleared here; it also lets the second click succeed.
  connection.authorization = nullptr;
  helper->Button()->Click();
  EXPECT_EQ(form->MainDataSet()->State(), dsInsert);
  EXPECT_FALSE(panel->Visible());
  // Takes back the insert before the form is freed, so the card does not close over an unsaved
  // record.
  form->MainDataSet()->Cancel();
  FreeObject(form);
}

TEST_F(RequestSections, TheAutomaticCardOfAPersonShowsItsSectionsWithTwoTabsOpen) {
  Owned<TDataSet> record(OpenTable(&connection, "PERSON"));
  // The automatic card takes two datasets: the list it was opened from and one of its own for the
  // shown record.
  Owned<tDataChangeForm> person(CreateDataChangeForm(people.get(), record.get(), ""));
  ASSERT_NE(person, nullptr);
  auto* sections = As<TSectionList>(person->FindComponent(kMainSectionListName));
  ASSERT_NE(sections, nullptr);
  ASSERT_EQ(sections->Sections().size(), 3u);
  // Lists are looked up by a 0-based number; the card has one, so number 1 gives null.
  EXPECT_EQ(FindSectionList(person.get(), 0), sections);
  EXPECT_EQ(FindSectionList(person.get(), 1), nullptr);
  person->Show();
  for (TSection* s : sections->Sections())
    if (As<TSection_Browser>(s) != nullptr) s->SetShowInTab(true);
  // Brings the captions up to date before the events are processed and the picture is taken.
  sections->ForceRefreshAll();
  QApplication::processEvents();
  TSectionPageControl* pages = sections->GetPageControl();
  ASSERT_EQ(pages->PageControl()->PageCount(), 2);
  // The list stands on person 1, who has three documents and no visits, so just the first of the
  // two tabs shows a count.
  EXPECT_EQ(pages->PageControl()->Pages(0)->Caption(), "Документы (3)");
  EXPECT_EQ(pages->PageControl()->Pages(1)->Caption(), "Визиты {как ГОСТЬ}");
  // The card grew by the strip: the fields and the list keep their room.
  EXPECT_GE(sections->Top(), 0);
  EXPECT_GE(pages->Top(), sections->Top() + sections->Height());
  const QImage image = person->Widget()->grab().toImage();
  TempDir dir;
  ASSERT_TRUE(image.save(QString::fromStdString(dir.path() + "/person_card.png")));
  // The temporary directory vanishes with the test; setting the variable keeps a copy of the
  // picture in the named folder.
  if (const char* keep = std::getenv("KALO_KEEP_PNG"))
    image.save(QString::fromStdString(std::string(keep) + "/person_card.png"));
  person->Close();
}

// A stored frame that refers to the card's data source and connection.
constexpr char kFrameId[] = "{TEST-DESIGNED-SECTION}";
// Answered with a panel as the root where a designed section needs a frame, so loading it has to
// fail.
constexpr char kBrokenId[] = "{TEST-BROKEN-SECTION}";
// A designed frame with a dataset of the card's person's documents: its
// stored request compares ЛИЦО with the card's current record.
constexpr char kDetailFrameId[] = "{TEST-DETAIL-SECTION}";
// The names under External are resolved to the card's connection and data source while the frame
// is read. Item1 compares ЛИЦО with the value taken from that source, so the same frame gives
// three documents for person 1 and none for person 2.
constexpr char kDetailFrame[] =
    "object DetailFrame: TFrame\r\n  Width = 320\r\n  Height = 140\r\n"
    "  object Docs: TTableDataSource\r\n    Active = True\r\n    TableName = 'DOCS'\r\n"
    "    Connection = External.DBC\r\n    NoIdleOpen = True\r\n"
    "    object Request: tRootReqFactory\r\n      wFlags = [rqfGroup, rqfVer20]\r\n"
    "      Table = 'DOCS'\r\n      object ReqList: tSComponent\r\n"
    "        object Item1: tLimitReqFactory\r\n          wFlags = [rqfVer20]\r\n"
    "          FldName = 'ЛИЦО'\r\n          LimitOp = slEqual\r\n"
    "          object LoLimit: tDataSetValueLimitFactory_1v\r\n"
    "            wFlags = [lfOnCall]\r\n"
    "            MasterDataSource = External.DataSource_Main\r\n"
    "            FieldName = 'ЛИЦО'\r\n          end\r\n        end\r\n"
    "      end\r\n    end\r\n  end\r\nend\r\n";
// A designed section list: a browser section of the person's documents
// with its request streamed as the child "Request".
constexpr char kListFrameId[] = "{TEST-SECTION-LIST}";
// The request has the same form as in the detail frame, but here it is a child of the section,
// which turns it into its own request while loading.
constexpr char kListFrame[] =
    "object ListFrame: TFrame\r\n  Width = 400\r\n  Height = 80\r\n"
    "  object Sections: TSectionList\r\n    Align = alClient\r\n"
    "    DataSource = External.DataSource_Main\r\n"
    "    object Section_Docs: TSection_Browser\r\n      Caption = 'Документы'\r\n"
    "      TableName = 'DOCS'\r\n      Connection = External.DBC\r\n"
    "      object Request: tRootReqFactory\r\n        wFlags = [rqfGroup, rqfVer20]\r\n"
    "        Table = 'DOCS'\r\n        object ReqList: tSComponent\r\n"
    "          object Item1: tLimitReqFactory\r\n            wFlags = [rqfVer20]\r\n"
    "            FldName = 'ЛИЦО'\r\n            LimitOp = slEqual\r\n"
    "            object LoLimit: tDataSetValueLimitFactory_1v\r\n"
    "              wFlags = [lfOnCall]\r\n"
    "              MasterDataSource = External.DataSource_Main\r\n"
    "              FieldName = 'ЛИЦО'\r\n            end\r\n          end\r\n"
    "        end\r\n      end\r\n    end\r\n  end\r\nend\r\n";
// Answers for the four layouts known here and hands each stream over to the event. Any other
// identifier returns early without marking the event as handled, so it stays open for other
// handlers.
void AnswerFrame(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetComponentStream*>(event.Data);
  if (data->LayoutId == kFrameId) {
    data->Result = FormStream(
                       "object DocsFrame: TFrame\r\n  Width = 320\r\n  Height = 140\r\n"
                       "  object DocsBrowser: TTableBrowser\r\n    Align = alClient\r\n"
                       "    TableName = 'DOCS'\r\n    Connection = External.DBC\r\n  end\r\n"
                       "  object Mark: TDBEdit\r\n    DataSource = External.DataSource_Main\r\n"
                       "    DataField = 'ЛИЦО'\r\n  end\r\nend\r\n")
                       .release();
  } else if (data->LayoutId == kDetailFrameId) {
    data->Result = FormStream(kDetailFrame).release();
  } else if (data->LayoutId == kListFrameId) {
    data->Result = FormStream(kListFrame).release();
  } else if (data->LayoutId == kBrokenId) {
    data->Result = FormStream("object Broken: TPanel\r\n  Width = 10\r\nend\r\n").release();
  } else {
    return;
  }
  event.Handled = true;
}

// A designed section "Документы" of the stored frame Id in the list, with
// its form made.
TDesignedSection* AddDesigned(TSectionList* List, const char* Id) {
  // The list owns the section. The identifier has to be set before CheckAssignForm, which uses it
  // to ask for the stored frame, so AnswerFrame must already be installed when this is called.
  auto* designed = new TDesignedSection(List);
  designed->SetCaption("Документы");
  designed->SetId(Id);
  List->ResetList();
  designed->CheckAssignForm();
  return designed;
}

TEST_F(RequestSections, ADesignedSectionLoadsItsFrameWithTheCardsObjects) {
  InstallAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerFrame));
  TDesignedSection* designed = AddDesigned(list, kFrameId);
  ASSERT_NE(designed->Frame(), nullptr);
  // The browser sits inside the frame, so the search has to go through nested components too.
  auto* browser = As<TTableBrowser>(TryFindComponentByName(designed->Form(), "DocsBrowser", true));
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->Connection(), &connection);
  // The card's objects are known by name just for the time of loading. A name left behind could be
  // picked up by the next frame that is read, possibly for another card.
  EXPECT_EQ(GlobalNameSpace()->FindInstance("DataSource_Main"), nullptr);
  EXPECT_EQ(GlobalNameSpace()->FindInstance("DBC"), nullptr);
  // In a tab the frame keeps its size in a scroll box, and back.
  designed->SetShowInTab(true);
  // In a tab the frame is no longer aligned to its container, which lets it keep its designed size
  // and be scrolled.
  EXPECT_EQ(designed->Frame()->Align(), alNone);
  designed->SetShowInTab(false);

  auto* broken = new TDesignedSection(list);
  broken->SetId(kBrokenId);
  // After the failed load the section must hold no half-built form, and both names must be
  // withdrawn just as after a successful one.
  EXPECT_THROW(broken->CheckAssignForm(), EError);
  EXPECT_EQ(broken->Form(), nullptr);
  EXPECT_EQ(GlobalNameSpace()->FindInstance("DataSource_Main"), nullptr);
  EXPECT_EQ(GlobalNameSpace()->FindInstance("DBC"), nullptr);
  RemoveAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerFrame));
}

// Before a designed section's window shows, the card's new record is
// posted for the frame's datasets that depend on it; then the window is
// modal.
TEST_F(RequestSections, ADesignedSectionPostsTheCardsNewRecordBeforeItsWindow) {
  InstallAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerFrame));
  connection.Open();  // a frame's stored requests are read over an open connection
  TDesignedSection* designed = AddDesigned(list, kDetailFrameId);
  ASSERT_NE(designed->Form(), nullptr);
  // The frame's documents follow the card's person through their own
  // request: the card is their master.
  auto* docs = As<TDataSource>(TryFindComponentByName(designed->Form(), "Docs", true));
  ASSERT_NE(docs, nullptr);
  ASSERT_NE(docs->DataSet(), nullptr);
  // Finding the card's source among the masters proves that the dependency was taken from the
  // stored request, as the test sets no master itself.
  const std::vector<TDataSource*>& masters =
      GetMasterDetailHandler(docs->DataSet())->MasterSources();
  EXPECT_NE(std::find(masters.begin(), masters.end(), &source), masters.end());
  // Moves the card to the given person and queries again explicitly, so the count does not depend
  // on when the frame would refresh by itself.
  const auto docsOf = [&](int Person) {
    people->SetRecNo(Person);
    RequeryDataSet(docs->DataSet());
    return docs->DataSet()->RecordCount();
  };
  EXPECT_EQ(docsOf(1), 3);
  EXPECT_EQ(docsOf(2), 0);
  // The third person is appended but not posted, so the table still holds two; it is opening the
  // window that has to post him.
  people->Append();
  people->FieldByName("ЛИЦО")->SetAsInteger(3);
  const auto storedPeople = [&] {
    Owned<TDataSet> all(OpenTable(&connection, "PERSON"));
    return all->RecordCount();
  };
  EXPECT_EQ(storedPeople(), 2);
  // Stays -1 if the timer never runs, which is distinguishable from any real count.
  int seen = -1;
  bool modal = false;
  TCustomForm* form = designed->Form();
  // Runs inside the modal loop, counts the stored people at that moment and closes the window. It
  // has to be queued before ShowModalForm, which returns only after the window is closed.
  QTimer::singleShot(0, form->Widget(), [&] {
    seen = storedPeople();
    modal = form->Modal();
    form->SetModalResult(mrCancel);
  });
  designed->ShowModalForm();
  EXPECT_TRUE(modal);
  EXPECT_EQ(seen, 3) << "the person was in the database while the window showed";
  RemoveAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerFrame));
}

// A designed list's browser section gets its request from the stream's
// "Request" child, which it writes back the same way; its checks follow the
// card's record.
TEST_F(RequestSections, TheRequestChildStreamsInAndOutTheSame) {
  InstallAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerFrame));
  // The card's objects as a designed frame names them.
  TComponent external(nullptr);
  // The stored layouts name their references as External.DBC and External.DataSource_Main, so the
  // owner needs exactly this name.
  external.SetName("External");
  auto* main = new TDataSource(&external);
  main->SetName("DataSource_Main");
  main->SetDataSet(people.get());
  // The connection is a fixture member and is only lent to this owner, which would free its
  // components on destruction; it must be taken out again before that.
  external.InsertComponent(&connection);
  connection.SetName("DBC");
  GlobalNameSpace()->Add(main, "DataSource_Main");
  GlobalNameSpace()->Add(&connection, "DBC");
  // Undoes the registration in its destructor, so the names are withdrawn and the connection is
  // taken back even when an ASSERT leaves the test early. It is declared after external and
  // therefore runs before external is destroyed.
  struct Forget {
    TComponent& external;
    TComponent* connection;
    ~Forget() {
      GlobalNameSpace()->Delete(connection);
      // Component 0 is the data source, which was created with this owner before the connection
      // was inserted.
      GlobalNameSpace()->Delete(external.Components(0));
      external.RemoveComponent(connection);
      connection->SetName("");
      RemoveAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerFrame));
    }
  } forget{external, &connection};

  Owned<TComponent> frame(LoadComponent(nullptr, kListFrameId));
  ASSERT_NE(frame, nullptr);
  auto* designed = As<TSectionList>(frame->FindComponent("Sections"));
  ASSERT_NE(designed, nullptr);
  ASSERT_EQ(designed->Sections().size(), 1u);
  auto* docs = As<TSection_Browser>(designed->Sections()[0]);
  ASSERT_NE(docs, nullptr);
  EXPECT_EQ(docs->Caption(), "Документы");
  EXPECT_EQ(docs->Connection(), &connection);
  ASSERT_NE(docs->Request(), nullptr);
  EXPECT_EQ(docs->ComponentCount(), 0) << "the factory is gone once read";
  // Returns the section's check for person 1 and person 2 in turn; with the rows above, a request
  // on DOCS must give true and then false.
  const auto checks = [&](TSection* Section) {
    std::vector<bool> found;
    for (int record : {1, 2}) {
      people->SetRecNo(record);
      found.push_back(Section->DataExists(true));
    }
    return found;
  };
  EXPECT_EQ(checks(docs), (std::vector<bool>{true, false}));

  // Writing creates the factory child for the request anew and removes it afterwards, so saving
  // leaves the section as it was.
  const std::string bytes = Bytes(docs);
  EXPECT_EQ(docs->ComponentCount(), 0) << "the factory lived only while written";
  EXPECT_NE(bytes.find("tLimitReqFactory"), std::string::npos);
  // Read again, the section gets the same request and writes the same
  // bytes; a cut copy is refused.
  const auto readInto = [&](const std::string& Bytes) {
    // Made without an owner, so the section belongs to the returned pointer, and a read that
    // throws frees it on the way out.
    Owned<TSection_Browser> section = MakeOwned<TSection_Browser>(nullptr);
    TMemoryStream stream;
    stream.WriteBuffer(Bytes.data(), int32_t(Bytes.size()));
    stream.SetPosition(0);
    LoadComponentFromStream(section.get(), &stream, "");
    return section;
  };
  Owned<TSection_Browser> again = readInto(bytes);
  EXPECT_EQ(again->Connection(), &connection);
  ASSERT_NE(again->Request(), nullptr);
  EXPECT_EQ(again->ComponentCount(), 0);
  // Equal bytes after reading and writing again show that nothing of the request is lost or added
  // in either direction.
  EXPECT_EQ(testsupport::Hex(Bytes(again.get())), testsupport::Hex(bytes));
  // The first section is freed so that the one read from the bytes can take its place in the list
  // for the same checks.
  FreeObject(docs);
  designed->InsertComponent(again.get());
  EXPECT_EQ(checks(again.get()), (std::vector<bool>{true, false}));
  // The section still belongs to the smart pointer, so the list has to give it up before the frame
  // frees what it owns.
  designed->RemoveComponent(again.get());
  for (size_t cut : {size_t(4), bytes.size() / 2, bytes.size() - 1})
    EXPECT_ANY_THROW(readInto(bytes.substr(0, cut))) << cut;
}

}  // namespace

namespace {

// Whether the number may be typed.
bool numberEnabled = false;
// Sets both the edit and the insert right of НОМЕР to the flag. Other fields keep the rules the
// event came with, and the event is not marked as handled.
void AnswerNumberRules(void*, TComEvent& event) {
  auto* rules = static_cast<TEvent_DBFieldEnableRules*>(event.Data);
  if (rules->Field->FieldName() == "НОМЕР") rules->Edit = rules->Insert = numberEnabled;
}

// A detail record of a number nobody types and two letters is only text:
// it opens in a text window on its last letter.
TEST_F(RequestSections, ARecordOfOnlyTextOpensInATextWindow) {
  InstallAppEventHandler(kEvDBFieldEnableRules, ProcToEventHandler(&AnswerNumberRules));
  Owned<TInMemoryDataSet> letters = MakeOwned<TInMemoryDataSet>();
  // The order of the definitions matters: ОТВЕТ is the later of the two memo fields.
  letters->FieldDefs()->Add("НОМЕР", ftInteger);
  letters->FieldDefs()->Add("ПИСЬМО", ftMemo);
  letters->FieldDefs()->Add("ОТВЕТ", ftMemo);
  letters->Open();
  letters->Append();
  letters->FieldByName("НОМЕР")->SetAsInteger(1);
  // ПИСЬМО is left null, so the field expected below is both the last letter and the one that has
  // text.
  letters->FieldByName("ОТВЕТ")->SetAsString("Ждём вас в пятницу");
  letters->Post();
  EXPECT_EQ(TextOnlyBLOBField(letters.get()), letters->FieldByName("ОТВЕТ"));
  // Once the number may be typed, the record has something to enter besides text, so no text field
  // is returned and a card is used.
  numberEnabled = true;
  EXPECT_EQ(TextOnlyBLOBField(letters.get()), nullptr);  // a card
  numberEnabled = false;
  Owned<TInMemoryDataSet> plain = MakeOwned<TInMemoryDataSet>();
  plain->FieldDefs()->Add("НОМЕР", ftInteger);
  plain->Open();
  EXPECT_EQ(TextOnlyBLOBField(plain.get()), nullptr);  // no text at all: a card
  RemoveAppEventHandler(kEvDBFieldEnableRules, ProcToEventHandler(&AnswerNumberRules));

  Owned<TTextForm> form(
      CreateRecordTextForm(letters.get(), letters->FieldByName("ОТВЕТ"), "&Письма"));
  EXPECT_EQ(form->Width(), 750);
  EXPECT_EQ(form->Height(), 550);
  // The ampersand that marks the shortcut letter in a menu caption must not appear in the window's
  // title.
  EXPECT_EQ(form->Caption(), "Письма");
  EXPECT_EQ(form->GetFieldName(), "ОТВЕТ");
  EXPECT_EQ(form->GetDataSet(), letters.get());
  // A resizer has to be attached to the form, which is what the lookup below reports.
  TResizeAbstract* resizer = nullptr;
  EXPECT_TRUE(TryGetFormResizer(form.get(), resizer));
  form->Show();
  // The text frame finishes its setup in idle steps, so the test alternates idle work with Qt
  // events for a fixed number of rounds.
  for (int i = 0; i < 12; ++i) {
    GetIdleManager(form->GetTextFrame())->Perform();
    // The controller and its control may not exist in the first rounds, so both are looked up anew
    // in each round and skipped while missing.
    if (TInputController* c = form->GetTextFrame()->DBEditFrame()->Controller())
      if (auto* input = As<TComponent>(c->Control())) GetIdleManager(input)->Perform();
    QApplication::processEvents();
  }
  WindowShot(form.get(), "record_text_form.png");
}

}  // namespace
