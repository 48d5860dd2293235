/*
 * Drives a grid on a shown form with synthetic keys and mouse events, then checks its widths,
 * marks, bus events, columns and painted pixels. A test calls MakeGrid before touching the grid
 * and installs handlers afterwards, so the first painting is not counted. Row marks live outside
 * the grid: MarkKeeper answers the selection events from the dataset's current record. Input is
 * delivered synchronously, so its effect can be checked on the next line. Two index systems meet
 * here: Columns(), SelectedIndex and Cells count data columns from 0, while CellRect counts the
 * indicator as column 0 and the title as row 0.
 */
#include "uiframework/forms/grids/mdbgrid.h"

#include <QColor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <set>

#include "core/bus/bus.h"
#include "grid_fixture.h"
#include "platform/classes/fields.h"
#include "platform/widgets/stdctrls.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/grids/dbgrid_utils.h"
#include "uiframework/forms/grids/grid_filter.h"
#include "uiframework/forms/grids/manual_rows_select.h"

namespace {

// Keeps row marks by the guest's number and answers the grid's selection
// events, as a record chooser does.
struct MarkKeeper {
  // Borrowed, and must be set before the grid raises a toggle or an is-marked event, because
  // Current() reads through it.
  TDataSet* ds = nullptr;
  std::set<int> marked;
  int changes = 0;
  int Current() { return ds->FieldByName("Num")->AsInteger(); }
  void hnd_Toggle(TComEvent&) {
    // erase returns how many elements it removed, so 0 means the guest was unmarked and has to be
    // inserted; one call thus flips the mark either way.
    if (!marked.erase(Current())) marked.insert(Current());
  }
  void hnd_Clear(TComEvent&) { marked.clear(); }
  // The answer goes back through event.Data and concerns whichever record is current at that
  // moment, so the dataset has to stand on the row being asked about.
  void hnd_Is(TComEvent& event) { *static_cast<bool*>(event.Data) = marked.count(Current()) > 0; }
  // The receiver reads an int64_t, so the set's size is converted to exactly that type before it
  // is stored.
  void hnd_Count(TComEvent& event) {
    *static_cast<int64_t*>(event.Data) = static_cast<int64_t>(marked.size());
  }
  void hnd_Changed(TComEvent& event) {
    ++changes;
    PassEvent(event);
  }
  // The handlers are bound to this object's address, so the keeper must not move or be copied
  // elsewhere while the grid raises these events.
  void Install(TMDBGrid* grid) {
    InstallEventHandler(grid, kEvMDBGridToggleRowMark,
                        TComEventHandler::Bind<&MarkKeeper::hnd_Toggle>(this));
    InstallEventHandler(grid, kEvMDBGridRemoveRowMarks,
                        TComEventHandler::Bind<&MarkKeeper::hnd_Clear>(this));
    InstallEventHandler(grid, kEvMDBGridIsRowMarked,
                        TComEventHandler::Bind<&MarkKeeper::hnd_Is>(this));
    InstallEventHandler(grid, kEvMDBGridMarkedCount,
                        TComEventHandler::Bind<&MarkKeeper::hnd_Count>(this));
    InstallEventHandler(grid, kEvMDBGridRowMarksChanged,
                        TComEventHandler::Bind<&MarkKeeper::hnd_Changed>(this));
  }
};

// Counts events without consuming them: each one is handed on through PassEvent.
struct EventCounter {
  int count = 0;
  void hnd(TComEvent& event) {
    ++count;
    PassEvent(event);
  }
};

// Sends a press without a release. Only Space carries a text, " ", which is what lets it count as
// typing into the filter row; other keys arrive with an empty text.
void Press(TControl* control, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods, key == Qt::Key_Space ? QString(" ") : QString());
  QCoreApplication::sendEvent(control->Widget(), &press);
}

