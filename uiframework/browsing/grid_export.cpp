#include "uiframework/browsing/grid_export.h"

#include <algorithm>

#include "lib/progress/progress.h"
#include "lib/textout/print_escape.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/clipboard.h"
#include "platform/os/codepage.h"
#include "platform/os/ticks.h"

namespace {

constexpr uint64_t kRepaintMs = 500;

// Box-drawing characters of code page 866.
constexpr char kHorizontal = '\xC4';
constexpr char kVertical = '\xB3';
constexpr char kTopLeft = '\xDA', kTopMiddle = '\xC2', kTopRight = '\xBF';
constexpr char kMidLeft = '\xC3', kCross = '\xC5', kMidRight = '\xB4';
constexpr char kBottomLeft = '\xC0', kBottomMiddle = '\xC1', kBottomRight = '\xD9';

}  // namespace

void TExporter::Run() {
  TDataSet* ds = grid_.DataSet;
  BeginTable();
  ds->DisableControls();
  const TBookmark bookmark = ds->GetBookmark();
  auto restore = [&] {
    if (!bookmark.empty()) ds->GotoBookmark(bookmark);
    ds->EnableControls();
  };
  try {
    FillRows();
    if (progress_ != nullptr) progress_->Hide();
    Output();
  } catch (...) {
    try {
      restore();
    } catch (...) {
      // The failure of the work is the one to report.
    }
    throw;
  }
  restore();
}

void TExporter::RecordDone() {
  if (progress_ == nullptr) return;
  progress_->SetCurrent(progress_->Current() + 1);
  const uint64_t now = os::TickCount();
  // The tick counter may have wrapped or been set back: a distance either
  // way counts.
  const uint64_t distance = now >= lastTick_ ? now - lastTick_ : lastTick_ - now;
  if (distance >= kRepaintMs) {
    lastTick_ = now;
    progress_->UpdateE();
  }
}

void TRawExporter::BeginTable() {
  const size_t columns = grid_.Columns.size();
  for (size_t i = 0; i < columns / 2; ++i) AddCell("");
  AddCell(grid_.Caption);
  EndRow();
  for (const TExportGrid::Column& column : grid_.Columns) AddCell(column.Title);
  EndRow();
}

void TRawExporter::FillRows() {
  TDataSet* ds = grid_.DataSet;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    for (const TExportGrid::Column& column : grid_.Columns)
      AddCell(column.Field != nullptr ? column.Field->DisplayText() : std::string());
    EndRow();
    RecordDone();
  }
}

