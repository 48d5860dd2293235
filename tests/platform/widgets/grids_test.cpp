/*
 * Checks that a grid and the Qt table beneath it agree on sizes, texts, the current cell and what
 * is painted. Grid calls take the column first and Qt table calls the row first, so the same cell
 * appears with its numbers swapped. The watcher's handlers refuse one chosen row and leave a red
 * mark in each cell they draw.
 */
#include "platform/widgets/grids.h"

#include <QCoreApplication>
#include <QImage>
#include <QTableWidget>

#include "platform/widgets/extctrls.h"
#include "widgets_fixture.h"

namespace {

const char kBoardForm[] = R"(object frmBoard: TForm
  ClientHeight = 200
  ClientWidth = 320
  object sgRooms: TStringGrid
    Left = 0
    Top = 0
    Width = 320
    Height = 120
    ColCount = 4
    RowCount = 6
    DefaultColWidth = 70
    DefaultRowHeight = 20
    FixedRows = 1
    FixedCols = 1
  end
  object dgLoad: TDrawGrid
    Left = 0
    Top = 120
    Width = 200
    Height = 80
    ColCount = 3
    RowCount = 2
    FixedCols = 0
  end
  object pbLoad: TProgressBar
    Left = 210
    Top = 130
    Width = 100
    Height = 16
    Max = 40
    Position = 10
    Step = 15
  end
end
)";

class GridWatcher : public TObject {
 public:
  std::vector<std::string> drawn;
  // No row has the number -1, so by default nothing is refused.
  int refuseRow = -1;
  void OnDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, TRect Rect, TGridDrawState State) {
    auto* grid = static_cast<TCustomGrid*>(Sender);
    grid->Canvas()->Brush()->SetColor(clRed);
    // A 4 x 4 mark that starts one pixel inside the cell. For a cell at 10 it covers 11 to 14, so
    // the point at +2 that the paint test reads lies within it.
    grid->Canvas()->FillRect(TRect{Rect.Left + 1, Rect.Top + 1, Rect.Left + 5, Rect.Top + 5});
    drawn.push_back(std::to_string(ACol) + "," + std::to_string(ARow) +
                    ((State & gdFixed) ? "f" : ""));
  }
  void OnSelectCell(TObject*, int32_t, int32_t ARow, bool& CanSelect) {
    CanSelect = ARow != refuseRow;
  }
};

}  // namespace

class GridsTest : public WidgetsTest {};

TEST_F(GridsTest, AStoredStringGridHoldsItsCellsAndSizes) {
  auto stream = FormStream(kBoardForm);
  Owned<TCustomForm> form(LoadForm(*stream));
  auto* grid = Find<TStringGrid>(form.get(), "sgRooms");
  auto* table = static_cast<QTableWidget*>(grid->Widget());
  EXPECT_EQ((std::pair{table->columnCount(), table->rowCount()}), (std::pair{4, 6}));
  EXPECT_EQ(grid->ColWidths(2), 70);
  EXPECT_EQ(grid->RowHeights(5), 20);
  grid->SetCells(1, 0, "Номер");
  EXPECT_EQ(table->item(0, 1)->text(), QString::fromUtf16(u"Номер"));
  EXPECT_EQ(grid->Cells(1, 0), "Номер");
  EXPECT_EQ(grid->Cells(3, 5), "");
  // Reading outside the grid gives an empty text, while writing there throws: with 4 columns the
  // last is 3.
  EXPECT_EQ(grid->Cells(9, 9), "");
  EXPECT_THROW(grid->SetCells(4, 0, "x"), EGridError);
  // All 6 rows would be headings, with none left for the current cell.
  EXPECT_THROW(grid->SetFixedRows(6), EGridError);

  auto* bar = Find<TProgressBar>(form.get(), "pbLoad");
  EXPECT_EQ(bar->Position(), 10);
  // With Step 15 the position goes from 10 to 25 and then to 40, which is Max.
  bar->StepIt();
  bar->StepIt();  // kept within Max
  EXPECT_EQ(bar->Position(), 40);
}

// Where the current cell may go: headings never, OnSelectCell decides the
// rest, the user's move on the Qt table included.
TEST_F(GridsTest, TheCurrentCellMovesOnlyWhereItMay) {
  TForm form;
  auto* grid = new TStringGrid(&form);
  grid->SetParent(&form);
  GridWatcher w;
  w.refuseRow = 3;
  grid->SetOnSelectCell(TSelectCellEvent::Bind<&GridWatcher::OnSelectCell>(&w));
  struct Case {
    int col, row;
    bool moves;
  } cases[] = {{2, 2, true},  {0, 2, false}, {2, 0, false},
               {2, 3, false}, {4, 4, true},  {5, 1, false}};
  // The cases share one grid, so a refused move has to leave the cell where the earlier cases put
  // it: after (4, 4) the refusal of (5, 1) keeps 4, 4.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
    int col = grid->Col(), row = grid->Row();
    EXPECT_EQ(grid->MoveTo(c.col, c.row), c.moves);
    EXPECT_EQ(grid->Col(), c.moves ? c.col : col);
    EXPECT_EQ(grid->Row(), c.moves ? c.row : row);
  }
  auto* table = static_cast<QTableWidget*>(grid->Widget());
  table->setCurrentCell(3, 1);  // refused: the table goes back
  EXPECT_EQ((std::pair{table->currentRow(), table->currentColumn()}), (std::pair{4, 4}));
  table->setCurrentCell(2, 1);
  EXPECT_EQ((std::pair{grid->Col(), grid->Row()}), (std::pair{1, 2}));
}

TEST_F(GridsTest, ADrawGridPaintsItsCellsThroughOnDrawCell) {
  auto stream = FormStream(kBoardForm);
  Owned<TCustomForm> form(LoadForm(*stream));
  auto* grid = Find<TDrawGrid>(form.get(), "dgLoad");
  GridWatcher w;
  grid->SetOnDrawCell(TDrawCellEvent::Bind<&GridWatcher::OnDrawCell>(&w));
  form->Show();
  QImage image = grid->Widget()->grab().toImage();
  // 3 columns by 2 rows, each cell drawn once. The grid stores FixedCols = 0 but no FixedRows, so
  // row 0 is still a heading and carries the "f".
  EXPECT_EQ(w.drawn.size(), 6u);
  EXPECT_NE(std::find(w.drawn.begin(), w.drawn.end(), "2,0f"), w.drawn.end());
  EXPECT_NE(std::find(w.drawn.begin(), w.drawn.end(), "1,1"), w.drawn.end());
  TRect cell = grid->CellRect(1, 1);
  // CellRect counts from the scroll area's viewport, but the grabbed image covers the whole widget
  // with its frame, so the point is mapped before its pixel is read.
  QPoint corner = grid->Widget()
                      ->findChild<QWidget*>("qt_scrollarea_viewport")
                      ->mapTo(grid->Widget(), QPoint(cell.Left + 2, cell.Top + 2));
  EXPECT_EQ(QColor(image.pixel(corner)), QColor(Qt::red));
}
