/*
 * Lets the user pick a table size by moving the mouse over a grid of cells inside a menu. Moves go
 * through CellAt to Light, which stores the lit size and lets the grid grow; a release over a cell
 * closes the menus and reports the size. Columns and rows count from 1, and 0 means that nothing
 * is lit.
 */
#include "uiframework/forms/text/table_size_chooser.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>
#include <algorithm>

namespace {
constexpr int kMargin = 4;
constexpr int kCaptionHeight = 20;
}  // namespace

TTableSizeChooser::TTableSizeChooser(QWidget* Parent) : QWidget(Parent) {
  // Without tracking, Qt sends moves only while a button is held, and the cells would not light
  // under a hovering mouse.
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The counts are set first because adjustSize takes the new size from sizeHint, which reads them.
void TTableSizeChooser::Reset() {
  shownColumns_ = kStartColumns;
  shownRows_ = kStartRows;
  columns_ = rows_ = 0;
  updateGeometry();
  adjustSize();
  update();
}

QSize TTableSizeChooser::sizeHint() const {
  return {2 * kMargin + shownColumns_ * kCell, 2 * kMargin + shownRows_ * kCell + kCaptionHeight};
}

void TTableSizeChooser::CellAt(const QPoint& Point, int& Column, int& Row) const {
  const int x = Point.x() - kMargin, y = Point.y() - kMargin;
  // The test for negative values is needed because integer division rounds towards zero: a point
  // just left of the grid would otherwise give column 1.
  const bool inside = x >= 0 && y >= 0 && x < shownColumns_ * kCell && y < shownRows_ * kCell;
  Column = inside ? x / kCell + 1 : 0;
  Row = inside ? y / kCell + 1 : 0;
}

// drawRect paints its outline one pixel beyond the given width and height, so kCell - 3 leaves one
// free pixel on each side of a cell.
QRect TTableSizeChooser::CellRect(int Column, int Row) {
  return {kMargin + (Column - 1) * kCell + 1, kMargin + (Row - 1) * kCell + 1, kCell - 3,
          kCell - 3};
}

void TTableSizeChooser::Light(int Column, int Row) {
  columns_ = Column;
  rows_ = Row;
  // The last column or row lit opens one more, so that the grid follows
  // the mouse up to its bounds.
  const int wantColumns = std::clamp(Column + 1, shownColumns_, kMaxColumns);
  // The shown count is the lower bound, so the grid never shrinks while the mouse moves back. With
  // 5 rows shown, lighting row 5 opens a sixth if kMaxRows allows, while row 3 leaves 5.
  const int wantRows = std::clamp(Row + 1, shownRows_, kMaxRows);
  if (wantColumns != shownColumns_ || wantRows != shownRows_) {
    shownColumns_ = wantColumns;
    shownRows_ = wantRows;
    updateGeometry();
    adjustSize();
    // A menu keeps the size it opened with unless told.
    if (auto* menu = qobject_cast<QMenu*>(parentWidget())) menu->adjustSize();
  }
  update();
}

void TTableSizeChooser::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colours = palette();
  for (int r = 1; r <= shownRows_; ++r)
    for (int c = 1; c <= shownColumns_; ++c) {
      const QRect cell = CellRect(c, r);
      const bool lit = c <= columns_ && r <= rows_;
      painter.fillRect(cell,
                       lit ? colours.color(QPalette::Highlight) : colours.color(QPalette::Base));
      painter.setPen(colours.color(QPalette::Mid));
      painter.drawRect(cell);
    }
  const QRect caption(0, kMargin + shownRows_ * kCell, width(), kCaptionHeight);
  painter.setPen(colours.color(QPalette::WindowText));
  const QString text = columns_ > 0 ? QString("%1 x %2").arg(columns_).arg(rows_) : QString();
  painter.drawText(caption, Qt::AlignCenter, text);
}

void TTableSizeChooser::mouseMoveEvent(QMouseEvent* Event) {
  int column = 0, row = 0;
  CellAt(Event->position().toPoint(), column, row);
  // Over the margin or the caption the last lit size stays as it is.
  if (column > 0) Light(column, row);
}

void TTableSizeChooser::mouseReleaseEvent(QMouseEvent* Event) {
  int column = 0, row = 0;
  CellAt(Event->position().toPoint(), column, row);
  // A release outside the cells chooses nothing and leaves the menu open.
  if (column == 0) return;
  // Every open menu goes before the table comes, so that the editor has
  // the focus back.
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  // Rows come first here, while the caption shows columns first.
  if (OnChoose) OnChoose(row, column);
}

void TTableSizeChooser::leaveEvent(QEvent*) {
  // Only the light goes out; the grid keeps the size it has grown to until Reset.
  columns_ = rows_ = 0;
  update();
}

TTableSizeChooser* AttachTableSizeChooser(QMenu* Menu, std::function<void(int, int)> Choose) {
  auto* chooser = new TTableSizeChooser(Menu);
  chooser->OnChoose = std::move(Choose);
  auto* holder = new QWidgetAction(Menu);
  holder->setDefaultWidget(chooser);
  // Above the menu's own items (the dialog for any size).
  Menu->insertAction(Menu->actions().value(0, nullptr), holder);
  // Each opening of the menu starts again from the small grid with nothing lit.
  QObject::connect(Menu, &QMenu::aboutToShow, chooser, [chooser] { chooser->Reset(); });
  return chooser;
}
