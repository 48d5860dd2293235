// TLogWriter: the plain-text protocols of the guest domain's imports and
// exports ("EXP_TER.TXT", "IMP_TER.TXT" and the checkers' logs), which people
// read and which the outside export package appends to as well.
//
// Every line is code page 1251 ended by CR LF, as that package writes the same
// files. Lines are built for a width of 80 characters: headers are centred,
// items and table cells are wrapped at word (or given delimiter) boundaries so
// that a wrapped line stays below the limit, and tables are drawn with "."
// and "'" corners, "-" borders, "+" joints and "|" column walls:
//
//   .----------+--------------------.
//   | Title    | Second title       |
//   +----------+--------------------+
//   | cell     | a cell that wraps  |
//   |          | onto a second line |
//   '----------+--------------------'
//
// With a free last column the right wall is left out and that column's text
// runs on; it is cut only at its own line breaks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "core/dates/long_date_text.h"
#include "platform/os/file.h"
#include "platform/rtl/date_time.h"

class TLogWriter : public TSBaseClass {
  KALO_CLASS(TLogWriter, TSBaseClass)
 public:
  // Nothing is opened yet.
  explicit TLogWriter(const std::string& FileName);
  // Closes the file when still open; a close error is lost.
  ~TLogWriter() override;

  // Appends to the file, creating it when missing; raises EOSError when it
  // cannot be opened. Close raises when the last bytes cannot be written.
  void Open();
  void Close();

  // Each of these writes whole lines and raises EOSError on a write error
  // (and when the log is not open).
  void Write(const std::string& Text);
  void WriteHeader(const std::string& Text);
  // " - " followed by the text, wrapped at Width on blanks.
  void WriteItem(const std::string& Text);
  // Starts a table: the top border, then the titles as a row. Delimiters
  // holds per column the characters at which its cells may be wrapped (a
  // missing or empty entry: the blank).
  void TableStart(const std::vector<int32_t>& ColumnWidths,
                  const std::vector<std::string>& ColumnTitles,
                  const std::vector<std::string>& ColumnDelimiters, bool LastColumnFree);
  // One row, after a separator line when asked; missing cells are empty.
  void TableRow(const std::vector<std::string>& Cells, bool WithSeparator);
  // The bottom border and a line holding one blank.
  void TableEnd();
  // The centred "Дата: <long date>, Время: <long time>"; 0 means now.
  void TimeStamp(TDateTime Value);

  // Text shorter than Width with (Width - length) / 2 blanks in front.
  std::string Center(const std::string& Text) const;

  int32_t Width() const { return width_; }
  void SetWidth(int32_t Value) { width_ = Value; }
  const std::string& FileName() const { return fileName_; }
  const std::string& RowSeparator() const { return rowSeparator_; }

 private:
  std::unique_ptr<os::File> file_;
  int32_t width_ = 80;
  std::string fileName_;
  std::vector<int32_t> columnWidths_;
  std::string rowSeparator_;
  bool lastColumnFree_ = false;
  std::vector<std::string> columnDelimiters_;
};

// Cuts Text into pieces that end just after a character of Delimiters and
// joins them greedily into lines of at most Limit - 1 characters; a piece
// longer than that makes a line of its own. Delimiters stay at the line ends.
std::vector<std::string> WrapText(const std::string& Text, int32_t Limit,
                                  const std::string& Delimiters);

// The file's size; 0 when it does not exist. Other failures raise EOSError.
int64_t CalcEndFile(const std::string& FileName);
