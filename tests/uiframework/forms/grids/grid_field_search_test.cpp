// The grid's field search over a grid of two text columns: continuing
// through a cell and across columns and records in both directions,
// alternatives, whole words, the red mark, the requery that forgets it and
// the dialog.
#include "uiframework/forms/grids/grid_field_search.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include "core/bus/bus.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "tests/support/array_dataset.h"
#include "tests/support/modal_script.h"
#include "tests/support/numbered_dataset.h"
#include "tests/support/shown_messages.h"
#include "tests/support/window_shot.h"
#include "tests/uiframework/forms/browser/browser_fixture.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/forms/browser/browser_services.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/forms/text/srva_dialogs.h"

namespace {

// Fixture for searches driven straight on the searcher. A test calls Make, or Show with a dataset
// of its own, before Start or Hit; until then grid_ and searcher_ are null.
class GridFieldSearchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    StartWidgets();
    TarqCommon_Registration(true);
  }

  // Fields are added before the rows and the rows before Open. Column 0 of the grid is then A and
  // column 1 is B, the numbers that Hit reports.
  void Make(const std::vector<std::pair<std::string, std::string>>& Rows) {
    ds_ = MakeOwned<TArrayDataSet>();
    ds_->FieldDefs()->Add("A", ftString, 20);
    ds_->FieldDefs()->Add("B", ftString, 20);
    for (const auto& [a, b] : Rows) ds_->AddRow({Variant(a), Variant(b)});
    ds_->Open();
    Show(ds_.get());
  }

  // Takes a plain pointer, so the caller keeps the dataset alive for as long as source_ and form_
  // use it.
  void Show(TDataSet* DataSet) {
    source_ = MakeOwned<TDataSource>();
    source_->SetDataSet(DataSet);
    form_ = MakeOwned<TForm>();
    form_->SetBounds(0, 0, 340, 200);
    grid_ = new TMDBGrid(form_.get());
    grid_->SetParent(form_.get());
    grid_->SetBounds(10, 10, 300, 150);
    grid_->SetDataSource(source_.get());
    form_->Show();
    QCoreApplication::processEvents();
    searcher_ = tDBGridSearcher::GetSelf<tDBGridFieldSearcher>(grid_);
    // Start bypasses the browser's command, so the grid is told here which searcher was used last.
    // DBGridSearchNext receives nothing but the grid and continues through this attribute.
    SetAttrAsObject(grid_, kLastGridSearcherAttr, searcher_, false);
  }

  // The defaults search down from the first record. With foUp, fpFromStart means the opposite end:
  // the last record's last column.
  void Start(const std::string& Text, tSearchOrientation Orientation = foDown,
             tSearchOptions Options = 0, tSearchStartPos StartPos = fpFromStart) {
    searcher_->StartSearch({Text, Orientation, Options, StartPos});
  }

  // Record, column and position of the hit.
  std::tuple<int, int, int> Hit() const {
    // Records count from 1, columns and positions from 0, and hidden columns keep their number. A
    // row of 0 means no hit, so (0, 0, 0) is the state after a failed search.
    return {searcher_->FoundRow(), searcher_->FoundColumn(), searcher_->FoundPos()};
  }

  // Users go before what they use: the form with its grid, then the source, then the dataset.
  void TearDown() override {
    form_.reset();
    source_.reset();
    ds_.reset();
  }

  ShownMessages messages_;
  Owned<TArrayDataSet> ds_;
  Owned<TDataSource> source_;
  Owned<TForm> form_;
  // Belongs to form_, its owner, and dangles once form_ is reset.
  TMDBGrid* grid_ = nullptr;
  tDBGridFieldSearcher* searcher_ = nullptr;
};

using Hits = std::vector<std::tuple<int, int, int>>;

