// Copying what a grid shows: the exporter walks the grid's dataset from its
// first record and hands the display texts of the grid's columns to its
// kind. The raw exporter writes cells and rows; the clipboard exporter
// makes of them tab-separated text (cells separated by a tab, rows ended by
// CR LF) that spreadsheets paste as a table: first a row with the caption
// of the grid's form above the middle of the table, then the columns'
// titles, then one row a record. The grid itself is read through
// TExportGrid, so that this half needs no widget (the printer copy, which
// draws, stands beside the grid in forms/grids/).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TDataSet;
class TField;
class tProgress;

// What the exporters read of a grid.
struct TExportGrid {
  struct Column {
    std::string Title;
    TField* Field = nullptr;  // nil: an empty cell
    int32_t Width = 0;        // pixels
  };
  TDataSet* DataSet = nullptr;
  std::string Caption;  // of the grid's parent form
  std::vector<Column> Columns;
  int32_t CharWidth = 8;  // the average character width of the grid's font, pixels
};

class TExporter {
 public:
  // Grid is copied; its dataset must be open and outlive the exporter;
  // Progress may be nil.
  TExporter(const TExportGrid& Grid, tProgress* Progress) : grid_(Grid), progress_(Progress) {}
  virtual ~TExporter() = default;
  TExporter(const TExporter&) = delete;
  TExporter& operator=(const TExporter&) = delete;

  // BeginTable, FillRows with the dataset's controls disabled, Output;
  // the dataset returns to the record it stood on and its controls are
  // enabled again, also when a step fails (the failure then passes on).
  void Run();

 protected:
  virtual void Output() = 0;
  virtual void BeginTable() {}
  virtual void FillRows() = 0;
  // After each record: the progress advances by one and is let to repaint
  // at most every 500 ms. Raises EAbort when the user cancelled.
  void RecordDone();

  const TExportGrid grid_;
  tProgress* progress_;

 private:
  uint64_t lastTick_ = 0;
};

class TRawExporter : public TExporter {
 public:
  using TExporter::TExporter;

 protected:
  void BeginTable() override;
  void FillRows() override;
  virtual void AddCell(const std::string& Text) = 0;
  virtual void EndRow() = 0;
};

class TClipboardExporter : public TRawExporter {
 public:
  using TRawExporter::TRawExporter;
  const std::string& Data() const { return data_; }

 protected:
  // The text goes to the clipboard (os::CurrentClipboard) as text and as
  // an HTML table. A cell holding a tab, a line break or a quote is quoted
  // in the text (quotes doubled), the way spreadsheets read pasted text, so
  // it stays one cell. In the HTML every cell but those of number and date
  // fields is marked as text, so that a spreadsheet keeps "0123" and
  // "=СУММ(A1)" as they are instead of making a number or a formula of
  // data.
  void Output() override;
  void AddCell(const std::string& Text) override;
  void EndRow() override;

 private:
  std::string data_;
  std::string html_;  // the rows as an HTML table (UTF-8)
  size_t row_ = 0, column_ = 0;
};

// The lines a cell's text takes in a column Width characters wide: words
// (separated by blanks) wrap whole onto the next line; only a word longer
// than the column is cut; a line break in the text starts a new line. An
// empty text takes one empty line.
std::vector<std::string> CellLines(const std::string& Text, size_t Width);

// The ruled table of the printer copy, as print-markup lines (code page
// 866): a frame of box-drawing characters around every cell, the titles
// first, then a row a record; a text longer than its column goes on in
// the same cell on further lines (CellLines). Output is the showing
// kind's.
class TRuledTextExporter : public TExporter {
 public:
  // PrintableChars: the characters a line of the page holds.
  TRuledTextExporter(const TExportGrid& Grid, tProgress* Progress, int32_t PrintableChars);
  const std::vector<std::string>& Lines() const { return lines_; }
  // The columns' widths in characters: pixels over the grid's character
  // width (at least 1); when they add up to more than PrintableChars (less
  // the frame), all are narrowed by the same ratio.
  const std::vector<int32_t>& Widths() const { return widths_; }
  // The cells' texts (code page 1251), whole: the titles' row first, then
  // a row a record.
  const std::vector<std::vector<std::string>>& Cells() const { return cells_; }

 protected:
  void BeginTable() override;
  void FillRows() override;

 private:
  void AddRow(const std::vector<std::string>& Cells);
  void AddRule(char Left, char Middle, char Right);
  std::vector<int32_t> widths_;
  std::vector<std::string> lines_;
  std::vector<std::vector<std::string>> cells_;
};

// Copies the grid's rows to the clipboard; returns the text copied.
std::string CopyToClipboard(const TExportGrid& Grid, tProgress* Progress);
