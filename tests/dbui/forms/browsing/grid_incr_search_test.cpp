// The incremental search of browsers over engine tables: typed texts become
// column requests that narrow the browsed selection.
#include "dbui/forms/browsing/grid_incr_search.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <cstdlib>
#include <cstring>

#include "core/bus/bus.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dbui/datasets/mdb_connection.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/coding.h"
#include "platform/widgets/forms.h"
#include "tests/dbui/datasets/guests_schema.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/engine_connection.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/grids/grid_filter.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

// Holds the guests, their photos and a browser opened by the test itself, because the installers
// and the capturing handler must be in place before the grid asks for its search object.
class GridIncrSearch : public WidgetsTest {
 protected:
  GridIncrSearch() {
    InstallKSIncrSearchSupport(true);
    // The guests get the IDs 1 to 6 in this order, and the second list is their category: 1 for
    // Анна, Борис and Дина, 2 for the others. "[a]" is there to test the brackets in masks.
    dbuitest::AddGuests(db_.Connection(), 1, {"Анна", "Борис", "Вера", "Глеб", "Дина", "[a]"},
                        {1, 1, 2, 2, 1, 2});
    Owned<TMeridDB_Table> photos(db_.Connection()->OpenDataSet("PHOTOS", true));
    for (const auto& [id, note] : {std::pair{1, "сад"}, {3, "море"}, {5, "сад"}}) {
      // Photos exist for guests 1, 3 and 5, so "сад" belongs to Анна and Дина and "море" to Вера.
      photos->Append();
      photos->FieldByName("ID")->SetAsInteger(id);
      photos->FieldByName("NOTE")->SetAsString(note);
      photos->Post();
    }
  }
  ~GridIncrSearch() override {
    // The browser goes first, while the search support it uses is still installed. The switches
    // below are process-wide and are set back for the next test.
    form_.reset();
    InstallKSIncrSearchSupport(false);
    InstallIncrSearchCaseInsensitive(false);
    // Capture() yields the same function and the same test pointer on each call, so the handler
    // installed in Open is found again.
    if (capturing_) RemoveAppEventHandler(kEvCreateGridIncrSearch, Capture());
  }

  // A browser over GUESTS (with PHOTOS joined as P when asked). With
  // `capture` the test's handler of "5D80A8I1Q" makes the search object
  // itself, so that its requests can be looked at.
  void Open(bool capture, bool joined = false) {
    if (capture) {
      capturing_ = true;
      InstallAppEventHandler(kEvCreateGridIncrSearch, Capture());
    }
    form_ = MakeOwned<TForm>();
    form_->SetBounds(0, 0, 480, 300);
    browser_ = new TTableBrowser(form_.get());
    browser_->SetParent(form_.get());
    browser_->SetAlign(alClient);
    browser_->SetConnection(db_.Connection());
    browser_->SetTableName("GUESTS");
    form_->Show();
    table_ = As<TMeridDB_Table>(browser_->GetDataSet());
    // The joins must be set before the table is opened, since the joined columns appear among its
    // fields when it opens.
    if (joined) {
      auto* joins = new TJoinInfo(table_);
      auto* item = new tJoinItem(joins);
      item->SetSource("ID");
      item->SetTarget("[PHOTOS].ID");
      item->SetAlias("P");
      table_->SetJoinInfo(joins);
    }
    table_->Open();
  }
  // Makes the search object on the grid named in the event and keeps a pointer to it. Marking the
  // event as handled prevents a second search object from being made for the same grid.
  TComEventHandler Capture() {
    return ProcToEventHandler(this, [](void* self, TComEvent& event) {
      auto* test = static_cast<GridIncrSearch*>(self);
      test->search_ =
          new TGridIncrSearch(static_cast<TEvent_CreateGridIncrSearch*>(event.Data)->Browser->Grid());
      event.Handled = true;
    });
  }

  // Does what the grid does when the user types in a column's filter. This changes the request
  // alone; the rows shown change with the increment that follows.
  void Type(TField* field, const std::string& text) {
    TEvent_mdbgrid_IncrementTextChanged data{field, text};
    SendEvent(browser_->Grid(), kEvGridFilterTextChanged, &data);
  }
  void Type(const std::string& field, const std::string& text) {
    Type(table_->FieldByName(field), text);
  }
  // Narrows what is already shown by this one column, whereas FullIncrement starts from the
  // table's selection and applies the texts of all columns again.
  void FieldIncrement(const std::string& field) {
    GetGridFilterHandler(browser_->Grid())->DoFieldIncrement(table_->FieldByName(field));
  }
  void FullIncrement() { GetGridFilterHandler(browser_->Grid())->DoFullIncrement(); }
  std::vector<std::string> Shown() { return dbuitest::Names(table_); }
  // Each column's request holds one condition, its first item. An index without a request throws
  // instead of reading past the end.
  tLimitReq* Condition(size_t i) {
    return static_cast<tLimitReq*>(search_->Requests().at(i)->Items().front());
  }