// Releases the left button over a point of the grid's cells.
void ClickAt(TDBGrid* grid, const TRect& cell) {
  // Qt gives the viewport of a scroll area this object name. Mouse events are sent to it rather
  // than to the outer widget, so cell rectangles can be used as positions directly.
  QWidget* viewport = grid->Widget()->findChild<QWidget*>("qt_scrollarea_viewport");
  QPointF at((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
  // No press comes before this, so whatever the click does is done on the release. The held
  // buttons are NoButton because the left one is already up.
  QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &release);
}

// Adds up column widths alone, leaving out the indicator and the grid lines that NeededClientWidth
// takes into account; hidden columns count as nothing.
int32_t VisibleWidths(TDBGrid* grid) {
  int32_t sum = 0;
  for (int c = 0; c < grid->Columns()->Count(); ++c)
    if (grid->Columns()->Items(c)->Visible()) sum += grid->Columns()->Items(c)->Width();
  return sum;
}

}  // namespace

class MDBGridTest : public GridTest {};

TEST_F(MDBGridTest, TheGridStartsWithItsOwnDefaults) {
  MakeGrid(3);
  EXPECT_FALSE(grid_->AutoAppend());
  EXPECT_EQ(grid_->AutoSizeColumnIndex(), kAutoSizeClosestColumns);
  EXPECT_TRUE(grid_->AutoSizeColumns());
  EXPECT_FALSE(grid_->DefaultDrawing());
  EXPECT_FALSE(grid_->HasOption(dgEditing));
  EXPECT_FALSE(grid_->RowSelectionAllowed());
  EXPECT_EQ(GetGridFilterHandler(grid_), grid_->GridFilter());
  ASSERT_EQ(grid_->Columns()->Count(), 4);
  // Column 0 is Name and row 1 is the second record: neither the indicator nor the title row is
  // counted here.
  EXPECT_EQ(grid_->Cells(0, 1), "Гость 2");

  // Moving down from the last row appends nothing.
  ds_->Last();
  grid_->SetFocus();
  Press(grid_, Qt::Key_Down);
  EXPECT_EQ(ds_->State(), dsBrowse);
  EXPECT_EQ(ds_->RecordCount(), 3);

  // Once the filter object is freed, the lookup has to give null, not the old pointer; it gives
  // null for a null grid as well.
  grid_->FreeAndNilGridFilter();
  EXPECT_EQ(grid_->GridFilter(), nullptr);
  EXPECT_EQ(GetGridFilterHandler(grid_), nullptr);
  EXPECT_EQ(GetGridFilterHandler(nullptr), nullptr);
}

TEST_F(MDBGridTest, DrawingGoesThroughTheBusOnlyWhileSomebodyListens) {
  MakeGrid(3);
  EventCounter cells, columnCells;
  InstallEventHandler(grid_, kEvMDBGridDrawCell,
                      TComEventHandler::Bind<&EventCounter::hnd>(&cells));
  InstallEventHandler(grid_, kEvMDBGridDrawColumnCell,
                      TComEventHandler::Bind<&EventCounter::hnd>(&columnCells));
  Paint();
  // Every cell of the title row and three data rows, the indicator included.
  EXPECT_GE(cells.count, 5 * 4);
  // One event for each data cell of a single painting: 4 columns by 3 records makes 12, without
  // title or indicator.
  EXPECT_EQ(columnCells.count, 4 * 3);
  // A freshly bound handler removes the installed one, since it names the same object and method.
  RemoveEventHandler(grid_, kEvMDBGridDrawCell, TComEventHandler::Bind<&EventCounter::hnd>(&cells));
  int before = cells.count;
  Paint();
  EXPECT_EQ(cells.count, before);
  // Two paintings of 12 cells make 24: removing the cell listener left the column cell listener
  // working.
  EXPECT_EQ(columnCells.count, 2 * 4 * 3);
}

