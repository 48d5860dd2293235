// A second browser of the same table kept in step with a master over an
// engine dictionary: columns and horizontal scroll both ways, the heights
// and row counts it is given, its menu, and the contracts of pairing.
#include "uiframework/forms/browser/sync_layouts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core/exceptions/exceptions.h"
#include "dblayer/requests/requests.h"
#include "platform/classes/actions.h"
#include "platform/widgets/menus.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/db_table_dataset.h"
#include "tests/uiframework/forms/browser/browser_fixture.h"
#include "tests/uiframework/forms/choice/choice_schema.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_entries.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

// The master browser is opened on DICT in SetUp, while the slave is only given its parent,
// connection and table. Its dataset stays closed until a test calls ShowRecords.
class SyncLayouts : public browsertest::BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    choicetest::AddCountries(db, 10);
    Open(&connection, "DICT");
    slave = new TTableBrowser(form.get());
    slave->SetParent(browser);
    slave->SetConnection(&connection);
    slave->SetTableName("DICT");
  }
  // The slave shows the first Count records.
  void ShowRecords(int Count) {
    // The request is changed while the dataset is closed and takes effect on opening. The bound is
    // exclusive: a Count of 3 asks for codes below 4, and 0 asks for codes below 1. The height
    // test calls this with 0, 1, 10 and 0, so each limit has to replace the one stored earlier
    // under the same name.
    TDataSet* ds = slave->GetDataSet();
    ds->Close();
    SetRequestEntry(GetIRequests(ds)->GetRequests(), "first",
                    CreateRequest(&connection, "DICT", GetSelectStr("КОД", slLess, Count + 1)));
    ds->Open();
  }
  // Field names in display order, so comparing two lists checks both the set of columns and their
  // order.
  std::vector<std::string> Columns(TTableBrowser* Browser) {
    std::vector<std::string> names;
    TDBGridColumns* columns = Browser->Grid()->Columns();
    for (int i = 0; i < columns->Count(); ++i) names.push_back(columns->Items(i)->FieldName());
    return names;
  }

  dbtest::EngineDb db{&choicetest::ChoiceSchema};
  TDBSelectConnection connection{db.db};
  TTableBrowser* slave = nullptr;
};

TEST_F(SyncLayouts, ColumnsAndTheHorizontalScrollFollowBothWays) {
  ShowRecords(3);
  auto* widths = new TSyncWidthLayoutsHandler(browser);
  ASSERT_TRUE(widths->AddSecondBrowser(slave));
  EXPECT_FALSE(widths->AddSecondBrowser(slave)) << "the same browser again";
  EXPECT_EQ(Columns(slave), Columns(browser));
  ASSERT_GE(Columns(browser).size(), 2u);
  const std::string first = Columns(browser)[0];
  browser->Grid()->Columns()->Items(0)->SetIndex(1);  // moved in the master
  EXPECT_EQ(Columns(slave)[1], first);
  // And back in the slave, as its grid tells when the user drags a column.
  slave->Grid()->Columns()->Items(1)->SetIndex(0);
  // Moving the column in code needs the event sent by hand. Its positions are one higher than the
  // collection's indexes: the move from 1 to 0 above is told as 2 to 1.
  TEvent_MDBGrid_ColumnMoved moved{2, 1};
  SendEvent(slave->Grid(), kEvMDBGridColumnMoved, &moved);
  EXPECT_EQ(Columns(browser)[0], first);
  // Columns wider than the window scroll.
  slave->SetBounds(0, 30, browser->Width(), 120);
  for (TTableBrowser* b : {browser, slave}) {
    // Automatic sizing goes off first, so that the fixed widths set next are kept and the columns
    // overflow the window.
    b->Grid()->SetAutoSizeColumns(false);
    for (int i = 0; i < b->Grid()->Columns()->Count(); ++i)
      b->Grid()->Columns()->Items(i)->SetWidth(400);
  }
  QCoreApplication::processEvents();
  browser->Grid()->SetLeftCol(2);
  SendEvent(browser->Grid(), kEvMDBGridTopLeftChanged, nullptr);
  EXPECT_EQ(slave->Grid()->LeftCol(), browser->Grid()->LeftCol());
  // Equality alone would also hold if neither grid had scrolled, so the position must have left 1
  // as well.
  EXPECT_GT(slave->Grid()->LeftCol(), 1);
  slave->Grid()->SetLeftCol(1);
  SendEvent(slave->Grid(), kEvMDBGridTopLeftChanged, nullptr);
  EXPECT_EQ(browser->Grid()->LeftCol(), 1);
}