// "ab ab" matches at 0 and 3, so continuing must resume behind the last hit inside the same cell.
// After that "x" and "zz" are passed over and "cd ab" matches at 3 in the second column.
TEST_F(GridFieldSearchTest, ContinuingFindsTheSameCellFirstThenGoesOn) {
  Make({{"ab ab", "x"}, {"zz", "cd ab"}, {"q", "q"}});
  Start("ab");
  Hits hits{Hit()};
  for (int i = 0; i < 2; ++i) {
    DBGridSearchNext(grid_);
    hits.push_back(Hit());
  }
  EXPECT_EQ(hits, (Hits{{1, 0, 0}, {1, 0, 3}, {2, 1, 3}}));
  // A hit also moves the dataset's current record and the grid's selected column.
  EXPECT_EQ(ds_->RecNo(), 2);
  EXPECT_EQ(grid_->SelectedIndex(), 1);
  EXPECT_TRUE(messages_.texts.empty());
  // Past the last hit: the message, the mark gone, the record kept.
  DBGridSearchNext(grid_);
  EXPECT_EQ(messages_.texts, std::vector<std::string>{"Текст не найден."});
  EXPECT_EQ(Hit(), std::make_tuple(0, 0, 0));
  EXPECT_EQ(ds_->RecNo(), 2);
}

// Going up starts at record 2, column 1. Nothing precedes position 0, so the search steps to
// column 0 ("q", no match), then to record 1's column 1 and its column 0.
TEST_F(GridFieldSearchTest, BackwardsFromPositionZeroGoesToThePreviousColumnOrRecord) {
  Make({{"ab", "ab"}, {"q", "ab"}});
  Start("ab", foUp);
  Hits hits{Hit()};
  for (int i = 0; i < 2; ++i) {
    DBGridSearchNext(grid_);
    hits.push_back(Hit());
  }
  EXPECT_EQ(hits, (Hits{{2, 1, 0}, {1, 1, 0}, {1, 0, 0}}));
  DBGridSearchNext(grid_);
  EXPECT_EQ(messages_.texts.size(), 1u);
  EXPECT_EQ(ds_->RecNo(), 1);
}

TEST_F(GridFieldSearchTest, AlternativesAndWholeWords) {
  Make({{"cd ab", ""}, {"xab ab", "ab"}});
  Start("ab|cd");
  // The place in the text decides, not the order of the alternatives: "cd" at 0 wins over "ab" at
  // 3, though "ab" is listed first.
  EXPECT_EQ(Hit(), std::make_tuple(1, 0, 0));
  EXPECT_EQ(searcher_->FoundText(), "cd");
  Start("ab|cd", foUp);
  EXPECT_EQ(Hit(), std::make_tuple(2, 1, 0));
  // The previous hit left the dataset on record 2, and fpFromCurrent would start there.
  ds_->First();
  Start("ab|cd", foUp, 0, fpFromCurrent);
  // Column B is empty here, and going up through "cd ab" the occurrence nearest the end comes
  // first, so "ab" at 3 is taken before "cd" at 0.
  EXPECT_EQ(Hit(), std::make_tuple(1, 0, 3));
  EXPECT_EQ(searcher_->FoundText(), "ab");
  // "xab ab": the first occurrence is inside a word, so the cell has none.
  ds_->Last();
  Start("ab", foDown, fptWholeWord, fpFromCurrent);
  EXPECT_EQ(Hit(), std::make_tuple(2, 1, 0));
}

TEST_F(GridFieldSearchTest, NothingToSearchDoesNothing) {
  Make({{"ab", ""}});
  // An empty text is not a failed search: it gives neither a hit nor the not-found message.
  Start("");
  EXPECT_TRUE(messages_.texts.empty());
  EXPECT_EQ(searcher_->FoundRow(), 0);
  // A grid without a searcher started.
  TMDBGrid other(form_.get());
  DBGridSearchNext(&other);
  EXPECT_TRUE(messages_.texts.empty());
}

TEST_F(GridFieldSearchTest, TheHitIsPaintedRedUntilARequery) {
  Make({{"Иванов", "Петров"}, {"Сидоров", "Кузнецов"}});
  grid_->Columns()->Items(0)->SetWidth(120);
  Start("нец");
  ASSERT_EQ(Hit(), std::make_tuple(2, 1, 3));
  QCoreApplication::processEvents();
  WindowShot(form_.get(), "grid_field_search_hit.png");
  // Grabs the grid afresh on each call and counts pure red pixels. Blended edges of the letters do
  // not count, so the check on the hit asks for a modest number.
  auto redCount = [this] {
    QImage image = grid_->Widget()->grab().toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == QColor(255, 0, 0)) ++red;
    return red;
  };
  EXPECT_GT(redCount(), 20);
  // Just the event is sent and the rows stay as they are, so the mark's disappearance comes from
  // the event and not from changed data.
  SendEvent(ds_.get(), kEvRequeryDataSet, nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(searcher_->FoundRow(), 0);
  EXPECT_EQ(redCount(), 0);
  // Continuing starts from the current record's first column.
  ds_->First();
  // The requery drops the hit but keeps the search's text: the same "нец" is found again without a
  // new Start.
  DBGridSearchNext(grid_);
  EXPECT_EQ(Hit(), std::make_tuple(2, 1, 3));
}

