// The table commands of the rich-text editor, on the table at the caret:
// a new table across the text width with borders, rows and columns added
// after the caret's or taken away, borders on or off, and the vertical
// alignment of the selected cells (of the caret's cell without a
// selection). Outside a table every command but the insertion does
// nothing and answers false.
#pragma once

#include <QTextCharFormat>

class QTextEdit;

// Rows and Columns are at least 1 (smaller counts are taken as 1).
void InsertTable(QTextEdit* Edit, int Rows, int Columns);
bool InsertTableRow(QTextEdit* Edit);
bool InsertTableColumn(QTextEdit* Edit);
// The last row or column goes with the table.
bool DeleteTableRows(QTextEdit* Edit);
bool DeleteTableColumns(QTextEdit* Edit);
bool SetTableBorders(QTextEdit* Edit, bool On);
bool SetCellsVerticalAlignment(QTextEdit* Edit, QTextCharFormat::VerticalAlignment Align);
