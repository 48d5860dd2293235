#include "uiframework/forms/grids/grid_filter.h"

#include <QKeyEvent>

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "descriptions/components/fields_layout.h"
#include "grid_fixture.h"
#include "platform/classes/lists.h"
#include "platform/os/ticks.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/cnf_hnd.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/input/idle_vcl.h"

namespace {

// The searches the filter row asked for, as "field Name" or "all".
struct SearchLog {
  std::vector<std::string> searches;
  bool fail = false;
  void hnd_Field(TComEvent& event) {
    searches.push_back(
        "field " + static_cast<TEvent_GridFilter_FieldIncrement*>(event.Data)->Field->FieldName());
    if (fail) throw EError("поиск не удался");
  }
  void hnd_All(TComEvent&) { searches.push_back("all"); }
};

}  // namespace

class GridFilterTest : public GridTest {
 protected:
  void SetUp() override {
    clockScope_ = std::make_unique<os::ScopedClock>(&clock_);
    MakeGrid(5);
    filter_ = GetGridFilterHandler(grid_);
    ASSERT_NE(filter_, nullptr);
    InstallEventHandler(grid_, kEvGridFilterFieldIncrement,
                        TComEventHandler::Bind<&SearchLog::hnd_Field>(&log_));
    InstallEventHandler(grid_, kEvGridFilterFullIncrement,
                        TComEventHandler::Bind<&SearchLog::hnd_All>(&log_));
  }
  void TearDown() override {
    GridTest::TearDown();
    SetComeBackgroundTime();
    clockScope_.reset();
  }

  // Types on the grid with column Col current: the first character opens the
  // row, the others go to the box.
  void TypeOnGrid(int Col, const std::string& Text) {
    grid_->SetSelectedIndex(Col);
    for (char c : Text) {
      TEdit* box = filter_->GetFocusedFilter();
      SendKeyPress(box != nullptr ? static_cast<TWinControl*>(box) : grid_, 0, c);
      NoteUserActivity();
    }
  }
  TEdit* Box(const char* FieldName) { return filter_->FilterControl(FieldName); }
  // Replaces a box's text as one change by the user.
  void SetBoxText(const char* FieldName, const std::string& Text) {
    Box(FieldName)->SetText(Text);
    NoteUserActivity();
  }
  // Idle passes after Ms milliseconds without activity.
  void IdleAfter(uint64_t Ms) {
    clock_.Advance(Ms);
    TIdleManager* manager = GetIdleManager(grid_);
    for (int i = 0; i < manager->ClientCount() + 1; ++i) manager->Perform();
  }

  os::ManualClock clock_;
  std::unique_ptr<os::ScopedClock> clockScope_;
  TGridFilter* filter_ = nullptr;
  SearchLog log_;
};

TEST_F(GridFilterTest, TypingOnTheGridSearchesItsColumnAfterTheIdleDelay) {
  EXPECT_EQ(filter_->Delay(), kDefaultIncrementDelayMs);
  EXPECT_FALSE(filter_->FilterVisible());
  TypeOnGrid(0, "Го");
  ASSERT_TRUE(filter_->FilterVisible());
  EXPECT_EQ(filter_->GetFocusedFilter(), Box("Name"));
  EXPECT_EQ(Box("Name")->Text(), "Го");
  EXPECT_EQ(filter_->GetLastIncrText(ds_->FieldByName("Name")), "Го");
  // The title row makes room for the boxes, which sit at its bottom.
  EXPECT_EQ(grid_->AddedTitleRowHeight(), filter_->GetFilterHeight());
  TRect title = grid_->TitleRect(1);
  EXPECT_EQ(Box("Name")->Left(), grid_->Left() + title.Left);
  EXPECT_EQ(Box("Name")->Width(), title.Right - title.Left);
  EXPECT_EQ(Box("Name")->Top(), grid_->Top() + title.Bottom - filter_->GetFilterHeight() + 1);

  IdleAfter(kDefaultIncrementDelayMs - 1);
  EXPECT_TRUE(log_.searches.empty());
  IdleAfter(2);
  EXPECT_EQ(log_.searches, std::vector<std::string>{"field Name"});
  EXPECT_FALSE(filter_->SearchPlanned());
  IdleAfter(5000);
  EXPECT_EQ(log_.searches.size(), 1u);  // a plan runs once
}

