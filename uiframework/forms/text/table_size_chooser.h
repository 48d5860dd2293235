// The table-size chooser of the rich-text editor: a grid of cells that the
// insert-table submenu shows as its menu. The cells from the top left to
// the one under the mouse light up, the line under the grid tells their
// size ("3 x 2": columns x rows), and a click chooses it. The grid grows by
// a column or a row while the mouse is on its last one; larger tables come
// from the insert-table dialog.
#pragma once

#include <QWidget>
#include <functional>

class QMenu;

class TTableSizeChooser : public QWidget {
 public:
  static constexpr int kCell = 18;         // pixels a cell, with its gap
  static constexpr int kStartColumns = 8;  // the grid as it opens
  static constexpr int kStartRows = 6;
  static constexpr int kMaxColumns = 20;
  static constexpr int kMaxRows = 20;

  explicit TTableSizeChooser(QWidget* Parent = nullptr);
  // Called with the chosen size; the chooser's menus close first.
  std::function<void(int Rows, int Columns)> OnChoose;
  // The grid as it opens, nothing lit.
  void Reset();
  // The lit size; 0 x 0 while the mouse is off the cells.
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // The cell (from 1) at a point of the widget; 0 outside the cells.
  void CellAt(const QPoint& Point, int& Column, int& Row) const;
  // Where a cell (from 1) is drawn.
  static QRect CellRect(int Column, int Row);
  int ShownColumns() const { return shownColumns_; }
  int ShownRows() const { return shownRows_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void leaveEvent(QEvent*) override;

 private:
  void Light(int Column, int Row);
  int shownColumns_ = kStartColumns;
  int shownRows_ = kStartRows;
  int columns_ = 0;
  int rows_ = 0;
};

// Puts a chooser at the top of Menu (the insert-table submenu's menu);
// Choose gets the size. The grid opens anew each time.
TTableSizeChooser* AttachTableSizeChooser(QMenu* Menu, std::function<void(int, int)> Choose);
