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
  if (Cursor.hasComplexSelection()) {
    Cursor.selectedTableCells(&range.row, &range.rows, &range.column, &range.columns);
  } else {
    const QTextTableCell cell = Table->cellAt(Cursor);
    range.row = cell.row();
    range.column = cell.column();
  }
  return range;
}

}  // namespace

void InsertTable(QTextEdit* Edit, int Rows, int Columns) {
  QTextCursor cursor = Edit->textCursor();
  QTextTable* table =
      cursor.insertTable(std::max(1, Rows), std::max(1, Columns), DocumentTableFormat(true));
  Edit->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
}

bool InsertTableRow(QTextEdit* Edit) {
  const QTextCursor cursor = Edit->textCursor();
  QTextTable* table = cursor.currentTable();
  if (table == nullptr) return false;
  const TCellRange range = SelectedCells(table, cursor);
  table->insertRows(range.row + range.rows, 1);
  return true;
}

bool InsertTableColumn(QTextEdit* Edit) {
  const QTextCursor cursor = Edit->textCursor();
  QTextTable* table = cursor.currentTable();
  if (table == nullptr) return false;
  const TCellRange range = SelectedCells(table, cursor);
  table->insertColumns(range.column + range.columns, 1);
  return true;
}

// Qt takes the table away with its last row or column.
bool DeleteTableRows(QTextEdit* Edit) {
  const QTextCursor cursor = Edit->textCursor();
  QTextTable* table = cursor.currentTable();
  if (table == nullptr) return false;
  const TCellRange range = SelectedCells(table, cursor);
  table->removeRows(range.row, range.rows);
  return true;
}

bool DeleteTableColumns(QTextEdit* Edit) {
  const QTextCursor cursor = Edit->textCursor();
  QTextTable* table = cursor.currentTable();
  if (table == nullptr) return false;
  const TCellRange range = SelectedCells(table, cursor);
  table->removeColumns(range.column, range.columns);
  return true;
}

bool SetTableBorders(QTextEdit* Edit, bool On) {
  QTextTable* table = Edit->textCursor().currentTable();
  if (table == nullptr) return false;
  QTextTableFormat format = table->format();
  format.setBorder(On ? 1 : 0);
  format.setBorderStyle(On ? QTextFrameFormat::BorderStyle_Solid
                           : QTextFrameFormat::BorderStyle_None);
  table->setFormat(format);
  return true;
}

bool SetCellsVerticalAlignment(QTextEdit* Edit, QTextCharFormat::VerticalAlignment Align) {
  const QTextCursor cursor = Edit->textCursor();
  QTextTable* table = cursor.currentTable();
  if (table == nullptr) return false;
  const TCellRange range = SelectedCells(table, cursor);
  for (int r = range.row; r < range.row + range.rows; ++r)
    for (int c = range.column; c < range.column + range.columns; ++c) {
      QTextTableCell cell = table->cellAt(r, c);
      QTextTableCellFormat format = cell.format().toTableCellFormat();
      format.setVerticalAlignment(Align);
      cell.setFormat(format);
    }
  return true;
}