TEST_F(MDBGridTest, ColumnAndScrollingActivityIsAnnounced) {
  MakeGrid(3, 150);
  EventCounter enter, exit, attributes, topLeft;
  InstallEventHandler(grid_, kEvMDBGridColEnter,
                      TComEventHandler::Bind<&EventCounter::hnd>(&enter));
  InstallEventHandler(grid_, kEvMDBGridColExit, TComEventHandler::Bind<&EventCounter::hnd>(&exit));
  InstallEventHandler(grid_, kEvMDBGridSetColumnAttributes,
                      TComEventHandler::Bind<&EventCounter::hnd>(&attributes));
  InstallEventHandler(grid_, kEvMDBGridTopLeftChanged,
                      TComEventHandler::Bind<&EventCounter::hnd>(&topLeft));
  // Jumping from column 0 to column 2 is one exit and one enter; the column in between is not
  // announced.
  grid_->SetSelectedIndex(2);
  EXPECT_EQ(enter.count, 1);
  EXPECT_EQ(exit.count, 1);
  EXPECT_EQ(grid_->SelectedField(), ds_->FieldByName("Cnt"));
  grid_->Columns()->Items(3)->SetVisible(false);
  EXPECT_GE(attributes.count, 1);
  // Automatic sizing would fit the widths set next back into the grid. With it off, three visible
  // columns of 100 need 300 pixels in a grid 150 wide, so there is something to scroll.
  grid_->SetAutoSizeColumns(false);
  for (int c = 0; c < 3; ++c) grid_->Columns()->Items(c)->SetWidth(100);
  QCoreApplication::processEvents();
  grid_->SetLeftCol(2);
  EXPECT_GE(topLeft.count, 1);
  EXPECT_EQ(grid_->LeftCol(), 2);
}

TEST_F(MDBGridTest, RowMarksAreKeptByWhoeverAnswersTheSelectionEvents) {
  MakeGrid(4);
  MarkKeeper keeper;
  keeper.ds = ds_.get();
  keeper.Install(grid_);
  // The keeper marks the dataset's current record, so marking guest 3 means the grid stands on
  // that record during the event and returns to guest 1 afterwards.
  grid_->ChangeRowSelection(3);  // the third data row: guest 3
  EXPECT_EQ(keeper.marked, std::set<int>{3});
  EXPECT_EQ(ds_->FieldByName("Num")->AsInteger(), 1);  // the current record stays
  grid_->ChangeRowSelection(0);                        // the current record
  EXPECT_EQ(keeper.marked, (std::set<int>{1, 3}));
  EXPECT_TRUE(grid_->IsRowSelected());
  EXPECT_EQ(grid_->GetSelectedRowsCount(), 2);
  grid_->RemoveSelection();
  EXPECT_EQ(grid_->GetSelectedRowsCount(), 0);
  // Two toggles and one removal, each announced once.
  EXPECT_EQ(keeper.changes, 3);

  // The mouse on the indicator and the keys mark only while allowed.
  TMDBGrid_ManualRowsSelect* keys = new TMDBGrid_ManualRowsSelect(grid_);
  (void)keys;  // dies with the grid
  // Row 0 is the title, so this is the indicator cell of guest 2. It is measured without the
  // filter row, which would make the title row taller, and is used again after RemoveFilter.
  TRect indicator = grid_->CellRect(0, 2);
  ClickAt(grid_, indicator);
  grid_->SetFocus();
  Press(grid_, Qt::Key_Space);  // typed into the filter row instead
  EXPECT_TRUE(keeper.marked.empty());
  EXPECT_TRUE(grid_->GridFilter()->FilterVisible());
  grid_->RemoveFilter();

  grid_->SetRowSelectionAllowed(true);
  ClickAt(grid_, indicator);
  EXPECT_EQ(keeper.marked, std::set<int>{2});
  // The click before marked guest 2 but left guest 1 current, so Space adds guest 1.
  Press(grid_, Qt::Key_Space);  // toggles the current record, before the filter row
  EXPECT_EQ(keeper.marked, (std::set<int>{1, 2}));
  Press(grid_, Qt::Key_Space);
  EXPECT_EQ(keeper.marked, std::set<int>{2});
  Press(grid_, Qt::Key_Return);  // marks, never unmarks
  Press(grid_, Qt::Key_Return);
  EXPECT_EQ(keeper.marked, (std::set<int>{1, 2}));
}

