#include "platform/widgets/dbgrids.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/classes/memory_dataset.h"
#include "tests/support/numbered_dataset.h"
#include "widgets_fixture.h"

namespace {

// Guests 1..rows named "Гость 1", "Гость 2" ...
Owned<TInMemoryDataSet> Guests(int rows) { return MakeNumberedDataSet(rows, "Гость "); }

void Press(TControl* control, int qtKey) {
  QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
  QCoreApplication::sendEvent(control->Widget(), &press);
}

struct KeyEater {
  void hnd(TComEvent& event) { static_cast<TEvent_Control_Key*>(event.Data)->Key = 0; }
};

}  // namespace

class DBGridTest : public WidgetsTest {};

TEST_F(DBGridTest, TheGridShowsTheRowsItHasRoomForAndFollowsScrolling) {
  auto ds = Guests(40);
  auto source = MakeOwned<TDataSource>();
  source->SetDataSet(ds.get());
  TForm form;
  auto* grid = new TDBGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, 300, 200);
  grid->SetDataSource(source.get());
  int shown = grid->RowCount();
  ASSERT_GT(shown, 2);
  ASSERT_LT(shown, 40);
  EXPECT_EQ(grid->Cells(0, 0), "1");
  EXPECT_EQ(grid->Cells(1, 1), "Гость 2");
  EXPECT_EQ(grid->Row(), 0);

  // Moving past the last row shown scrolls: the current record is the
  // last row, and the rows are the records before it.
  ds->MoveBy(shown);
  EXPECT_EQ(grid->Row(), shown - 1);
  EXPECT_EQ(grid->Cells(0, shown - 1), std::to_string(shown + 1));
  EXPECT_EQ(grid->Cells(0, 0), "2");

  Press(grid, Qt::Key_Home);
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 1);
  EXPECT_EQ(grid->Cells(0, 0), "1");
  Press(grid, Qt::Key_Down);
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 2);
  EXPECT_EQ(grid->Row(), 1);

  // A key-down handler comes first; a zeroed key moves nothing.
  KeyEater eater;
  InstallEventHandler(grid, kEvControlKeyDown, TComEventHandler::Bind<&KeyEater::hnd>(&eater));
  Press(grid, Qt::Key_Down);
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 2);

  // A change of the record shows at once.
  ds->Edit();
  ds->FieldByName("Name")->SetAsString("Петров");
  ds->Post();
  EXPECT_EQ(grid->Cells(1, 1), "Петров");
  grid->SetDataSource(nullptr);
  EXPECT_EQ(grid->RowCount(), 0);
}
