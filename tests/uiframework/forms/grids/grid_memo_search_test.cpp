// The text search in related tables over engine tables in a browser: the
// registration cards, the notes kept for a card (a memo field), the list of
// searchable texts, selecting with numbered temporary requests, walking
// record by record, and the dialog of the browser's command.
#include "uiframework/forms/grids/grid_memo_search.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "platform/classes/actions.h"
#include "platform/classes/lists.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/stdctrls.h"
#include "tests/support/modal_script.h"
#include "tests/support/window_shot.h"
#include "tests/uiframework/forms/browser/browser_fixture.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/library_start.h"

namespace {

// REGCARDS with CARDNOTE (its own number, the card number as a key, a memo
// ЗАМЕТКИ), STAYS (the card number as a key, no text: not searchable) and
// FTSNOTE (the card number as a key, a text field with a full-text index).
TSchemaDef* MemoSchema(const std::string& folder) {
  TSchemaDef* d = browsertest::BrowserSchema(folder);
  tpSchemaField* number = d->FindFieldAddr("НОМЕР");
  const auto field = [&](const char* name, DataType type, uint16_t size) {
    return dbtest::AddSchemaField(d, new tpSchemaField(d), name, "", type, size);
  };
  tpSchemaField* nid = field("NID", indLongInt, 11);
  // Long enough to be a long text, in which a mask may match anywhere.
  tpSchemaField* memo = field("ЗАМЕТКИ", indMemo, 300);
  tpSchemaField* indexed = field("ТЕКСТФТС", indASCII, 60);
  TSubSchema* stays = dbtest::AddTable(d, "STAYS", "Проживание", kSubKindEngine);
  dbtest::Use(stays, number, kSfKey);
  TSubSchema* notes = dbtest::AddTable(d, "CARDNOTE", "Заметки к картам", kSubKindEngine);
  dbtest::Use(notes, nid, kSfMain | kSfUnique);
  dbtest::Use(notes, number, kSfKey);
  dbtest::Use(notes, memo, kSfData);
  TSubSchema* fts = dbtest::AddTable(d, "FTSNOTE", "Полнотекстовые заметки", kSubKindEngine);
  dbtest::Use(fts, nid, kSfMain | kSfUnique);
  dbtest::Use(fts, number, kSfKey);
  dbtest::Use(fts, indexed, kSfData);
  fts->Fields().back()->FieldSpec()->HasFulltextIndex = true;
  for (TSubSchema* t : {stays, notes, fts}) t->PutModeOpen(7);
  return d;
}

class GridMemoSearch : public browsertest::BrowserTest {
 protected:
  // The dialog's classes (the combo-box history among them).
  static void SetUpTestSuite() {
    StartWidgets();
    TarqCommon_Registration(true);
  }
  void SetUp() override {
    BrowserTest::SetUp();
    // Cards 1..6; notes on cards 2 and 5 mention towels, card 4 a taxi.
    for (int32_t n = 1; n <= 6; ++n) browsertest::AddCard(db, n);
    const std::vector<std::pair<int32_t, const char*>> notes{
        {2, "Просил полотенца"}, {4, "Заказать такси"}, {5, "Чистые полотенца и такси"}};
    int32_t nid = 0;
    for (auto [card, text] : notes) {
      const std::string oem = os::AnsiToOem(text);
      dbtest::EngineDb::Add(db.Table("CARDNOTE"), {{"NID", ++nid}, {"НОМЕР", card}},
                            {{"ЗАМЕТКИ", oem.c_str()}});
    }
    Open(&connection, "REGCARDS");
    grid = browser->Grid();
    ds = browser->GetDataSet();
  }

  tDBGridMemoSearcher* Searcher() { return tDBGridSearcher::GetSelf<tDBGridMemoSearcher>(grid); }

  static TMemoSearchParams Params(const std::string& Text, bool Select,
                                  tSearchOrientation Orientation = foDown) {
    TMemoSearchParams p;
    p.Text = Text;
    p.SelectRecords = Select;
    p.Orientation = Orientation;
    p.Field = {"НОМЕР", "CARDNOTE", "НОМЕР", "ЗАМЕТКИ"};
    return p;
  }

  // The card numbers of the dataset's records.
  std::vector<int32_t> Cards() {
    std::vector<int32_t> cards;
    for (ds->First(); !ds->Eof(); ds->Next()) cards.push_back(ds->FieldByName("НОМЕР")->AsInteger());
    return cards;
  }