TEST_F(SyncLayouts, TheSecondBrowsersHeightFollowsItsRecords) {
  auto* heights = new TSyncHeightLayoutsHandler(browser);
  // The limits are set before the slave is added, so they already apply when its height is first
  // worked out.
  heights->MinRowCount = 2;
  heights->MaxRowCount = 4;
  heights->AllowZeroRows = true;
  ShowRecords(0);
  heights->set_DrivenRowCount(0);
  ASSERT_TRUE(heights->AddSecondBrowser(slave));
  EXPECT_FALSE(heights->AddSecondBrowser(slave));
  const int32_t row = slave->Grid()->DefaultRowHeight();
  const int32_t line = slave->Grid()->GridLineWidth();
  // Rows, the lines between them and the one under the last.
  struct Case {
    int rows;
    int32_t height;
  } cases[] = {{1, row + line}, {2, 2 * row + 2 * line}, {4, 4 * row + 4 * line}};
  // Each row brings one line with it. With a row of 20 and a line of 1, two rows take 42 and four
  // take 84.
  for (const Case& c : cases)
    EXPECT_EQ(heights->CalcSecondBrowserHeight(c.rows), c.height) << c.rows;

  // Read while the slave is hidden, so this is the master's plain title height. Showing the slave
  // adds its height to it: a title of 20 and a slave of 42 give 62.
  const int32_t title = browser->Grid()->TitleRowHeight();
  EXPECT_FALSE(slave->Visible()) << "nothing to show";
  ShowRecords(1);
  EXPECT_TRUE(slave->Visible());
  EXPECT_EQ(heights->DrivenRowCount(), 2) << "one record takes two rows";
  EXPECT_EQ(slave->Height(), heights->CalcSecondBrowserHeight(2));
  EXPECT_EQ(browser->Grid()->TitleRowHeight(), title + slave->Height());
  ShowRecords(10);
  EXPECT_EQ(heights->DrivenRowCount(), 4) << "ten take four, with scrolling";
  // With AllowZeroRows set, an empty slave is hidden instead of being raised to the minimum of two
  // rows.
  ShowRecords(0);
  EXPECT_FALSE(slave->Visible());
  EXPECT_EQ(browser->Grid()->TitleRowHeight(), title) << "the title shrinks back";
}

TEST_F(SyncLayouts, RemoveFromTheListOnlyWhereOffered) {
  ShowRecords(2);
  for (bool show : {false, true}) {
    // A fresh browser for each pass, so the menu checked below has been extended by one handler
    // only.
    auto* other = new TTableBrowser(form.get());
    other->SetParent(browser);
    other->SetConnection(&connection);
    other->SetTableName("DICT");
    other->GetDataSet()->Open();
    auto* actions = new TSyncBrowserActionHandler(browser, show);
    ASSERT_TRUE(actions->AddSecondBrowser(other));
    TMenuItem* root = other->Menu()->Items();
    // The handler's command is expected as the last item at the top level of the menu.
    TMenuItem* remove = root->Items(root->Count() - 1);
    auto* action = As<TCustomAction>(remove->Action());
    ASSERT_NE(action, nullptr);
    // Visible and Enabled are worked out by the action's update, so it is run before they are
    // read.
    action->Update();
    EXPECT_EQ(action->Caption(), _SRemoveRowFromChoice);
    EXPECT_EQ(action->Visible(), show);
    EXPECT_EQ(action->Enabled(), show);
    int removed = 0;
    const TComEventHandler count = ProcToEventHandler(&removed, [](void* n, TComEvent& event) {
      ++*static_cast<int*>(n);
      event.Handled = true;
    });
    InstallEventHandler(other->Grid(), kEvRemoveRowFromChoice, count);
    // Space in the grid is the keyboard way to the same removal. It must follow the flag too: one
    // removal event when the command is offered, none when it is not.
    TEvent_Control_KeyPress space{other->Grid(), ' '};
    SendEvent(other->Grid(), kEvControlKeyPress, &space);
    EXPECT_EQ(removed, show ? 1 : 0);
    // The browser's usual commands must still be in the menu beside the added one.
    EXPECT_NE(root->Find("Ввод/корректировка записей"), nullptr);
  }
}

TEST_F(SyncLayouts, ASecondBrowserMustBeGivenAndShowTheSameTable) {
  auto* widths = new TSyncWidthLayoutsHandler(browser);
  // A catch block is used because the message has to be checked as well as the type. ADD_FAILURE
  // covers the case where nothing is thrown. A missing browser or a different table raises,
  // whereas adding the same browser twice just answers false.
  try {
    widths->AddSecondBrowser(nullptr);
    ADD_FAILURE() << "no browser";
  } catch (const ESContractViolated& e) {
    EXPECT_NE(std::string(e.what()).find(_SNoSecondBrowser), std::string::npos);
  }
  // The master still shows DICT, so from here the two tables differ.
  slave->SetTableName("OWNERS");
  try {
    widths->AddSecondBrowser(slave);
    ADD_FAILURE() << "another table";
  } catch (const ESContractViolated& e) {
    EXPECT_NE(std::string(e.what()).find(_SSecondBrowserTable), std::string::npos);
  }
}

}  // namespace