TEST_F(MDBGridTest, ShiftInsertAndCtrlDeleteNeverReachTheGrid) {
  MakeGrid(3);
  grid_->SetFocus();
  Press(grid_, Qt::Key_Delete, Qt::ControlModifier);
  Press(grid_, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(ds_->State(), dsBrowse);
  EXPECT_EQ(ds_->RecordCount(), 3);
  // Without a modifier the same key does start a new record, so it is the combination that is held
  // back, not Insert as such.
  Press(grid_, Qt::Key_Insert);
  EXPECT_EQ(ds_->State(), dsInsert);
  ds_->Cancel();
}

TEST_F(MDBGridTest, TheScrollBarShowsOnlyWhenRecordsDoNotFit) {
  MakeGrid(2);
  EXPECT_FALSE(grid_->VertScrollBarShown());
  ds_->ReplaceRows(std::vector<std::vector<Variant>>(
      40, {Variant("Гость"), Variant(1), Variant(1), Variant::FromDate(46000)}));
  // The grid takes notice of the replaced rows through the refresh; 40 records cannot fit into its
  // 200 pixels of height.
  ds_->Refresh();
  EXPECT_TRUE(grid_->VertScrollBarShown());
  source_->SetDataSet(nullptr);
  EXPECT_FALSE(grid_->GetHasScrollBar() && grid_->DataLink()->Active());
}

TEST_F(MDBGridTest, ClosestColumnsKeepTheirSharesAndFillTheWidth) {
  MakeGrid(3, 400);
  // With automatic sizing off the widths are taken as given; switching it on again turns 200, 100,
  // 50, 50 into shares of 4:2:1:1.
  grid_->SetAutoSizeColumns(false);
  const int32_t widths[] = {200, 100, 50, 50};
  for (int c = 0; c < 4; ++c) grid_->Columns()->Items(c)->SetWidth(widths[c]);
  grid_->SetAutoSizeColumns(true);
  for (int width : {600, 300, 90}) {
    SCOPED_TRACE(width);
    grid_->SetWidth(width);
    QCoreApplication::processEvents();
    int32_t sum = 0;
    int32_t needed = grid_->NeededClientWidth(sum);
    for (int c = 0; c < 4; ++c) EXPECT_GE(grid_->Columns()->Items(c)->Width(), kMinAutoColumnWidth);
    if (width >= 300) {
      // The columns end 2 pixels inside the grid; the shares stay.
      EXPECT_EQ(needed, grid_->ClientWidth() - 2);
      // Widths are whole pixels, and an error of one pixel in the narrow column is multiplied by 4
      // here, hence the tolerance.
      EXPECT_NEAR(grid_->Columns()->Items(0)->Width(), 4 * grid_->Columns()->Items(2)->Width(), 4);
      EXPECT_NEAR(grid_->Columns()->Items(1)->Width(), 2 * grid_->Columns()->Items(3)->Width(), 4);
    } else {
      // At 90 pixels the minimum width wins over fitting: all four columns stop at it, even if
      // they then reach past the edge.
      EXPECT_EQ(VisibleWidths(grid_), 4 * kMinAutoColumnWidth);
    }
  }
}

TEST_F(MDBGridTest, TheFilterRowTakesRoomInTheTitleRow) {
  MakeGrid(3);
  int32_t title = grid_->TitleRowHeight();
  // Switched on first so that the restoring can be seen: added height turns row sizing off, and
  // taking the height back to 0 turns it on again.
  grid_->SetAutoSizeRows(true);
  grid_->SetAddedTitleRowHeight(10);
  EXPECT_EQ(grid_->TitleRowHeight(), title + 10);
  EXPECT_FALSE(grid_->AutoSizeRows());
  // The added height replaces the earlier one instead of piling up: 10 and then 14 gives title +
  // 14, not title + 24.
  grid_->SetAddedTitleRowHeight(14);
  EXPECT_EQ(grid_->TitleRowHeight(), title + 14);
  grid_->SetAddedTitleRowHeight(0);
  EXPECT_EQ(grid_->TitleRowHeight(), title);
  EXPECT_TRUE(grid_->AutoSizeRows());
}

TEST_F(MDBGridTest, ColumnsFollowTheDataset) {
  MakeGrid(3);
  grid_->BeginLayout();
  grid_->Columns()->Clear();
  // Two missing fields stand side by side, so a removal that skipped the column following a
  // deleted one would leave Lost2 behind.
  for (const char* name : {"Name", "Lost1", "Lost2", "Day"})
    grid_->Columns()->Add()->SetFieldName(name);
  grid_->EndLayout();
  grid_->ValidateColumns();
  ASSERT_EQ(grid_->Columns()->Count(), 2);
  EXPECT_EQ(grid_->Columns()->Items(0)->FieldName(), "Name");
  EXPECT_EQ(grid_->Columns()->Items(1)->FieldName(), "Day");

  TColumn* column = nullptr;
  EXPECT_TRUE(TryFindColumn(grid_, std::string("Day"), column));
  EXPECT_EQ(column, grid_->Columns()->Items(1));
  // The dataset has this field but the grid shows no column for it, which is a plain false. A name
  // the dataset itself lacks throws even from the Try form, as checked further down.
  EXPECT_FALSE(TryFindColumn(grid_, ds_->FieldByName("Num"), column));
  grid_->SetName("Guests");
  // The error text shows the field's component name, so it reads "fldNum" and not "Num".
  ds_->FieldByName("Num")->SetName("fldNum");
  try {
    FindColumn(grid_, std::string("Num"));
    ADD_FAILURE() << "no error";
  } catch (const EFindColumn& e) {
    EXPECT_EQ(std::string(e.Message()),
              "Не удалось найти запрошенную колонку сетки.\rИмя сетки: \"Guests\"\rИмя поля: "
              "\"fldNum\".");
  }
  EXPECT_THROW(TryFindColumn(grid_, std::string("Nope"), column), EDatabaseError);

  // Closing the dataset clears the columns; reopening brings its own.
  ds_->Close();
  EXPECT_EQ(grid_->Columns()->Count(), 0);
  ds_->Open();
  // All four dataset fields come back, not the two columns chosen by hand before the closing.
  EXPECT_EQ(grid_->Columns()->Count(), 4);
}

TEST_F(MDBGridTest, OnlyTheSelectedCellOfTheCurrentRowIsHighlighted) {
  MakeGrid(3);
  grid_->SetColor(clWhite);
  grid_->SetSelectedIndex(1);
  // Keeps the selection drawn whether or not the grid has the focus, which this test never sets.
  grid_->SetOptions(grid_->Options() | GridOpt(dgAlwaysShowSelection));
  QImage image = Paint();
  auto pixelNearRight = [&](int col, int row) {
    TRect r = grid_->CellRect(col, row);
    // Sampled two pixels inside the bottom right corner, away from the text, so that the
    // background colour is what gets compared.
    return QColor(image.pixel(r.Right - 2, r.Bottom - 2));
  };
  QColor highlight = ToQColor(clHighlight);
  // Selected index 1 is grid column 2, because the indicator takes column 0.
  EXPECT_EQ(pixelNearRight(2, 1), highlight);          // the selected cell
  EXPECT_EQ(pixelNearRight(1, 1), QColor(Qt::white));  // the rest of its row
  EXPECT_EQ(pixelNearRight(2, 2), QColor(Qt::white));  // another row
}

TEST_F(MDBGridTest, TextsSizeTheColumns) {
  MakeGrid(3);
  grid_->SetAutoSizeColumns(false);
  TCanvas* canvas = grid_->Canvas();
  // The expected widths are measured on this canvas, so it must carry the grid's font first.
  canvas->Font()->Assign(grid_->Font());
  int32_t expected = canvas->TextWidth("Гость 3") + 5;
  int32_t total = CalcAndSetColWidthByText(grid_, true);
  EXPECT_EQ(grid_->Columns()->Items(0)->Width(), expected);
  int32_t sum = 0;
  grid_->NeededClientWidth(sum);
  // Five lines: one for the indicator and one for each of the four columns.
  EXPECT_EQ(total, sum + grid_->GetIndicatorWidth() + 5 * grid_->GetColLineWidth());
  CalcAndSetColWidthByText(grid_, false);
  // With false the widths of the records' texts are added up, each with its 5 pixels: texts of 50,
  // 50 and 50 would give 165, where true gives 55.
  EXPECT_EQ(grid_->Columns()->Items(0)->Width(),
            canvas->TextWidth("Гость 1") + canvas->TextWidth("Гость 2") + expected + 10);
}

TEST_F(MDBGridTest, AGridWithoutRecordsShowsItsFocusInTheCorner) {
  MakeGrid(2);
  TRect corner = grid_->CellRect(0, 0);
  // Inside the arrow that points right from the corner's top left.
  QPoint inArrow(corner.Left + 4, corner.Top + 2 + (corner.Bottom - corner.Top) / 2 - 3);
  // Paints anew on each call, so it tells the state after the latest change of focus or dataset.
  auto arrowShown = [&] { return QColor(Paint().pixel(inArrow)) == QColor(Qt::black); };
  auto* other = new TEdit(form_.get());
  other->SetParent(form_.get());
  grid_->SetFocus();
  ASSERT_TRUE(grid_->Focused());
  EXPECT_FALSE(arrowShown());  // records: no arrow
  ds_->Close();
  EXPECT_TRUE(arrowShown());
  other->SetFocus();
  EXPECT_FALSE(arrowShown());
}

namespace {

// Drags the line after grid column ACol of the title row by DX pixels and
// lets it go DY pixels lower, with presses, moves and the release sent to
// the viewport, where Qt delivers them.
void DragBorder(TDBGrid* grid, int32_t ACol, int32_t DX, int32_t DY = 0) {
  QWidget* viewport = grid->Widget()->findChild<QWidget*>("qt_scrollarea_viewport");
  TRect title = grid->CellRect(ACol, 0);
  QPointF from(title.Right, (title.Top + title.Bottom) / 2);
  auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons held) {
    QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton);
  // The pointer travels in four equal steps, so a DX of 40 passes 10, 20, 30 and 40; dividing by
  // 4.0 keeps fractions for distances such as -50. The release then comes at the last point
  // reached.
  for (int step = 1; step <= 4; ++step)
    send(QEvent::MouseMove, from + QPointF(DX * step / 4.0, DY * step / 4.0), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, from + QPointF(DX, DY), Qt::NoButton);
}

}  // namespace