TEST_F(GridFilterTest, TheChangeOfTheTextChoosesTheSearch) {
  struct Case {
    const char* field;
    const char* last;
    const char* typed;
    TDoIncrementMode mode;
  } cases[] = {
      {"Name", "", "a", imCurrentColumn},      // a first text
      {"Name", "ab", "abc", imCurrentColumn},  // narrowed
      {"Name", "abc", "abd", imAllColumns},    // changed
      {"Name", "ab", "ab|c", imAllColumns},    // an alternative added
      {"Name", "ab", "a", imAllColumns},       // widened
      {"Name", "", "|", imNone},               // only an alternative of nothing
      {"Name", "ab", "ab*", imNone},           // a trailing wildcard changes nothing
      {"Name", "ab", "", imAllColumns},        // emptied
      {"Day", "01", "01.", imCurrentColumn},   // dates narrow as texts
      {"Num", "1", "12", imAllColumns},        // numbers do not
      {"Num", "", "1", imCurrentColumn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " '" + c.last + "' -> '" + c.typed + "'");
    EXPECT_EQ(filter_->GetDoIncrementMode(ds_->FieldByName(c.field), c.typed, c.last), c.mode);
  }
  // The forcing attribute turns one change into an all-column search.
  TField* name = ds_->FieldByName("Name");
  name->set_Attr(kForceFullIncrementAttr, Variant(true));
  EXPECT_EQ(filter_->GetDoIncrementMode(name, "abc", "ab"), imAllColumns);
  EXPECT_EQ(filter_->GetDoIncrementMode(name, "abc", "ab"), imCurrentColumn);
}

TEST_F(GridFilterTest, NarrowingSearchesOneColumnAndChangingSearchesAll) {
  TypeOnGrid(0, "ab");
  IdleAfter(kDefaultIncrementDelayMs + 1);
  SetBoxText("Name", "abc");
  IdleAfter(kDefaultIncrementDelayMs + 1);
  SetBoxText("Name", "abd");
  IdleAfter(kDefaultIncrementDelayMs + 1);
  SetBoxText("Name", "abd*");  // nothing new: no search
  IdleAfter(kDefaultIncrementDelayMs + 1);
  EXPECT_EQ(log_.searches, (std::vector<std::string>{"field Name", "field Name", "all"}));
}

TEST_F(GridFilterTest, TwoColumnsTypedBeforeTheDelayGiveOneSearchOfAll) {
  TypeOnGrid(0, "Г");
  filter_->HideFilterAndSetFocus();  // refused to hide: a text is set
  EXPECT_TRUE(filter_->FilterVisible());
  SetBoxText("Num", "1");
  EXPECT_EQ(filter_->PlannedField(), nullptr);
  IdleAfter(kDefaultIncrementDelayMs + 1);
  EXPECT_EQ(log_.searches, std::vector<std::string>{"all"});
}

TEST_F(GridFilterTest, TheBoxRefusesCharactersTheFieldCannotHold) {
  struct Case {
    const char* field;
    const char* typed;
    const char* kept;
  } cases[] = {
      {"Num", "-1a2*?|", "-12*?|"},  // integers: sign, digits and the mask's own
      {"Cnt", "-1a2 ", "12 "},       // words: no sign
      {"Day", "01.02:x", "01.02"},   // dates: the date separator only
      {"Name", "Аб-1.:", "Аб-1.:"},  // texts: everything
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    filter_->RemoveFilter();
    grid_->SetSelectedIndex(ds_->FieldByName(c.field)->Index());
    ASSERT_TRUE(filter_->ShowFilterAndSetFocus());
    for (const char* p = c.typed; *p != 0; ++p) SendKeyPress(Box(c.field), 0, *p);
    EXPECT_EQ(Box(c.field)->Text(), c.kept);
  }
}

TEST_F(GridFilterTest, EnterRunsTheSearchAndEscapeLeavesIt) {
  struct Removed {
    int count = 0;
    void hnd(TComEvent&) { ++count; }
  } removed;
  InstallEventHandler(grid_, kEvMDBGridFilterRemoved,
                      TComEventHandler::Bind<&Removed::hnd>(&removed));
  TypeOnGrid(0, "Г");
  TEdit* box = Box("Name");
  // Enter runs the planned search at once; the row keeps its text.
  SendKeyPress(box, VK_RETURN, 0);
  EXPECT_EQ(log_.searches, std::vector<std::string>{"field Name"});
  EXPECT_TRUE(filter_->FilterVisible());

  // Escape leaves the search: the boxes empty, the row hides, the grid's
  // searches drop (the filter-removed event) and the grid has the focus.
  box->SetFocus();
  SendKeyPress(box, VK_ESCAPE, 0);
  EXPECT_EQ(removed.count, 1);
  EXPECT_FALSE(filter_->FilterVisible());
  EXPECT_EQ(box->Text(), "");
  EXPECT_EQ(filter_->GetLastIncrText(ds_->FieldByName("Name")), "");
  EXPECT_EQ(grid_->AddedTitleRowHeight(), 0);
  EXPECT_TRUE(grid_->Focused());
  EXPECT_EQ(log_.searches.size(), 1u);  // emptying the boxes searched nothing

  // An empty row hides on Escape too.
  ASSERT_TRUE(filter_->ShowFilterAndSetFocus());
  SendKeyPress(filter_->GetFocusedFilter(), VK_ESCAPE, 0);
  EXPECT_FALSE(filter_->FilterVisible());
  EXPECT_TRUE(grid_->Focused());
}

