/*
 * Wraps a Qt table as a cell grid that keeps its own current cell, heading counts and default
 * sizes. A move by the user arrives as the table's currentCellChanged signal and goes through
 * MoveTo, which checks the range and asks SelectCell; a refused move is undone in the table. Moves
 * from code enter at MoveTo or, unasked, at SetCurrentCell. While moving_ is set, the signal
 * handler ignores changes the grid itself makes to the table. Painting runs from the delegate to
 * PaintCell, which lends Qt's painter to the canvas and calls DrawCell.
 */
#include "platform/widgets/grids.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "platform/widgets/forms.h"
#include "platform/widgets/published.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/widget_classes.h"

// Paints each cell: the heading colour for fixed cells, Qt's text, then
// the grid's OnDrawCell.
class TGridDelegate : public QStyledItemDelegate {
 public:
  explicit TGridDelegate(TCustomGrid* grid) : grid_(grid) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    bool fixed = index.row() < grid_->FixedRows() || index.column() < grid_->FixedCols();
    // Filled before Qt paints, so that the text lands on top of the colour.
    if (fixed) painter->fillRect(option.rect, ToQColor(clSilver));
    QStyledItemDelegate::paint(painter, option, index);
    grid_->PaintCell(painter, option.rect, index.row(), index.column(),
                     (option.state & QStyle::State_Selected) != 0);
  }

 private:
  TCustomGrid* grid_;
};

namespace {

// The item view with room at its right edge for a bar of the grid's own.
// The view sets its viewport's margins anew for its headers whenever it
// lays itself out, so the right one is put back each time.
class TGridTable : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;
  void SetRightMargin(int Width) {
    rightMargin_ = Width;
    KeepRightMargin();
  }

 protected:
  void updateGeometries() override {
    QTableWidget::updateGeometries();
    KeepRightMargin();
  }

 private:
  void KeepRightMargin() {
    QMargins margins = viewportMargins();
    // Margins are set only when they differ, since setting them lays the view out again and could
    // lead straight back here.
    if (margins.right() != rightMargin_)
      setViewportMargins(margins.left(), margins.top(), rightMargin_, margins.bottom());
  }
  int rightMargin_ = 0;
};

}  // namespace

TCustomGrid::TCustomGrid(TComponent* AOwner)
    : TWinControl(AOwner, new TGridTable(5, 5)),
      table_(WidgetAs<QTableWidget>()),
      delegate_(new TGridDelegate(this)),
      canvas_(MakeOwned<TCanvas>()) {
  table_->horizontalHeader()->hide();
  table_->verticalHeader()->hide();
  table_->setItemDelegate(delegate_);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SizeCells();
  // Done before the signal is connected, so the starting cell is set without asking SelectCell.
  table_->setCurrentCell(row_, col_);
  // Qt has already moved its current cell when this runs. If MoveTo refuses, the table is put back
  // to (row_, col_), with moving_ set so that this second signal is ignored. With one fixed row, a
  // click on row 0 fails the check in MoveTo, and Qt's cell returns to where it was. Qt passes the
  // row first, MoveTo takes the column first.
  Connect(table_, &QTableWidget::currentCellChanged, [this](int row, int col) {
    if (moving_ || (row == row_ && col == col_) || MoveTo(col, row)) return;
    moving_ = true;
    table_->setCurrentCell(row_, col_);
    moving_ = false;
  });
}

TCustomGrid::~TCustomGrid() {
  // A Qt view does not own its item delegate, so the grid deletes it, and unsets it first to leave
  // the table no dangling pointer.
  table_->setItemDelegate(nullptr);
  delete delegate_;
}

void TCustomGrid::SetViewportRightMargin(int32_t Width) {
  // The cast holds because the constructor gives each grid a TGridTable.
  static_cast<TGridTable*>(table_)->SetRightMargin(Width);
}

int32_t TCustomGrid::ColCount() const { return table_->columnCount(); }
int32_t TCustomGrid::RowCount() const { return table_->rowCount(); }

// New columns and rows get the default size; the others keep theirs.
void TCustomGrid::SetColCount(int32_t Value) {
  int old = table_->columnCount();
  // Qt moves its current cell off removed columns: that is no move of ours.
  moving_ = true;
  // At least one column stays: a Value of 0 or less gives 1.
  table_->setColumnCount(std::max(Value, 1));
  moving_ = false;
  // Cutting 5 columns to 3 with col_ at 4 makes it 2. Neither SelectCell nor CellMoved is called
  // for this.
  col_ = std::min(col_, ColCount() - 1);
  for (int c = old; c < ColCount(); ++c) SetColWidths(c, defaultColWidth_);
}