TEST_F(MDBGridTest, DraggingABorderSizesTheColumnsAroundIt) {
  struct Case {
    const char* what;
    int32_t dx;
    // Each row adds up to 360, as the starting widths do. For 110 the second column shrinks from
    // 100 to 20 and gives 80, and the third gives the other 30, going from 80 to 50. For 1000 the
    // three right columns stop at 20, leaving 360 - 60 = 300.
    int32_t expected[4];
  };
  // Columns 100, 100, 80, 80 fill a grid 377 pixels wide (indicator and
  // lines included, 2 pixels spare); the border dragged is the one after
  // the first column.
  const Case cases[] = {
      {"the right column gives way", 40, {140, 60, 80, 80}},
      {"what it cannot give passes further right", 110, {210, 20, 50, 80}},
      {"narrowing widens the right column", -50, {50, 150, 80, 80}},
      {"the line stops at the client edge", 1000, {300, 20, 20, 20}},
  };
  const int32_t start[] = {100, 100, 80, 80};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeGrid(3, 377);
    grid_->SetAutoSizeColumns(false);
    for (int i = 0; i < 4; ++i) grid_->Columns()->Items(i)->SetWidth(start[i]);
    grid_->SetAutoSizeColumns(true);
    const int32_t room = grid_->ClientWidth() - 2;
    int32_t sum = 0;
    // The expected widths hold only if the starting ones fill the room exactly; otherwise
    // switching automatic sizing on would already have changed them.
    ASSERT_EQ(grid_->NeededClientWidth(sum), room);
    ASSERT_EQ(grid_->Columns()->Items(0)->Width(), 100);

    DragBorder(grid_, 1, c.dx);
    EXPECT_EQ(grid_->GridState(), gsNormal);
    EXPECT_EQ(grid_->NeededClientWidth(sum), room);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(grid_->Columns()->Items(i)->Width(), c.expected[i]) << i;
    // The new widths are the shares the grid keeps when it grows.
    grid_->SetWidth(737);
    // Of 377 pixels, 2 stay spare and 15 go to indicator and lines, leaving 360. At 737 the
    // columns get 720, twice as much, so a column dragged to 140 becomes about 280.
    EXPECT_NEAR(grid_->Columns()->Items(0)->Width(), 2 * c.expected[0], 1);
    // Called by hand so that form, source and dataset go in that order before the next MakeGrid
    // replaces them; replacing the members directly would drop the dataset first, while the old
    // grid was still linked to it.
    TearDown();
  }
}