TEST_F(GridFilterTest, TheBoxesFollowTheColumns) {
  ASSERT_TRUE(filter_->ShowFilterAndSetFocus());
  ASSERT_NE(Box("Cnt"), nullptr);
  grid_->SetAutoSizeColumns(false);
  grid_->Columns()->Items(0)->SetWidth(150);
  grid_->Columns()->Items(0)->SetIndex(2);  // Name moves behind Cnt
  TRect title = grid_->TitleRect(3);
  EXPECT_EQ(Box("Name")->Left(), grid_->Left() + title.Left);
  EXPECT_EQ(Box("Name")->Width(), 150);
  EXPECT_EQ(Box("Num")->Left(), grid_->Left() + grid_->TitleRect(1).Left);
  EXPECT_EQ(filter_->GetColNumberByControl(Box("Name")), 3);

  grid_->Columns()->Delete(1);  // Cnt, now second
  EXPECT_EQ(Box("Cnt"), nullptr);
  EXPECT_NE(Box("Day"), nullptr);
}

TEST_F(GridFilterTest, AFailingSearchReachesTheIdleTaskAndClearsThePlan) {
  log_.fail = true;
  TypeOnGrid(0, "Г");
  clock_.Advance(kDefaultIncrementDelayMs + 1);
  TIdleManager* manager = GetIdleManager(grid_);
  bool raised = false;
  for (int i = 0; i < manager->ClientCount() && !raised; ++i) {
    try {
      manager->Perform();
    } catch (const EError&) {
      raised = true;
    }
  }
  EXPECT_TRUE(raised);
  EXPECT_FALSE(filter_->SearchPlanned());
  EXPECT_FALSE(filter_->GetUpdating());
}

TEST_F(GridFilterTest, TheDatasetOffersTheFieldsThatHaveTexts) {
  TypeOnGrid(0, "Г");
  SetBoxText("Num", "1");
  bool filtered = false;
  Owned<TStringList> fields = GetDatasetFieldsEx(ds_.get(), filtered);
  EXPECT_NE(fields->IndexOf("Name"), -1);
  EXPECT_NE(fields->IndexOf("Num"), -1);
  EXPECT_EQ(fields->IndexOf("Day"), -1);
}

TEST_F(GridTest, TheIdleDelayComesFromTheConfiguration) {
  InstallCnfDef(true);
  InitConfigure();
  MakeGrid(1);
  int64_t configured = 0;
  ASSERT_TRUE(TryGetDefaults(kIncrementDelayConfig, &configured));
  EXPECT_EQ(GetGridFilterHandler(grid_)->Delay(), configured);
  EXPECT_NE(configured, kDefaultIncrementDelayMs);
  DoneConfigure();
  InstallCnfDef(false);
}

TEST_F(GridFilterTest, TheRowFollowsTheGridsFontAndScrollsToTheFocusedBox) {
  ASSERT_TRUE(filter_->ShowFilterAndSetFocus());
  int32_t before = filter_->GetFilterHeight();
  EXPECT_LT(before, grid_->TitleRowHeight());  // a line of text, not more
  grid_->Font()->SetSize(grid_->Font()->Size() * 2);
  QCoreApplication::processEvents();
  EXPECT_GT(filter_->GetFilterHeight(), before);
  EXPECT_EQ(grid_->AddedTitleRowHeight(), filter_->GetFilterHeight());
  EXPECT_EQ(Box("Name")->Font()->Size(), grid_->Font()->Size());
  EXPECT_TRUE(Box("Name")->Font()->Style() & fsBold);

  // A box of a column out of sight brings its column into view.
  grid_->SetAutoSizeColumns(false);
  for (int c = 0; c < 4; ++c) grid_->Columns()->Items(c)->SetWidth(300);
  QCoreApplication::processEvents();
  ASSERT_EQ(grid_->LeftCol(), 1);
  Box("Day")->SetFocus();
  EXPECT_EQ(grid_->LeftCol(), 4);
}