TEST_F(GridFieldSearchTest, TheBrowserCommandAsksAndSearches) {
  Make({{"a", "b"}, {"c", "word"}});
  InstallGridFieldSearch(true);
  // The script has to exist before the event is sent, because the dialog is modal and SendEvent
  // returns after it closes.
  ModalScript script({[](TCustomForm* form) {
    auto* text = As<TComboBox>(form->FindComponent("cbText"));
    EXPECT_EQ(text->Text(), "");
    EXPECT_TRUE(As<TRadioGroup>(form->FindComponent("rgStartPosition"))->Visible());
    text->SetText("word");
    As<TRadioGroup>(form->FindComponent("rgStartPosition"))->SetItemIndex(1);
    WindowShot(form, "grid_field_search_dialog.png");
    As<TButton>(form->FindComponent("btOk"))->Click();
  }});
  TEvent_GridFieldSearch data{grid_, false};
  SendEvent(GetAppEventList(), kEvGridFieldSearch, &data);
  // Paired with the installation above, so that the command's handler does not stay for later
  // tests.
  InstallGridFieldSearch(false);
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_EQ(Hit(), std::make_tuple(2, 1, 0));
  // Item 1 of the start position group, chosen in the script, arrives as fpFromStart.
  EXPECT_EQ(searcher_->Params().StartPos, fpFromStart);
}

// Columns whose shown text is not their stored one (a text with OnGetText,
// a number with a display format, a lookup field), an empty text and a
// hidden column, over an in-memory dataset, which hands out plain texts in
// place: each search's hits, continued until "Текст не найден.".
TEST_F(GridFieldSearchTest, EachColumnIsSearchedInTheTextItShows) {
  auto guests = MakeNumberedDataSet(3, "Гость ");
  auto ds = MakeOwned<TInMemoryDataSet>();
  ds->FieldDefs()->Add("NAME", ftString, 20);
  ds->FieldDefs()->Add("NOTE", ftString, 20);
  ds->FieldDefs()->Add("ROOM", ftInteger);
  ds->FieldDefs()->Add("GUEST", ftInteger);
  // Names a field and attaches it to the dataset. The order of these calls gives the column
  // numbers in the expected hits: NAME 0, NOTE 1, ROOM 2, GUEST 3, GUESTNAME 4.
  auto field = [&](TField* f, const char* name) {
    f->SetFieldName(name);
    f->SetDataSet(ds.get());
    return f;
  };
  field(new TStringField(ds.get()), "NAME");
  TField* note = field(new TStringField(ds.get()), "NOTE");
  struct TBrackets : TSBaseClass {
    void Text(TField*, std::string& Text, bool) {
      // An empty text stays empty, so the search for "[" passes over record 2, whose NOTE is null.
      if (!Text.empty()) Text = "[" + Text + "]";
    }
  } brackets;
  note->SetOnGetText(TFieldGetTextEvent::Bind<&TBrackets::Text>(&brackets));
  static_cast<TIntegerField*>(field(new TIntegerField(ds.get()), "ROOM"))->SetDisplayFormat("№ 0");
  field(new TIntegerField(ds.get()), "GUEST");
  auto* guest = new TStringField(ds.get());
  // Shows the Name of the guest whose ID equals GUEST: 2 gives "Гость 2", while 9 matches none of
  // the three guests.
  guest->SetFieldKind(fkLookup);
  guest->SetLookupDataSet(guests.get());
  guest->SetKeyFields("GUEST");
  guest->SetLookupKeyFields("ID");
  guest->SetLookupResultField("Name");
  field(guest, "GUESTNAME");
  ds->Open();
  const std::vector<std::vector<Variant>> rows = {{Variant("Иванов"), Variant("тихий"), 12, 2},
                                                  {Variant(), Variant(), 7, 9},
                                                  {Variant("ИВАНОВА"), Variant("шумный"), 120, 3}};
  for (const auto& row : rows) {
    ds->Append();
    // Writes the four stored fields; GUESTNAME is looked up, not stored. Nulls are skipped, which
    // leaves record 2's NAME and NOTE unset.
    for (int i = 0; i < 4; ++i)
      if (!row[i].IsNull()) ds->Fields()->Fields(i)->SetValue(row[i]);
    ds->Post();
  }
  Show(ds.get());
  grid_->Columns()->Items(3)->SetVisible(false);  // GUEST
  struct Case {
    const char* text;
    tSearchOrientation orientation;
    tSearchOptions options;
    Hits hits;
  };
  // Without options case is ignored and parts of words match: "№ 12" is also found in "№ 120", and
  // "иванов" in "ИВАНОВА". The 9 in the hidden GUEST column must not be found.
  const Case cases[] = {
      {"[", foDown, 0, {{1, 1, 0}, {3, 1, 0}}},
      {"№ 12", foDown, 0, {{1, 2, 0}, {3, 2, 0}}},
      {"гость 2", foDown, 0, {{1, 4, 0}}},
      // "2" follows "1" in "№ 12" and "№ 120"; the hidden GUEST holds 2.
      {"2", foDown, fptWholeWord, {{1, 4, 6}}},
      {"9", foDown, 0, {}},
      {"иванов", foUp, 0, {{3, 0, 0}, {1, 0, 0}}},
      {"иванов", foUp, fptCaseSensitive, {}},
  };
  for (const Case& c : cases) {
    messages_.texts.clear();
    Start(c.text, c.orientation, c.options);
    Hits hits;
    // No case expects more than two hits; the limit of five ends the loop if a search keeps
    // finding the same place.
    for (int i = 0; i < 5 && searcher_->FoundRow() != 0; ++i) {
      hits.push_back(Hit());
      DBGridSearchNext(grid_);
    }
    EXPECT_EQ(hits, c.hits) << c.text;
    // Exactly one message per case: from Start when there is no hit at all, otherwise from the
    // DBGridSearchNext after the last hit.
    EXPECT_EQ(messages_.texts, std::vector<std::string>{"Текст не найден."}) << c.text;
  }
  // ds and guests are locals and die before TearDown runs, so the form and the source that use
  // them must go here.
  form_.reset();
  source_.reset();
}