TEST_F(MDBGridTest, AReleaseThatEndsASizingMarksNoRow) {
  MakeGrid(3, 377);
  MarkKeeper keeper;
  keeper.ds = ds_.get();
  keeper.Install(grid_);
  // Marking must be allowed, or the empty set after the drag would prove nothing.
  grid_->SetRowSelectionAllowed(true);
  // Let go over the indicator of the second data row, left of the sized
  // column's left edge: the column is as narrow as that, and no row is
  // marked.
  TRect row = grid_->CellRect(0, 2);
  TRect title = grid_->CellRect(1, 0);
  // The offsets are taken from the point where DragBorder presses, so the release lands 2 pixels
  // right of and 4 below the top left of the indicator cell.
  DragBorder(grid_, 1, (row.Left + 2) - title.Right,
             (row.Top + 4) - (title.Top + title.Bottom) / 2);
  EXPECT_TRUE(keeper.marked.empty());
  EXPECT_EQ(grid_->Columns()->Items(0)->Width(), 0);
  // An ordinary release over the same cell does mark guest 2, so the drag was what held the mark
  // back before.
  ClickAt(grid_, row);
  EXPECT_EQ(keeper.marked, std::set<int>{2});
}

TEST_F(MDBGridTest, TheGridIsDrawnBeforeAndAfterDraggingABorder) {
  TempDir dir;
  MakeGrid(12, 377);
  MarkKeeper keeper;
  keeper.ds = ds_.get();
  keeper.Install(grid_);
  grid_->SetRowSelectionAllowed(true);
  grid_->ChangeRowSelection(2);
  grid_->ChangeRowSelection(4);
  grid_->GridFilter()->SetFilterVisible(true);
  // Lets the grid lay itself out with the filter row before it is painted and measured.
  QCoreApplication::processEvents();
  ASSERT_TRUE(Paint().save(QString::fromStdString(dir / "grid.png")));
  const int32_t before = grid_->CellRect(2, 1).Left;

  DragBorder(grid_, 1, 60);
  QCoreApplication::processEvents();
  QImage after = Paint();
  ASSERT_TRUE(after.save(QString::fromStdString(dir / "grid_dragged.png")));
  // The second column starts 60 pixels further right, and the grid still
  // draws its titles and records there.
  EXPECT_EQ(grid_->CellRect(2, 1).Left, before + 60);
  // The marks made before the drag survive it, and its release adds none.
  EXPECT_EQ(keeper.marked, (std::set<int>{2, 4}));
}
