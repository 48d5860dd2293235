#include "platform/widgets/dbgrids.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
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

// Qt delivers the mouse and the wheel of a scroll area to its viewport.
QWidget* Viewport(TDBGrid* grid) {
  return static_cast<QAbstractScrollArea*>(grid->Widget())->viewport();
}

void Wheel(TDBGrid* grid, int angle) {
  QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, angle), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(Viewport(grid), &wheel);
}

void Mouse(QWidget* target, QEvent::Type type, QPoint at) {
  QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

// The same records, but the dataset cannot tell record numbers.
class TUnnumberedDataSet : public TInMemoryDataSet {
  KALO_CLASS(TUnnumberedDataSet, TInMemoryDataSet)
 public:
  int GetRecNo() const override { return -1; }
};

struct DblClicks {
  int count = 0;
  void hnd(TObject*) { ++count; }
};

// A 300 × 200 grid on a form, showing a dataset.
struct GridOnForm {
  explicit GridOnForm(TDataSet* ds) {
    source->SetDataSet(ds);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 300, 200);
    grid->SetDataSource(source.get());
  }
  Owned<TDataSource> source = MakeOwned<TDataSource>();
  TForm form;
  TDBGrid* grid = new TDBGrid(&form);
};

struct KeyEater {
  void hnd(TComEvent& event) { static_cast<TEvent_Control_Key*>(event.Data)->Key = 0; }
};

}  // namespace

class DBGridTest : public WidgetsTest {};

TEST_F(DBGridTest, TheGridShowsTheRowsItHasRoomForAndFollowsScrolling) {
  auto ds = Guests(40);
  GridOnForm on(ds.get());
  TDBGrid* grid = on.grid;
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

TEST_F(DBGridTest, TheBarAndTheWheelMoveThroughTheWholeDataset) {
  auto ds = Guests(100000);
  GridOnForm on(ds.get());
  TDBGrid* grid = on.grid;
  QScrollBar* bar = grid->VertScrollBar();
  ASSERT_TRUE(grid->VertScrollBarShown());
  EXPECT_EQ(bar->minimum(), 1);
  EXPECT_EQ(bar->maximum(), 100000);
  EXPECT_EQ(bar->pageStep(), grid->VisibleRowCount());
  EXPECT_EQ(bar->value(), 1);
  // The bar stands beside the cells, not under them, also once the view
  // has laid itself out.
  on.form.Show();
  QCoreApplication::processEvents();
  EXPECT_LT(Viewport(grid)->geometry().right(), bar->geometry().left());
  EXPECT_EQ(grid->ClientWidth(), 300 - bar->width());

  // Dragged to its end, the bar reaches the last record.
  bar->setSliderPosition(bar->maximum());
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 100000);
  EXPECT_EQ(bar->value(), 100000);
  bar->setSliderPosition(50000);
  EXPECT_EQ(ds->RecNo(), 50000);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(ds->RecNo(), 50000 + grid->VisibleRowCount());
  bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(ds->RecNo(), 49999 + grid->VisibleRowCount());
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(ds->RecNo(), 1);

  // Three notches towards the user go three wheel steps down; half notches
  // add up; the bar follows.
  const int step = QApplication::wheelScrollLines();
  for (int i = 0; i < 3; ++i) Wheel(grid, -120);
  EXPECT_EQ(ds->RecNo(), 1 + 3 * step);
  Wheel(grid, 60);
  EXPECT_EQ(ds->RecNo(), 1 + 3 * step);
  Wheel(grid, 60);
  EXPECT_EQ(ds->RecNo(), 1 + 2 * step);
  EXPECT_EQ(bar->value(), 1 + 2 * step);
  // However far it went, the grid holds only the rows in sight.
  EXPECT_LT(grid->RowCount(), 20);

  // A double click on a row, sent where Qt delivers it, makes that row's
  // record current and raises OnDblClick once.
  DblClicks clicks;
  grid->SetOnDblClick(TNotifyEvent::Bind<&DblClicks::hnd>(&clicks));
  ds->First();
  TRect cell = grid->CellRect(1, 3);  // grid row 3: data row 2
  QPoint at = Viewport(grid)->mapFrom(grid->Widget(), QPoint(cell.Left + 5, cell.Top + 5));
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                            QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
    Mouse(Viewport(grid), type, at);
  EXPECT_EQ(clicks.count, 1);
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 3);
}

TEST_F(DBGridTest, WithoutRecordNumbersTheBarHasThreePositions) {
  auto ds = MakeOwned<TUnnumberedDataSet>();
  ds->FieldDefs()->Add("ID", ftInteger, 0, true);
  ds->Open();
  for (int i = 1; i <= 200; ++i) {
    ds->Append();
    ds->FieldByName("ID")->SetAsInteger(i);
    ds->Post();
  }
  ds->First();
  GridOnForm on(ds.get());
  TDBGrid* grid = on.grid;
  QScrollBar* bar = grid->VertScrollBar();
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 2);
  EXPECT_EQ(bar->value(), 0);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 1 + grid->VisibleRowCount());
  EXPECT_EQ(bar->value(), 1);
  bar->setSliderPosition(2);
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 200);
  EXPECT_EQ(bar->value(), 2);
  bar->setSliderPosition(0);
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 1);
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(DBGridTest, DraggingAColumnBorderInTheTitleRowSizesTheColumn) {
  auto ds = Guests(5);
  GridOnForm on(ds.get());
  TDBGrid* grid = on.grid;
  TColumn* id = grid->Columns()->Items(0);
  const int32_t width = id->Width();
  TRect title = grid->CellRect(1, 0);
  QPoint line(title.Right, (title.Top + title.Bottom) / 2);
  auto send = [&](QEvent::Type type, QPoint at) {
    QMouseEvent event(type, at, Viewport(grid)->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(Viewport(grid), &event);
  };
  // The column keeps its width while the line moves and takes the line's
  // place when it is let go, even below the title row.
  send(QEvent::MouseButtonPress, line);
  EXPECT_EQ(grid->GridState(), gsColSizing);
  send(QEvent::MouseMove, line + QPoint(30, 40));
  EXPECT_EQ(id->Width(), width);
  send(QEvent::MouseButtonRelease, line + QPoint(30, 40));
  EXPECT_EQ(grid->GridState(), gsNormal);
  EXPECT_EQ(id->Width(), width + 30);
  EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 1);  // no row was clicked

  // A press away from a line is an ordinary click.
  send(QEvent::MouseButtonPress, line - QPoint(10, 0));
  send(QEvent::MouseButtonRelease, line - QPoint(10, 0));
  EXPECT_EQ(grid->GridState(), gsNormal);
  EXPECT_EQ(id->Width(), width + 30);
}
