// The sum footer: which columns are summed, who computes the sums, and the
// footer's life with the command and the dataset.
#include "uiframework/forms/browser/sum_footer.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "platform/classes/actions.h"
#include "tests/uiframework/forms/browser/browser_fixture.h"
#include "uiframework/forms/grids/grid_footer.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

// Answers the sums: each field's text is "Σ" + its name and a count of
// the requests.
struct SumAnswer {
  // Both members have initialisers or are set before the constructor body runs, so the handler is
  // ready when it is installed here. The destructor passes the same stored value, which is why it
  // is kept as a member.
  explicit SumAnswer(TTableBrowser* Browser) : browser(Browser) {
    InstallEventHandler(browser, kEvTableBrowserCalcSumFields, handler);
  }
  ~SumAnswer() { RemoveEventHandler(browser, kEvTableBrowserCalcSumFields, handler); }
  // Static because the handler is a lambda without captures that ignores its first argument. The
  // list therefore outlives each SumAnswer, and a test must clear it before it counts requests.
  static inline std::vector<std::vector<std::string>> asked;
  TTableBrowser* browser;
  const TComEventHandler handler = ProcToEventHandler([](void*, TComEvent& event) {
    auto* data = static_cast<TEvent_TableBrowser_CalcSumFields*>(event.Data);
    std::vector<std::string> names;
    // Taken by reference: the text has to land in the event's own fields, since that is where the
    // sender reads the answer.
    for (TFieldSum& sum : data->Fields) {
      names.push_back(QualifiedNameToString(sum.Field));
      sum.Sum = "sum of " + sum.Field.FieldName;
    }
    asked.push_back(names);
    event.Handled = true;
  });
};

// Gives null when the browser has no footer, which the tests use as the sign that it is gone.
TCalcSumTableBrowser* FooterOf(TTableBrowser* Browser) {
  return As<TCalcSumTableBrowser>(TryFindComponentByName(Browser, kSumFooterName, false));
}

class SumFooter : public browsertest::BrowserTest {
 protected:
  dbtest::EngineDb db{&browsertest::BrowserSchema};
  TDBSelectConnection connection{db.db};
};

TEST_F(SumFooter, SummableNumericColumnsAreSummedAndTheCommandRemovesTheFooter) {
  for (int32_t n : {1, 2, 3}) browsertest::AddCard(db, n);
  Open(&connection, "REGCARDS");
  SumAnswer answer(browser);
  SumAnswer::asked.clear();
  browser->Action(tbcRecordCalcSum)->Execute();
  ASSERT_NE(FooterOf(browser), nullptr);
  EXPECT_EQ(SumAnswer::asked, std::vector<std::vector<std::string>>{{"КОМНАТА"}})
      << "the card number is a number, but not summable";
  const auto& columns = FooterOf(browser)->Footer()->Columns();
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_EQ(columns[0].Value, "sum of КОМНАТА");
  TDBGridColumns* grid = browser->Grid()->Columns();
  for (int i = 0; i < grid->Count(); ++i) {
    if (grid->Items(i)->FieldName() == "КОМНАТА") {
      EXPECT_EQ(columns[0].Alignment, grid->Items(i)->Alignment());
    }
  }

  // A change of the records asks again; reopening binds the footer again.
  browsertest::AddCard(db, 4);
  // Runs the idle refresh directly instead of waiting for the application to become idle. The
  // count of 2 below is one request from the command and one from this refresh.
  browser->DoIdleRefresh();
  EXPECT_EQ(SumAnswer::asked.size(), 2u);
  // Closing the dataset keeps the footer component but takes its grid away, so FooterOf still
  // finds it while Grid() is null.
  browser->GetDataSet()->Close();
  EXPECT_EQ(FooterOf(browser)->Footer()->Grid(), nullptr);
  browser->GetDataSet()->Open();
  EXPECT_EQ(FooterOf(browser)->Footer()->Grid(), browser->Grid());

  // The same command works as a switch: run a second time, it removes the footer.
  browser->Action(tbcRecordCalcSum)->Execute();
  EXPECT_EQ(FooterOf(browser), nullptr);
}

TEST_F(SumFooter, ASumThatMovesThroughTheListAsksOnce) {
  for (int32_t n : {1, 2, 3}) browsertest::AddCard(db, n);
  Open(&connection, "REGCARDS");
  // The lambda can capture nothing, so the counter is static. Its initialiser runs only once per
  // process, hence the separate reset.
  static int asked = 0;
  asked = 0;
  const TComEventHandler walk = ProcToEventHandler(browser, [](void* self, TComEvent& event) {
    ++asked;
    TDataSet* list = static_cast<TTableBrowser*>(self)->GetDataSet();
    int64_t total = 0;
    // Moves the browser's own dataset while the footer is waiting for its answer. A count of 1
    // afterwards shows that these moves do not start another request.
    for (list->First(); !list->Eof(); list->Next())
      total += list->FieldByName("КОМНАТА")->AsInteger();
    static_cast<TEvent_TableBrowser_CalcSumFields*>(event.Data)->Fields[0].Sum =
        std::to_string(total);
    event.Handled = true;
  });
  InstallEventHandler(browser, kEvTableBrowserCalcSumFields, walk);
  browser->Action(tbcRecordCalcSum)->Execute();
  EXPECT_EQ(asked, 1);
  ASSERT_NE(FooterOf(browser), nullptr);
  EXPECT_EQ(FooterOf(browser)->Footer()->Columns()[0].Value, "306");
}

TEST_F(SumFooter, NothingIsAskedWithoutSummableColumnsAndNobodyAnsweringIsSaid) {
  dbtest::EngineDb::Add(db.Table("stations"), {{"КодСтанции", 1}});
  Open(&connection, "stations");
  {
    // The inner block ends this handler's life, so nobody answers when the command runs on
    // REGCARDS below.
    SumAnswer answer(browser);
    SumAnswer::asked.clear();
    browser->Action(tbcRecordCalcSum)->Execute();
    EXPECT_TRUE(SumAnswer::asked.empty());
    EXPECT_EQ(FooterOf(browser), nullptr) << "gone at once";
  }
  browsertest::AddCard(db, 1);
  Open(&connection, "REGCARDS");
  browser->Action(tbcRecordCalcSum)->Execute();
  EXPECT_EQ(shown, std::vector<std::string>{_SNotImplementedYet});
  EXPECT_EQ(FooterOf(browser), nullptr);
}

}  // namespace
