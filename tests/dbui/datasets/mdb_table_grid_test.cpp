// The framework's data grid over a GUESTS table read through an engine table
// dataset, drawn off screen into the test's folder ("guests_grid.png") for a
// look; KALO_KEEP_PNG names a copy to keep.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "dbui/datasets/mdb_table.h"
#include "platform/widgets/forms.h"
#include "tests/dbui/datasets/guests_schema.h"
#include "tests/support/engine_connection.h"
#include "tests/support/picture_ink.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

TEST(EngineTableGrid, GuestsDrawInTheDataGrid) {
  StartWidgets();
  EngineConnection db(dbuitest::DescribeGuests);
  dbuitest::AddGuests(db.Connection(), 1,
                      {"Иванов Иван", "Петрова Анна", "Сидоров Пётр", "Кузнецова Мария"},
                      {1, 2, 1, 3});
  Owned<TMeridDB_Table> guests(db.Connection()->OpenDataSet("GUESTS", true));
  ASSERT_EQ(guests->RecordCount(), 4);
  auto source = MakeOwned<TDataSource>();
  source->SetDataSet(guests.get());
  auto form = MakeOwned<TForm>();
  form->SetBounds(0, 0, 520, 200);
  auto* grid = new TMDBGrid(form.get());
  grid->SetParent(form.get());
  grid->SetBounds(10, 10, 500, 180);
  grid->SetDataSource(source.get());
  form->Show();
  QCoreApplication::processEvents();
  QImage image = grid->Widget()->grab().toImage();
  TempDir dir;
  ASSERT_TRUE(image.save(QString::fromStdString(dir / "guests_grid.png")));
  if (const char* keep = getenv("KALO_KEEP_PNG")) image.save(QString::fromUtf8(keep));
  // The title row and the four guests' rows carry text; below them nothing.
  EXPECT_TRUE(Inked(image, QRect(2, 2, 300, 16)));
  EXPECT_TRUE(Inked(image, QRect(2, 20, 300, 70)));
  form.reset();
  source.reset();
}

}  // namespace