void TCustomGrid::SetRowCount(int32_t Value) {
  int old = table_->rowCount();
  moving_ = true;
  table_->setRowCount(std::max(Value, 1));
  moving_ = false;
  row_ = std::min(row_, RowCount() - 1);
  // Runs only when the grid grew: from 5 rows to 7 it sizes rows 5 and 6.
  for (int r = old; r < RowCount(); ++r) SetRowHeights(r, defaultRowHeight_);
}

void TCustomGrid::SetFixedCounts(int32_t Cols, int32_t Rows) {
  fixedCols_ = Cols;
  fixedRows_ = Rows;
  // Headings are worked out from the counts at paint time, so a repaint is enough to show the
  // change.
  table_->viewport()->update();
}

void TCustomGrid::SetCurrentCell(int32_t ACol, int32_t ARow) {
  // Set before the table moves, so that code reached from Qt's signal already sees the new cell.
  col_ = ACol;
  row_ = ARow;
  moving_ = true;
  table_->setCurrentCell(ARow, ACol);
  moving_ = false;
}

void TCustomGrid::SetFixedCols(int32_t Value) {
  // A stream may name the count of columns later.
  bool loading = (ComponentState() & csLoading) != 0;
  // One column at least must stay free: with 5 columns, 4 is accepted and 5 raises. During loading
  // only a negative count is refused.
  if (Value < 0 || (!loading && Value >= ColCount()))
    throw EGridError("Неверное число закреплённых столбцов");
  fixedCols_ = Value;
  table_->viewport()->update();
}

void TCustomGrid::SetFixedRows(int32_t Value) {
  bool loading = (ComponentState() & csLoading) != 0;
  if (Value < 0 || (!loading && Value >= RowCount()))
    throw EGridError("Неверное число закреплённых строк");
  fixedRows_ = Value;
  table_->viewport()->update();
}

// Resizes the existing columns and rows too, so sizes set one by one before are lost.
void TCustomGrid::SetDefaultColWidth(int32_t Value) {
  defaultColWidth_ = Value;
  SizeCells();
}

void TCustomGrid::SetDefaultRowHeight(int32_t Value) {
  defaultRowHeight_ = Value;
  SizeCells();
}

void TCustomGrid::SizeCells() {
  table_->horizontalHeader()->setDefaultSectionSize(defaultColWidth_);
  // Qt's own minimum would widen narrow columns; zero lets a column or row shrink to nothing.
  table_->horizontalHeader()->setMinimumSectionSize(0);
  table_->verticalHeader()->setMinimumSectionSize(0);
  table_->verticalHeader()->setDefaultSectionSize(defaultRowHeight_);
  for (int c = 0; c < ColCount(); ++c) SetColWidths(c, defaultColWidth_);
  for (int r = 0; r < RowCount(); ++r) SetRowHeights(r, defaultRowHeight_);
}

// Qt draws the line between cells inside a section: a section holds the
// cell and the line after it.
int32_t TCustomGrid::ColWidths(int32_t Index) const {
  return table_->columnWidth(Index) - lineWidth_;
}
void TCustomGrid::SetColWidths(int32_t Index, int32_t Value) {
  // With a line width of 1, a Value of 64 makes a section of 65, and ColWidths gives 64 back. A
  // negative Value counts as 0.
  table_->setColumnWidth(Index, std::max(Value, 0) + lineWidth_);
}
int32_t TCustomGrid::RowHeights(int32_t Index) const {
  return table_->rowHeight(Index) - lineWidth_;
}
void TCustomGrid::SetRowHeights(int32_t Index, int32_t Value) {
  table_->setRowHeight(Index, std::max(Value, 0) + lineWidth_);
}

TRect TCustomGrid::CellRect(int32_t ACol, int32_t ARow) const {
  if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount()) return TRect{};
  // Qt's visual rectangle leaves out the line between cells already.
  QRect r = table_->visualRect(table_->model()->index(ARow, ACol));
  if (r.isEmpty()) return TRect{};
  // QRect's right and bottom are the last pixels inside, TRect's lie one past them: a cell at left
  // 64 and 64 wide has right() 127 and gets 128.
  return TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