  EngineConnection db_{&dbuitest::DescribeGuests};
  Owned<TForm> form_;
  TTableBrowser* browser_ = nullptr;
  TMeridDB_Table* table_ = nullptr;
  // Set by the capturing handler, so it stays null after Open(false).
  TGridIncrSearch* search_ = nullptr;
  bool capturing_ = false;
};

using Names = std::vector<std::string>;

TEST_F(GridIncrSearch, AnEqualityRequestIsChangedInPlaceAndRemovedWhenCleared) {
  Open(true);
  ASSERT_NE(search_, nullptr);
  EXPECT_FALSE(search_->CaseInsensitive());
  Type("ID", "2");
  ASSERT_EQ(search_->Requests().size(), 1u);
  tRootReq* request = search_->Requests().front();
  EXPECT_EQ(Condition(0)->LimitOp(), slEqual);
  EXPECT_EQ(Condition(0)->LoLimit()->GetDataType(), indLongInt);
  // The limit keeps its value as raw bytes, hence the decoding of a 32-bit number.
  EXPECT_EQ(DecodeFixed32(static_cast<char*>(Condition(0)->LoLimit()->Value())), 2u);
  FieldIncrement("ID");
  EXPECT_EQ(Shown(), (Names{"Борис"}));

  Type("ID", "3");
  ASSERT_EQ(search_->Requests().size(), 1u);
  // The same object as before: a new text for the same column must not pile up a second request.
  EXPECT_EQ(search_->Requests().front(), request) << "changed in place";
  EXPECT_EQ(DecodeFixed32(static_cast<char*>(Condition(0)->LoLimit()->Value())), 3u);
  FullIncrement();
  EXPECT_EQ(Shown(), (Names{"Вера"}));

  Type("ID", "");
  // An empty text means no condition at all, not a search for an empty value.
  EXPECT_TRUE(search_->Requests().empty());
  FullIncrement();
  EXPECT_EQ(Shown().size(), 6u);
}

TEST_F(GridIncrSearch, TextsAreWildcardMasksNeverRegularExpressions) {
  Open(true);
  // "[a]" must match the guest of that name literally; as a set it would mean the letter a. "/а/"
  // finds nothing because the slashes are plain characters, and "вера" finds nothing because case
  // counts here.
  struct TCase {
    const char* Mask;
    Names Shown;
  } cases[] = {
      {"В*", {"Вера"}},
      {"*а", {"Анна", "Вера", "Дина"}},
      {"[a]", {"[a]"}},
      {"[a]*", {"[a]"}},
      {"/а/", {}},
      {"вера", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Mask);
    Type("NAME", c.Mask);
    // Still one request in each round, as every mask replaces the one before it.
    ASSERT_EQ(search_->Requests().size(), 1u);
    EXPECT_EQ(Condition(0)->LimitOp(), slWildCard);
    EXPECT_EQ(Condition(0)->LoLimit()->GetDataType(), indASCII);
    FullIncrement();
    EXPECT_EQ(Shown(), c.Shown);
  }
}

TEST_F(GridIncrSearch, CaseIsIgnoredAfterTheInstaller) {
  // Called before Open, so that the search object is created with case already ignored.
  InstallIncrSearchCaseInsensitive();
  Open(true);
  EXPECT_TRUE(search_->CaseInsensitive());
  Type("NAME", "вЕРА");
  EXPECT_EQ(Condition(0)->LimitOp(), slWildCase);
  FullIncrement();
  EXPECT_EQ(Shown(), (Names{"Вера"}));
}

TEST_F(GridIncrSearch, ColumnsCombineOnAFullIncrementAndAFieldIncrementNarrowsFurther) {
  Open(true);
  Type("КатгДоступ", "1");
  // Category 1 leaves Анна, Борис and Дина.
  FieldIncrement("КатгДоступ");
  EXPECT_EQ(Shown(), (Names{"Анна", "Борис", "Дина"}));
  // The name's request alone narrows what is shown: the category stays.
  Type("NAME", "*а");
  FieldIncrement("NAME");
  EXPECT_EQ(Shown(), (Names{"Анна", "Дина"}));
  // A wider name mask on a full increment: both columns again, AND.
  Type("NAME", "*");
  FullIncrement();
  EXPECT_EQ(Shown(), (Names{"Анна", "Борис", "Дина"}));
  EXPECT_EQ(search_->Requests().size(), 2u);
}

