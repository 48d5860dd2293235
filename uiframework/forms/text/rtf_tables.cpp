/*
 * Changes the table under the caret of a QTextEdit through Qt's cursor and table classes. The
 * commands on rows, columns and cell alignment go through one helper, which finds the table, turns
 * the selection into a range of cells and hands both to a small lambda; the border command works
 * on the format of the table as a whole and needs no range. Nothing is kept between calls: the
 * cursor is read afresh from the editor, and without a table there these commands return false
 * before they touch anything.
 */
#include "uiframework/forms/text/rtf_tables.h"

#include <QTextCursor>
#include <QTextEdit>
#include <QTextTable>
#include <algorithm>

#include "lib/rtf/rtf_reader.h"

namespace {

// The selected cells (the caret's cell alone without a selection): first
// row and column and their counts.
struct TCellRange {
  int row = 0, column = 0, rows = 1, columns = 1;
};

TCellRange SelectedCells(QTextTable* Table, const QTextCursor& Cursor) {
  TCellRange range;
  // True only when the selection spans at least two cells. Text selected inside one cell takes the
  // other branch and counts as that cell alone, 1 by 1.
  if (Cursor.hasComplexSelection()) {
    Cursor.selectedTableCells(&range.row, &range.rows, &range.column, &range.columns);
  } else {
    const QTextTableCell cell = Table->cellAt(Cursor);
    range.row = cell.row();
    range.column = cell.column();
  }
  return range;
}

// Change(table, selected cells) on the caret's table; false outside one.
template <class TChange>
bool ChangeTable(QTextEdit* Edit, TChange Change) {
  const QTextCursor cursor = Edit->textCursor();
  QTextTable* table = cursor.currentTable();
  if (table == nullptr) return false;
  Change(table, SelectedCells(table, cursor));
  return true;
}

}  // namespace

void InsertTable(QTextEdit* Edit, int Rows, int Columns) {
  QTextCursor cursor = Edit->textCursor();
  QTextTable* table =
      cursor.insertTable(std::max(1, Rows), std::max(1, Columns), DocumentTableFormat(true));
  // textCursor() gave a copy, so the visible caret moves only when a cursor is handed back to the
  // editor.
  Edit->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
}

bool InsertTableRow(QTextEdit* Edit) {
  return ChangeTable(Edit, [](QTextTable* Table, const TCellRange& Cells) {
    // The index just below the range: with row 1 and rows 2 (the second and third rows) the new
    // row gets index 3.
    Table->insertRows(Cells.row + Cells.rows, 1);
  });
}

bool InsertTableColumn(QTextEdit* Edit) {
  return ChangeTable(Edit, [](QTextTable* Table, const TCellRange& Cells) {
    Table->insertColumns(Cells.column + Cells.columns, 1);
  });
}

// Qt takes the table away with its last row or column.
bool DeleteTableRows(QTextEdit* Edit) {
  return ChangeTable(Edit, [](QTextTable* Table, const TCellRange& Cells) {
    Table->removeRows(Cells.row, Cells.rows);
  });
}

bool DeleteTableColumns(QTextEdit* Edit) {
  return ChangeTable(Edit, [](QTextTable* Table, const TCellRange& Cells) {
    Table->removeColumns(Cells.column, Cells.columns);
  });
}

bool SetTableBorders(QTextEdit* Edit, bool On) {
  QTextTable* table = Edit->textCursor().currentTable();
  if (table == nullptr) return false;
  // A copy of the current format, so that the settings other than the border stay; the document
  // changes only at setFormat.
  QTextTableFormat format = table->format();
  format.setBorder(On ? 1 : 0);
  format.setBorderStyle(On ? QTextFrameFormat::BorderStyle_Solid
                           : QTextFrameFormat::BorderStyle_None);
  table->setFormat(format);
  return true;
}

bool SetCellsVerticalAlignment(QTextEdit* Edit, QTextCharFormat::VerticalAlignment Align) {
  return ChangeTable(Edit, [Align](QTextTable* Table, const TCellRange& Cells) {
    for (int r = Cells.row; r < Cells.row + Cells.rows; ++r)
      for (int c = Cells.column; c < Cells.column + Cells.columns; ++c) {
        QTextTableCell cell = Table->cellAt(r, c);
        // Read, changed and written back whole for each cell, so that its other properties are
        // kept.
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        format.setVerticalAlignment(Align);
        cell.setFormat(format);
      }
  });
}
