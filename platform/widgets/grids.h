// Grids of cells: the draw grid paints its cells through OnDrawCell, the
// string grid keeps a text in each. The first FixedRows rows and FixedCols
// columns are headings: painted grey, never current.
#pragma once

#include <cstdint>
#include <string>

#include "platform/widgets/controls.h"

class QTableWidget;
class QRect;
class TGridDelegate;

// Cell state bits handed to OnDrawCell.
using TGridDrawState = uint8_t;
inline constexpr TGridDrawState gdSelected = 1;
inline constexpr TGridDrawState gdFocused = 2;
inline constexpr TGridDrawState gdFixed = 4;

using TDrawCellEvent =
    Delegate<void(TObject* Sender, int32_t ACol, int32_t ARow, TRect Rect, TGridDrawState State)>;
using TSelectCellEvent =
    Delegate<void(TObject* Sender, int32_t ACol, int32_t ARow, bool& CanSelect)>;

class TCustomGrid : public TWinControl {
  KALO_CLASS(TCustomGrid, TWinControl)
 public:
  explicit TCustomGrid(TComponent* AOwner);
  ~TCustomGrid() override;

  int32_t ColCount() const;
  void SetColCount(int32_t Value);
  int32_t RowCount() const;
  void SetRowCount(int32_t Value);
  int32_t FixedCols() const { return fixedCols_; }
  void SetFixedCols(int32_t Value);
  int32_t FixedRows() const { return fixedRows_; }
  void SetFixedRows(int32_t Value);
  int32_t DefaultColWidth() const { return defaultColWidth_; }
  void SetDefaultColWidth(int32_t Value);
  int32_t DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(int32_t Value);
  int32_t ColWidths(int32_t Index) const;
  void SetColWidths(int32_t Index, int32_t Value);
  int32_t RowHeights(int32_t Index) const;
  void SetRowHeights(int32_t Index, int32_t Value);
  // The current cell; moving it asks OnSelectCell first.
  int32_t Col() const { return col_; }
  void SetCol(int32_t Value) { MoveTo(Value, row_); }
  int32_t Row() const { return row_; }
  void SetRow(int32_t Value) { MoveTo(col_, Value); }
  // Where the cell stands in the grid's inside (empty when out of sight).
  TRect CellRect(int32_t ACol, int32_t ARow) const;
  // The canvas of OnDrawCell, valid while it runs.
  TCanvas* Canvas() const { return canvas_.get(); }

  TDrawCellEvent OnDrawCell() const { return onDrawCell_; }
  void SetOnDrawCell(TDrawCellEvent Value) { onDrawCell_ = Value; }
  TSelectCellEvent OnSelectCell() const { return onSelectCell_; }
  void SetOnSelectCell(TSelectCellEvent Value) { onSelectCell_ = Value; }

  // Moves the current cell unless it is a heading or SelectCell refuses;
  // whether it moved.
  bool MoveTo(int32_t ACol, int32_t ARow);
  // The width of the lines between cells; a cell's width and height leave
  // them out (0 for draw and string grids, whose lines lie inside cells).
  int32_t GridLineWidth() const { return lineWidth_; }
  // The grid keeps the wheel and Page Up/Down to itself.
  bool HasVertScroll() const override { return true; }

 protected:
  // Grids report cell clicks of their own, not every release of the mouse.
  bool ClickOnMouseUp() const override { return false; }
  QTableWidget* Table() const { return table_; }
  // Paints one cell while the grid paints; the base calls OnDrawCell.
  virtual void DrawCell(int32_t ACol, int32_t ARow, TRect Rect, TGridDrawState State);
  // Whether the current cell may move there; the base asks OnSelectCell.
  virtual bool SelectCell(int32_t ACol, int32_t ARow);
  // After the current cell moved from (OldCol, OldRow).
  virtual void CellMoved(int32_t OldCol, int32_t OldRow) { (void)OldCol, (void)OldRow; }
  // Puts the current cell there without asking anybody (the grid follows
  // its data).
  void SetCurrentCell(int32_t ACol, int32_t ARow);
  // Heading counts set without the range check (a data grid may have no
  // column but its indicator).
  void SetFixedCounts(int32_t Cols, int32_t Rows);
  void SetGridLineWidth(int32_t Value) { lineWidth_ = Value; }
  // Leaves a strip at the right edge outside the cells (where a grid puts
  // a scroll bar of its own).
  void SetViewportRightMargin(int32_t Width);

 private:
  friend class TGridDelegate;
  void PaintCell(QPainter* Painter, const QRect& Rect, int ARow, int ACol, bool Selected);
  void SizeCells();

  QTableWidget* table_;
  TGridDelegate* delegate_;
  Owned<TCanvas> canvas_;
  int32_t fixedCols_ = 1, fixedRows_ = 1;
  int32_t defaultColWidth_ = 64, defaultRowHeight_ = 24;
  int32_t col_ = 1, row_ = 1;
  int32_t lineWidth_ = 0;
  bool moving_ = false;
  TDrawCellEvent onDrawCell_;
  TSelectCellEvent onSelectCell_;
};

class TDrawGrid : public TCustomGrid {
  KALO_CLASS(TDrawGrid, TCustomGrid)
 public:
  TDrawGrid() : TDrawGrid(nullptr) {}
  explicit TDrawGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}
};

class TStringGrid : public TCustomGrid {
  KALO_CLASS(TStringGrid, TCustomGrid)
 public:
  TStringGrid() : TStringGrid(nullptr) {}
  explicit TStringGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}
  // Empty outside the grid; setting outside it raises EGridError.
  std::string Cells(int32_t ACol, int32_t ARow) const;
  void SetCells(int32_t ACol, int32_t ARow, const std::string& Value);
};

class EGridError : public Exception {
  KALO_EXCEPTION(EGridError, Exception)
 public:
  using Exception::Exception;
};
