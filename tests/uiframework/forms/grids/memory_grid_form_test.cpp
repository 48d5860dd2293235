#include "uiframework/forms/grids/memory_grid_form.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/widgets/comctrls.h"
#include "tests/support/numbered_dataset.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/grids/grid_filter.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

class MemoryGridFormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
};

TEST_F(MemoryGridFormTest, TheFormShowsTheDatasetFiltersItAndGoesBackToAllRows) {
  auto ds = MakeNumberedDataSet(30, "Гость ");
  TMDBGrid* grid = nullptr;
  Owned<TForm> form(BuildGridFormForMemorydataset(ds.get(), grid));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->Name(), "Grid");
  EXPECT_TRUE(grid->DataLink()->ReadOnly());
  auto* status = As<TStatusBar>(FindComponentByName(form.get(), "StatusBar", false));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->SimpleText(), "Запись 1 из 30");

  // The filter row's search narrows the rows; the command goes back.
  TEvent_mdbgrid_IncrementTextChanged typed{ds->FieldByName("Name"), "гость 2"};
  SendEvent(grid, kEvGridFilterTextChanged, &typed);
  SendEvent(grid, kEvGridFilterFullIncrement, nullptr);
  EXPECT_EQ(ds->RecordCount(), 11);  // 2 and 20 to 29
  auto* recovery = As<TAction>(FindComponentByName(form.get(), "Recovery", true));
  ASSERT_NE(recovery, nullptr);
  EXPECT_EQ(recovery->Caption(), "Вернуться к полной выборке");
  recovery->Execute();
  EXPECT_EQ(ds->RecordCount(), 30);

  TempDir dir;
  form->Show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(form->Widget()->grab().save(QString::fromStdString(dir / "memory_grid.png")));
}

}  // namespace