// The same search over an engine table in its browser: the registration
// cards, "Гость n" in room 100 + n.
class GridFieldSearchEngineTest : public browsertest::BrowserTest {
 protected:
  // Declared before the connection, which is built from it and so is destroyed first.
  dbtest::EngineDb db{&browsertest::BrowserSchema};
  TDBSelectConnection connection{db.db};
};

TEST_F(GridFieldSearchEngineTest, TheBrowsersGridIsSearchedRecordByRecord) {
  for (int32_t n = 1; n <= 30; ++n) browsertest::AddCard(db, n);
  Open(&connection, "REGCARDS");
  TMDBGrid* grid = browser->Grid();
  auto* searcher = tDBGridSearcher::GetSelf<tDBGridFieldSearcher>(grid);
  searcher->StartSearch({"гость 2", foDown, fptWholeWord, fpFromStart});
  TDataSet* ds = browser->GetDataSet();
  EXPECT_EQ(searcher->FoundRow(), 2);
  EXPECT_EQ(ds->RecNo(), 2);
  EXPECT_EQ(grid->Columns()->Items(searcher->FoundColumn())->FieldName(), "ФАМИЛИЯ");
  // Backwards from the last record: room 129 before "Гость 29".
  searcher->StartSearch({"129", foUp, 0, fpFromStart});
  EXPECT_EQ(searcher->FoundRow(), 29);
  EXPECT_EQ(grid->Columns()->Items(searcher->FoundColumn())->FieldName(), "КОМНАТА");
  EXPECT_TRUE(shown.empty());
  // Cards end at 30, so the search down from record 29 fails; the message appears and the current
  // record stays at 29.
  searcher->StartSearch({"Гость 31", foDown, 0, fpFromCurrent});
  EXPECT_EQ(shown, std::vector<std::string>{"Текст не найден."});
  EXPECT_EQ(ds->RecNo(), 29);
}

}  // namespace