  std::vector<std::string> RequestNames() {
    std::vector<std::string> names;
    TStringList* list = GetIRequests(ds)->GetRequests();
    for (int i = 0; i < list->Count(); ++i) names.push_back(list->Get(i));
    return names;
  }

  dbtest::EngineDb db{&MemoSchema};
  TDBSelectConnection connection{db.db};
  TMDBGrid* grid = nullptr;
  TDataSet* ds = nullptr;
};

TEST_F(GridMemoSearch, TheSearchableTextsOfTheTableAreListedAndMayBeChanged) {
  const std::vector<std::string> expected{
      TMemoFieldRec{"НОМЕР", "CARDNOTE", "НОМЕР", "ЗАМЕТКИ"}.GetAsString(),
      TMemoFieldRec{"НОМЕР", "FTSNOTE", "НОМЕР", "ТЕКСТФТС"}.GetAsString()};
  std::vector<std::string> listed;
  TStringList* list = Searcher()->Descriptors();
  for (int i = 0; i < list->Count(); ++i) listed.push_back(list->Get(i));
  EXPECT_EQ(listed, expected);
  EXPECT_FALSE(Searcher()->IsFullText({"НОМЕР", "CARDNOTE", "НОМЕР", "ЗАМЕТКИ"}));
  EXPECT_TRUE(Searcher()->IsFullText({"НОМЕР", "FTSNOTE", "НОМЕР", "ТЕКСТФТС"}));
  // A table without a main or unique field of the cards offers nothing.
  EXPECT_TRUE(FindMemoSearchFields(&connection, "STAYS").empty());

  // Handlers of the list's event may take entries out; an empty list makes
  // the command do nothing (no dialog).
  static TStringList* heard = nullptr;
  const TComEventHandler clear = ProcToEventHandler([](void*, TComEvent& event) {
    heard = static_cast<TEvent_MemoSearchFields*>(event.Data)->List;
    heard->Clear();
  });
  InstallAppEventHandler(kEvMemoSearchFields, clear);
  Open(&connection, "REGCARDS");
  ModalScript script({[](TCustomForm* form) { form->SetModalResult(mrCancel); }});
  DBGridStartMemoSearch(browser->Grid());
  RemoveAppEventHandler(kEvMemoSearchFields, clear);
  EXPECT_EQ(heard, tDBGridSearcher::GetSelf<tDBGridMemoSearcher>(browser->Grid())->Descriptors());
  EXPECT_EQ(script.Done(), 0u);
}

TEST_F(GridMemoSearch, SelectionsAddNumberedTemporaryRequests) {
  Searcher()->StartSearch(Params("полотенц", true));
  EXPECT_EQ(Cards(), (std::vector<int32_t>{2, 5}));
  Searcher()->StartSearch(Params("такси", true));
  EXPECT_EQ(Cards(), (std::vector<int32_t>{5}));
  const std::vector<std::string> names = RequestNames();
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()),
            (std::vector<std::string>{"3P44DUTPM-GU17RQOD81", "3P44DUTPM-GU17RQOD82"}));
  // The browser's full selection takes them out again.
  browser->Action(tbcSelectionRequery)->Execute();
  EXPECT_EQ(Cards(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(RequestNames().size(), names.size() - 2);
  EXPECT_TRUE(shown.empty());
}

TEST_F(GridMemoSearch, AFailingSelectionIsTakenBackAndShown) {
  const size_t before = RequestNames().size();
  // A regular expression the mask engine refuses when the request runs.
  Searcher()->StartSearch(Params("/[/", true));
  EXPECT_EQ(RequestNames().size(), before);
  EXPECT_EQ(Cards(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("missing terminating ]"), std::string::npos) << shown[0];
}

TEST_F(GridMemoSearch, WalkingStopsAtTheNextRecordWithAMatchingText) {
  Searcher()->StartSearch(Params("такси", false));
  EXPECT_EQ(ds->FieldByName("НОМЕР")->AsInteger(), 4);
  // "Продолжить поиск..." goes on from the record after the found one.
  SetAttrAsObject(grid, kLastGridSearcherAttr, Searcher(), false);
  DBGridSearchNext(grid);
  EXPECT_EQ(ds->FieldByName("НОМЕР")->AsInteger(), 5);
  DBGridSearchNext(grid);
  EXPECT_EQ(shown, std::vector<std::string>{"Текст не найден."});
  EXPECT_EQ(ds->FieldByName("НОМЕР")->AsInteger(), 5);
  // Backwards from the last record; whole words.
  TMemoSearchParams p = Params("полотенца", false, foUp);
  p.Options = fptWholeWord;
  Searcher()->StartSearch(p);
  EXPECT_EQ(ds->FieldByName("НОМЕР")->AsInteger(), 5);
  DBGridSearchNext(grid);
  EXPECT_EQ(ds->FieldByName("НОМЕР")->AsInteger(), 2);
  EXPECT_EQ(Cards(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6})) << "nothing selected";
}

TEST_F(GridMemoSearch, TheBrowsersCommandAsksThroughTheDialog) {
  InstallGridMemoSearch(true);
  ModalScript script({[](TCustomForm* form) {
                        const auto find = [&](const char* name) {
                          return FindComponentByName(form, name, true);
                        };
                        EXPECT_EQ(form->Caption(), "Поиск");
                        auto* memo = As<TComboBox>(find("cbMemo"));
                        ASSERT_EQ(memo->Items()->Count(), 2);
                        EXPECT_EQ(memo->Items()->Get(0), "ЗАМЕТКИ(Заметки к картам)");
                        EXPECT_EQ(memo->ItemIndex(), 0);
                        EXPECT_EQ(As<TLabel>(find("SearchLabel"))->Caption(), "Искать фрагмент:");
                        EXPECT_TRUE(As<TCheckBox>(find("chSelectRecords"))->Checked());
                        EXPECT_FALSE(As<TControl>(find("FTSSearchModesGroupBox"))->Visible());
                        // The indexed text: full-text options only.
                        memo->SetItemIndex(1);
                        memo->OnChange()(memo);
                        EXPECT_EQ(As<TLabel>(find("SearchLabel"))->Caption(), "Поисковый запрос:");
                        EXPECT_FALSE(As<TControl>(find("SearchOptionsGroupBox"))->Visible());
                        EXPECT_FALSE(As<TControl>(find("rgOrientation"))->Visible());
                        EXPECT_TRUE(As<TControl>(find("FTSSearchModesGroupBox"))->Visible());
                        auto* modes = As<TRadioGroup>(find("FTSSearchModesRadioGroup"));
                        auto* occurence = As<TCheckBox>(find("chWordsOccurence"));
                        EXPECT_FALSE(occurence->Enabled()) << "exact phrase";
                        modes->SetItemIndex(1);
                        modes->OnClick()(modes);
                        EXPECT_TRUE(occurence->Enabled());
                        WindowShot(form, "grid_memo_search_fulltext_dialog.png");
                        // Back to the memo, walking.
                        memo->SetItemIndex(0);
                        memo->OnChange()(memo);
                        As<TComboBox>(find("cbText"))->SetText("такси");
                        As<TCheckBox>(find("chSelectRecords"))->SetChecked(false);
                        WindowShot(form, "grid_memo_search_dialog.png");
                        As<TButton>(find("AcceptButton"))->Click();
                      },
                      [](TCustomForm* form) { form->SetModalResult(mrCancel); },
                      // The indexed text always selects, whatever the hidden check box says.
                      [](TCustomForm* form) {
                        auto* memo = As<TComboBox>(FindComponentByName(form, "cbMemo", true));
                        memo->SetItemIndex(1);
                        memo->OnChange()(memo);
                        As<TComboBox>(FindComponentByName(form, "cbText", true))->SetText("такси");
                        As<TCheckBox>(FindComponentByName(form, "chSelectRecords", true))
                            ->SetChecked(false);
                        form->SetModalResult(mrOk);
                      }});
  browser->Action(tbcSearchMemo)->Execute();
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_EQ(ds->FieldByName("НОМЕР")->AsInteger(), 4);
  auto* searcher = Searcher();
  EXPECT_FALSE(searcher->Params().SelectRecords);
  EXPECT_EQ(searcher->Params().Field.Table, "CARDNOTE");
  // A second showing keeps the text and starts with the exact phrase again;
  // cancelled, nothing moves.
  browser->Action(tbcSearchMemo)->Execute();
  EXPECT_EQ(script.Done(), 2u);
  EXPECT_EQ(ds->FieldByName("НОМЕР")->AsInteger(), 4);
  browser->Action(tbcSearchMemo)->Execute();
  EXPECT_EQ(script.Done(), 3u);
  EXPECT_TRUE(searcher->Params().SelectRecords);
  EXPECT_EQ(searcher->Params().Field.Table, "FTSNOTE");
  EXPECT_EQ(searcher->Params().FullTextMode, kFtsExactPhrase);
  // Our engine runs no full-text queries: the selection is taken back and
  // its error shown.
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(Cards(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  InstallGridMemoSearch(false);
}

}  // namespace
