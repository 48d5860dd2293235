// A browser over the stays of the demo database drawn off screen into
// "table_browser.png" in the test's folder: the grid with its rows, the sum
// footer of the nights under it, the status line in the bottom panel
// (KALO_KEEP_TEST_FILES keeps it).
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "descriptions/schema/kst_file.h"
#include "platform/classes/actions.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/stdctrls.h"
#include "tests/support/demo_root.h"
#include "tests/support/picture_ink.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/browser/browser_fixture.h"
#include "uiframework/forms/browser/sum_footer.h"
#include "uiframework/forms/grids/grid_footer.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

// The database services' answer: each field summed over the table.
void SumOverTable(void* connection, TComEvent& event) {
  auto* data = static_cast<TEvent_TableBrowser_CalcSumFields*>(event.Data);
  Owned<TDataSet> all(OpenTable(static_cast<TCustomConnection*>(connection), "VISITS"));
  for (TFieldSum& sum : data->Fields) {
    int64_t total = 0;
    for (all->First(); !all->Eof(); all->Next())
      total += all->FieldByName(sum.Field.FieldName)->AsInteger();
    sum.Sum = std::to_string(total);
  }
  event.Handled = true;
}

class BrowserPicture : public browsertest::BrowserTest {};

TEST_F(BrowserPicture, TheStaysOfTheDemoDatabaseWithTheirSum) {
  dbtest::EngineDb db{&DemoSchema};
  const int32_t nights[] = {3, 7, 1, 14, 2};
  for (int i = 0; i < 5; ++i) {
    const SDate day = DMYtoDate(1 + 3 * i, 3, 2026);
    dbtest::EngineDb::Add(db.Table("VISITS"), {{"НОЧЕЙ", nights[i]}}, {}, {{"ДАТАПРИБ", day}});
  }
  TDBSelectConnection connection{db.db};
  Open(&connection, "VISITS");
  ASSERT_EQ(browser->GetDataSet()->RecordCount(), 5);
  InstallEventHandler(browser, kEvTableBrowserCalcSumFields,
                      ProcToEventHandler(&connection, &SumOverTable));
  browser->Action(tbcRecordCalcSum)->Execute();
  auto* footer = As<TCalcSumTableBrowser>(TryFindComponentByName(browser, kSumFooterName, false));
  ASSERT_NE(footer, nullptr);
  ASSERT_EQ(footer->Footer()->Columns().size(), 1u);
  EXPECT_EQ(footer->Footer()->Columns()[0].Value, "27");
  QCoreApplication::processEvents();

  const QImage shot = form->Widget()->grab().toImage();
  TempDir dir;
  const std::string path = dir / "table_browser.png";
  ASSERT_TRUE(shot.save(QString::fromStdString(path)));
  EXPECT_TRUE(std::filesystem::file_size(path) > 0);
  // Rows in the grid, the sum under it, the record position in the status line.
  TMDBGrid* grid = browser->Grid();
  EXPECT_TRUE(Inked(shot, QRect(grid->Left() + 20, grid->Top() + 20, grid->Width() - 40, 60)));
  TGridFooter* bar = footer->Footer();
  EXPECT_GT(bar->Top(), grid->Top() + grid->Height() - 1) << "under the grid";
  EXPECT_EQ(bar->Top() + bar->Height(), browser->BottomPanel()->Top()) << "above the status line";
  EXPECT_TRUE(
      Inked(shot, QRect(bar->Left() + 1, bar->Top() + 2, bar->Width() - 2, bar->Height() - 4)));
  EXPECT_EQ(browser->StatusBar()->SimpleText(), "Запись 1 из 5");
  TPanel* bottom = browser->BottomPanel();
  EXPECT_TRUE(Inked(shot, QRect(bottom->Left() + 2, bottom->Top() + 2, 120, bottom->Height() - 4)));
  form.reset();  // before its connection
}

}  // namespace
