#include "guestdomain/common/log_writer.h"

#include <cerrno>

#include "core/dates/date_format.h"
#include "platform/rtl/exception.h"

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr char kBlank[] = " ";

void Check(int error) {
  if (error != 0) RaiseLastOSError(error);
}

// The lines of a free column's cell: split at CR LF, LF or CR only.
std::vector<std::string> SplitAtLineBreaks(const std::string& Text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<std::string> WrapText(const std::string& Text, int32_t Limit,
                                  const std::string& Delimiters) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : Text) {
    piece += c;
    if (Delimiters.find(c) != std::string::npos) {
      pieces.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(piece);

  std::vector<std::string> lines;
  std::string line;
  const size_t most = Limit > 1 ? size_t(Limit - 1) : 0;
  for (const std::string& p : pieces) {
    if (line.size() + p.size() <= most) {
      line += p;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line = p;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

int64_t CalcEndFile(const std::string& FileName) {
  std::unique_ptr<os::File> file;
  const int error = os::CurrentFileSystem()->Open(FileName, os::kOpenRead, 0, &file);
  if (error == ENOENT) return 0;
  Check(error);
  uint64_t size = 0;
  Check(file->Size(&size));
  return int64_t(size);
}

TLogWriter::TLogWriter(const std::string& FileName) : fileName_(FileName) {}

TLogWriter::~TLogWriter() {
  if (file_) file_->Close();
}

void TLogWriter::Open() {
  if (file_) return;
  Check(os::CurrentFileSystem()->Open(fileName_, os::kOpenWrite | os::kOpenCreate | os::kOpenAppend,
                                      0644, &file_));
}

void TLogWriter::Close() {
  if (!file_) return;
  std::unique_ptr<os::File> file = std::move(file_);
  Check(file->Close());
}

void TLogWriter::Write(const std::string& Text) {
  if (!file_) RaiseLastOSError(EBADF);
  const std::string line = Text + kLineEnd;
  size_t done = 0;
  Check(file_->Write(line.data(), line.size(), &done));
}

std::string TLogWriter::Center(const std::string& Text) const {
  if (int64_t(Text.size()) >= width_) return Text;
  return std::string(size_t((width_ - int64_t(Text.size())) / 2), ' ') + Text;
}

void TLogWriter::WriteHeader(const std::string& Text) { Write(Center(Text)); }

void TLogWriter::WriteItem(const std::string& Text) {
  for (const std::string& line : WrapText(" - " + Text, width_, kBlank)) Write(line);
}

void TLogWriter::TableStart(const std::vector<int32_t>& ColumnWidths,
                            const std::vector<std::string>& ColumnTitles,
                            const std::vector<std::string>& ColumnDelimiters, bool LastColumnFree) {
  columnWidths_ = ColumnWidths;
  columnDelimiters_ = ColumnDelimiters;
  lastColumnFree_ = LastColumnFree;
  std::string border = ".";
  for (int32_t w : columnWidths_) border += std::string(size_t(std::max(w, 0)), '-') + "+";
  border.back() = lastColumnFree_ ? '-' : '.';
  rowSeparator_ = border;
  rowSeparator_.front() = '+';
  if (!lastColumnFree_) rowSeparator_.back() = '+';
  Write(border);
  TableRow(ColumnTitles, false);
}

void TLogWriter::TableRow(const std::vector<std::string>& Cells, bool WithSeparator) {
  if (WithSeparator) Write(rowSeparator_);
  const size_t columns = columnWidths_.size();
  std::vector<std::vector<std::string>> cellLines(columns);
  size_t height = 0;
  for (size_t c = 0; c < columns; ++c) {
    const std::string text = c < Cells.size() ? Cells[c] : std::string();
    const bool free = lastColumnFree_ && c + 1 == columns;
    std::string delimiters = c < columnDelimiters_.size() ? columnDelimiters_[c] : "";
    if (delimiters.empty()) delimiters = kBlank;
    cellLines[c] = free ? SplitAtLineBreaks(text) : WrapText(text, columnWidths_[c], delimiters);
    height = std::max(height, cellLines[c].size());
  }
  for (size_t l = 0; l < height; ++l) {
    std::string line = "|";
    for (size_t c = 0; c < columns; ++c) {
      const size_t width = size_t(std::max(columnWidths_[c], 0));
      std::string part = l < cellLines[c].size() ? " " + cellLines[c][l] : std::string();
      if (part.size() < width) part.append(width - part.size(), ' ');
      line += part;
      if (!(lastColumnFree_ && c + 1 == columns)) line += '|';
    }
    Write(line);
  }
}

void TLogWriter::TableEnd() {
  std::string end = rowSeparator_;
  if (!end.empty()) {
    end.front() = '\'';
    if (!lastColumnFree_) end.back() = '\'';
  }
  Write(end);
  Write(kBlank);
}

void TLogWriter::TimeStamp(TDateTime Value) {
  if (Value == 0) Value = Now();
  WriteHeader("Дата: " + LongDateText(Value) + ", Время: " + LongTimeText(Value));
}