TEST_F(GridIncrSearch, AJoinedColumnIsSearchedInItsTableAndFoundAgainByItsPath) {
  Open(true, true);
  TField* note = nullptr;
  for (int i = 0; i < table_->FieldCount(); ++i) {
    TField* f = table_->Fields()->Fields(i);
    // The joined column's full name is not assumed; a name containing NOTE is enough to pick it
    // out.
    if (f->FieldName().find("NOTE") != std::string::npos) note = f;
  }
  ASSERT_NE(note, nullptr);
  Type(note, "сад");
  ASSERT_EQ(search_->Requests().size(), 1u);
  const tTransferInfo* path = Condition(0)->TransInfo();
  ASSERT_NE(path, nullptr);
  // Two steps: the browsed table, which has no source field and so -1, and then the joined one.
  ASSERT_EQ(path->Count(), 2);
  EXPECT_EQ(path->Items[0].SrcField, -1) << "the browsed table first";
  EXPECT_NE(path->Items[0].Table, path->Items[1].Table);
  FullIncrement();
  EXPECT_EQ(Shown(), (Names{"Анна", "Дина"}));
  Type(note, "море");
  EXPECT_EQ(search_->Requests().size(), 1u) << "found again by its path";
  FullIncrement();
  EXPECT_EQ(Shown(), (Names{"Вера"}));
  // The browsed table's own ID is another column than the joined one.
  Type("ID", "3");
  // Both tables have an ID, so the name alone would mix them up; the path tells them apart, and a
  // column of the browsed table has none.
  EXPECT_EQ(search_->Requests().size(), 2u);
  EXPECT_EQ(Condition(1)->TransInfo(), nullptr);
}

TEST_F(GridIncrSearch, RemovingTheFilterForgetsEveryText) {
  // Without capturing, the search object is the one the installed support makes, so this test
  // covers the normal way.
  Open(false);
  Type("NAME", "Г*");
  FullIncrement();
  EXPECT_EQ(Shown(), (Names{"Глеб"}));
  // Lets the form paint before it is grabbed.
  QCoreApplication::processEvents();
  const QImage image = form_->Widget()->grab().toImage();
  // The picture is kept when this variable names a folder; otherwise nothing is written.
  if (const char* keep = getenv("KALO_KEEP_PNG_DIR"))
    image.save(QString::fromStdString(std::string(keep) + "/grid_incr_search.png"));
  browser_->Grid()->RemoveFilter();
  // A text still remembered would be applied again here and leave one row instead of six.
  FullIncrement();
  EXPECT_EQ(Shown().size(), 6u) << "the table's own selection";
}

TEST_F(GridIncrSearch, TheSearchFollowsTheGridsPresentDataSet) {
  Owned<TMeridDB_Table> first(db_.Connection()->OpenDataSet("GUESTS", true));
  // Two open copies of one table, so a search aimed at the wrong one shows up in the row counts.
  Owned<TMeridDB_Table> second(db_.Connection()->OpenDataSet("GUESTS", true));
  TDataSource source;
  source.SetDataSet(first.get());
  auto grid = MakeOwned<TMDBGrid>();
  grid->SetDataSource(&source);
  new TGridIncrSearch(grid.get());
  // Switched after the search was created: it must ask the grid for its data set each time and not
  // keep the first.
  source.SetDataSet(second.get());
  TEvent_mdbgrid_IncrementTextChanged typed{second->FieldByName("NAME"), "Д*"};
  SendEvent(grid.get(), kEvGridFilterTextChanged, &typed);
  GetGridFilterHandler(grid.get())->DoFullIncrement();
  EXPECT_EQ(dbuitest::Names(second.get()), (Names{"Дина"}));
  EXPECT_EQ(first->RecordCount(), 6) << "the old dataset is left alone";
  grid.reset();
}

TEST_F(GridIncrSearch, AnUnknownLimitTypeIsRefused) {
  Open(true);
  Type("ID", "2");
  tLimit* limit = Condition(0)->LoLimit();
  // Forces a type the search does not handle. Typing again takes the path that changes the limit
  // in place, and that path must raise rather than write bytes of the wrong form.
  limit->SetDataType(indMemo);
  EXPECT_THROW(Type("ID", "3"), EError);
  // Puts the type back, so that the teardown meets the limit as it was made.
  limit->SetDataType(indLongInt);
}

}  // namespace