bool TCustomGrid::MoveTo(int32_t ACol, int32_t ARow) {
  if (ACol < fixedCols_ || ARow < fixedRows_ || ACol >= ColCount() || ARow >= RowCount())
    return false;
  // Asked only after the range check, so SelectCell is not consulted about headings or cells
  // outside the grid. A move to the cell that is already current is asked about and reported like
  // others.
  if (!SelectCell(ACol, ARow)) return false;
  int32_t oldCol = col_, oldRow = row_;
  SetCurrentCell(ACol, ARow);
  CellMoved(oldCol, oldRow);
  return true;
}

bool TCustomGrid::SelectCell(int32_t ACol, int32_t ARow) {
  // Starts true, so a grid without a handler, or a handler that leaves it alone, allows the move.
  bool can = true;
  if (onSelectCell_) onSelectCell_(this, ACol, ARow, can);
  return can;
}

void TCustomGrid::DrawCell(int32_t ACol, int32_t ARow, TRect Rect, TGridDrawState State) {
  if (onDrawCell_) onDrawCell_(this, ACol, ARow, Rect, State);
}

void TCustomGrid::PaintCell(QPainter* Painter, const QRect& Rect, int ARow, int ACol,
                            bool Selected) {
  // The bits add up: a current cell that is selected and has the focus gets 1 + 2 = 3, a selected
  // heading 4 + 1 = 5.
  TGridDrawState state = 0;
  if (ARow < fixedRows_ || ACol < fixedCols_) state |= gdFixed;
  if (Selected) state |= gdSelected;
  if (ARow == row_ && ACol == col_ && table_->hasFocus()) state |= gdFocused;
  // Saved and restored around the handler, so that a pen, brush or clip it sets does not leak into
  // the cells Qt paints next.
  Painter->save();
  canvas_->SetPainter(Painter);
  // Qt's rectangle leaves out the line between cells already.
  GuardedPaint([&] {
    DrawCell(ACol, ARow, TRect{Rect.left(), Rect.top(), Rect.right() + 1, Rect.bottom() + 1},
             state);
  });
  // The painter belongs to Qt's paint pass, so the canvas must not hold it beyond this cell.
  canvas_->SetPainter(nullptr);
  Painter->restore();
}

std::string TStringGrid::Cells(int32_t ACol, int32_t ARow) const {
  QTableWidgetItem* item = Table()->item(ARow, ACol);
  // Qt has no item for a cell never written, nor for one outside the table; both read as empty
  // text.
  return item == nullptr ? std::string() : FromQString(item->text());
}

void TStringGrid::SetCells(int32_t ACol, int32_t ARow, const std::string& Value) {
  if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
    throw EGridError("Ячейка вне таблицы");
  QTableWidgetItem* item = Table()->item(ARow, ACol);
  // Items are made at the first write to a cell; setItem hands the new one to the table, which
  // then owns it.
  if (item == nullptr) Table()->setItem(ARow, ACol, item = new QTableWidgetItem);
  item->setText(ToQString(Value));
}

KALO_PUBLISHED(TCustomGrid) {
  // The defaults here match the state a new grid starts in (the 5 by 5 table and the field
  // initialisers); change both together.
  p.Property("ColCount", &TCustomGrid::ColCount, &TCustomGrid::SetColCount).Default(5);
  p.Property("RowCount", &TCustomGrid::RowCount, &TCustomGrid::SetRowCount).Default(5);
  p.Property("DefaultColWidth", &TCustomGrid::DefaultColWidth, &TCustomGrid::SetDefaultColWidth)
      .Default(64);
  p.Property("DefaultRowHeight", &TCustomGrid::DefaultRowHeight, &TCustomGrid::SetDefaultRowHeight)
      .Default(24);
  p.Property("FixedCols", &TCustomGrid::FixedCols, &TCustomGrid::SetFixedCols).Default(1);
  p.Property("FixedRows", &TCustomGrid::FixedRows, &TCustomGrid::SetFixedRows).Default(1);
  p.Event<TDrawCellEvent>("OnDrawCell", "TDrawCellEvent", &TCustomGrid::OnDrawCell,
                          &TCustomGrid::SetOnDrawCell);
  p.Event<TSelectCellEvent>("OnSelectCell", "TSelectCellEvent", &TCustomGrid::OnSelectCell,
                            &TCustomGrid::SetOnSelectCell);
}

KALO_WIDGET_CLASS(TDrawGrid);
KALO_WIDGET_CLASS(TStringGrid);