namespace {

// Fields whose display text a spreadsheet may read as a number or a date.
bool IsNumberOrDate(const TField* Field) {
  if (Field == nullptr) return false;
  switch (Field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd:
    case ftDate:
    case ftTime:
    case ftDateTime:
      return true;
    default:
      return false;
  }
}

std::string HtmlEscaped(const std::string& Text) {
  std::string out;
  for (char c : Text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\t':
        out += "&#9;";
        break;
      case '\r':
        break;
      case '\n':
        out += "<br>";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

void TClipboardExporter::AddCell(const std::string& Text) {
  if (Text.find_first_of("\t\r\n\"") == std::string::npos) {
    data_ += Text;
  } else {
    data_ += '"';
    for (char c : Text) data_ += c == '"' ? std::string("\"\"") : std::string(1, c);
    data_ += '"';
  }
  data_ += '\t';
  // The caption's and the titles' rows come first; then a row a record.
  const TField* field =
      row_ >= 2 && column_ < grid_.Columns.size() ? grid_.Columns[column_].Field : nullptr;
  if (column_ == 0) html_ += "<tr>";
  // The text format by its code in both spreadsheets' own attributes.
  html_ +=
      IsNumberOrDate(field) ? "<td>" : "<td sdnum=\"1049;0;@\" style=\"mso-number-format:'\\@'\">";
  html_ += HtmlEscaped(os::Cp1251ToUtf8(Text)) + "</td>";
  ++column_;
}

void TClipboardExporter::EndRow() {
  if (!data_.empty() && data_.back() == '\t') data_.pop_back();
  data_ += "\r\n";
  html_ += "</tr>\n";
  ++row_;
  column_ = 0;
}

void TClipboardExporter::Output() {
  os::CurrentClipboard()->Replace(
      {{os::kClipboardText, data_ + '\0'},
       {os::kClipboardHtml, "<html><head><meta charset=\"utf-8\"></head><body><table>\n" + html_ +
                                "</table></body></html>\n"}});
}

TRuledTextExporter::TRuledTextExporter(const TExportGrid& Grid, tProgress* Progress,
                                       int32_t PrintableChars)
    : TExporter(Grid, Progress) {
  const int32_t charWidth = std::max<int32_t>(Grid.CharWidth, 1);
  int64_t total = 0;
  for (const TExportGrid::Column& column : Grid.Columns) {
    widths_.push_back(std::max<int32_t>(column.Width / charWidth, 1));
    total += widths_.back();
  }
  // Each column takes one more character for its left rule, the table one
  // for the right.
  const int64_t room = PrintableChars - static_cast<int64_t>(widths_.size()) - 1;
  if (room > 0 && total > room) {
    for (int32_t& width : widths_)
      width = std::max<int32_t>(static_cast<int32_t>(width * room / total), 1);
  }
}

void TRuledTextExporter::AddRule(char Left, char Middle, char Right) {
  std::string line(1, Left);
  for (size_t i = 0; i < widths_.size(); ++i) {
    line.append(static_cast<size_t>(widths_[i]), kHorizontal);
    line += i + 1 < widths_.size() ? Middle : Right;
  }
  lines_.push_back(line);
}

std::vector<std::string> CellLines(const std::string& Text, size_t Width) {
  Width = std::max<size_t>(Width, 1);
  std::vector<std::string> lines;
  std::string line;
  auto flush = [&] {
    lines.push_back(line);
    line.clear();
  };
  for (size_t at = 0; at <= Text.size();) {
    const size_t end = std::min(Text.find_first_of(" \r\n", at), Text.size());
    std::string word = Text.substr(at, end - at);
    if (!word.empty()) {
      if (!line.empty() && line.size() + 1 + word.size() > Width) flush();
      if (word.size() > Width) {
        // Only a word longer than the whole column is cut.
        while (word.size() > Width) {
          lines.push_back(word.substr(0, Width));
          word.erase(0, Width);
        }
        line = word;
      } else {
        if (!line.empty()) line += ' ';
        line += word;
      }
    }
    if (end < Text.size() && Text[end] == '\n') flush();
    at = end + 1;
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

void TRuledTextExporter::AddRow(const std::vector<std::string>& Cells) {
  cells_.push_back(Cells);
  std::vector<std::vector<std::string>> cells;
  size_t height = 1;
  for (size_t i = 0; i < Cells.size(); ++i) {
    cells.push_back(CellLines(os::AnsiToOem(Cells[i]), static_cast<size_t>(widths_[i])));
    height = std::max(height, cells.back().size());
  }
  for (size_t line = 0; line < height; ++line) {
    std::string out(1, kVertical);
    for (size_t i = 0; i < cells.size(); ++i) {
      std::string part = line < cells[i].size() ? cells[i][line] : std::string();
      part.resize(static_cast<size_t>(widths_[i]), ' ');
      out += EscapePrintMarkup(part);
      out += kVertical;
    }
    lines_.push_back(out);
  }
}

void TRuledTextExporter::BeginTable() {
  AddRule(kTopLeft, kTopMiddle, kTopRight);
  std::vector<std::string> titles;
  for (const TExportGrid::Column& column : grid_.Columns) titles.push_back(column.Title);
  AddRow(titles);
}

void TRuledTextExporter::FillRows() {
  TDataSet* ds = grid_.DataSet;
  std::vector<std::string> cells;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    AddRule(kMidLeft, kCross, kMidRight);
    cells.clear();
    for (const TExportGrid::Column& column : grid_.Columns)
      cells.push_back(column.Field != nullptr ? column.Field->DisplayText() : std::string());
    AddRow(cells);
    RecordDone();
  }
  AddRule(kBottomLeft, kBottomMiddle, kBottomRight);
}

std::string CopyToClipboard(const TExportGrid& Grid, tProgress* Progress) {
  TClipboardExporter exporter(Grid, Progress);
  exporter.Run();
  return exporter.Data();
}
