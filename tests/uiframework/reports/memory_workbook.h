// A workbook held in memory for the tests of XLS by template: sheets of
// cell texts with the kind each cell was set as, the page breaks and
// pictures asked for. The engine opens it through XLSApplicationHandlerProc;
// Save hands the sheets back to the test.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/text/strings.h"
#include "platform/os/codepage.h"
#include "uiframework/reports/xls_workbook.h"

namespace xlstest {

struct Cell {
  std::string Text;
  TCellKind Kind = TCellKind::String;
  double Value = 0;
  std::string Format;
};
struct Sheet {
  std::string Name;
  std::vector<std::vector<Cell>> Rows;
  std::vector<int32_t> Breaks;
  std::vector<std::string> Pictures;  // "row,col:file"
  int32_t Horz = 0, Vert = 0;

  // The texts of the rows (cells as GetCellValue shows them).
  std::vector<std::vector<std::string>> Texts() const;
};

// Sheets from rows of texts: one sheet per table.
inline Sheet MakeSheet(const std::string& Name, const std::vector<std::vector<std::string>>& Rows) {
  Sheet s;
  s.Name = Name;
  for (const auto& row : Rows) {
    s.Rows.emplace_back();
    for (const std::string& text : row) {
      s.Rows.back().emplace_back();
      s.Rows.back().back().Text = text;
    }
  }
  return s;
}

inline std::string TextOf(const Cell& c) {
  if (c.Kind == TCellKind::Number || c.Kind == TCellKind::Date || c.Kind == TCellKind::Time) {
    char buf[32];
    snprintf(buf, sizeof buf, "%g", c.Value);
    return buf;
  }
  return c.Text;
}

inline std::vector<std::vector<std::string>> Sheet::Texts() const {
  std::vector<std::vector<std::string>> out;
  for (const auto& row : Rows) {
    out.emplace_back();
    for (const Cell& c : row) out.back().push_back(TextOf(c));
    while (!out.back().empty() && out.back().back().empty()) out.back().pop_back();
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

class MemoryBook : public TWorkBookHandler {
  KALO_CLASS(MemoryBook, TWorkBookHandler)
 public:
  MemoryBook(std::vector<Sheet> Sheets, std::vector<Sheet>* Saved)
      : sheets_(std::move(Sheets)), saved_(Saved) {}

  void SetCurrentSheetByName(const std::string& Name) override {
    for (size_t i = 0; i < sheets_.size(); ++i)
      if (os::UpperCase1251(TrimSp(sheets_[i].Name)) == os::UpperCase1251(TrimSp(Name))) {
        cur_ = i;
        return;
      }
    RaiseSheetNotFound(Name);
  }
  void DeleteRows(int32_t First, int32_t Last) override {
    auto& rows = Cur().Rows;
    if (First > static_cast<int32_t>(rows.size())) return;
    rows.erase(rows.begin() + (First - 1),
               rows.begin() + std::min<int32_t>(Last, static_cast<int32_t>(rows.size())));
  }
  void CopyRowsTo(int32_t First, int32_t Last, int32_t Target) override {
    auto& rows = Cur().Rows;
    Grow(std::max(Last, Target - 1));
    std::vector<std::vector<Cell>> copy(rows.begin() + (First - 1), rows.begin() + Last);
    rows.insert(rows.begin() + (Target - 1), copy.begin(), copy.end());
  }
  void SetCellValueEx(int32_t Row, int32_t Column, const std::string& Text, bool Formula) override {
    Cell& c = At(Row, Column);
    const TCellSetting s = ClassifyCellText(c.Format, Text, Formula);
    c.Kind = s.Kind;
    c.Value = s.Value;
    c.Text = s.Kind == TCellKind::Formula || s.Kind == TCellKind::String ? s.Text : Text;
  }
  std::string GetCellValue(int32_t Row, int32_t Column) override { return TextOf(At(Row, Column)); }
  TRangeInfo GetRange(int32_t Row, int32_t ColumnCount) override {
    TRangeInfo r;
    for (int32_t c = 1; c <= ColumnCount; ++c) r.Values.push_back(GetCellValue(Row, c));
    return r;
  }
  std::string GetCurWorkSheetName() override { return Cur().Name; }
  void GetCurWorkSheetMaxRowAndColumn(int32_t& Row, int32_t& Column) override {
    Row = static_cast<int32_t>(Cur().Rows.size());
    Column = 0;
    for (const auto& row : Cur().Rows) Column = std::max(Column, static_cast<int32_t>(row.size()));
  }
  void AddPageBreak(int32_t Row, int32_t) override { Cur().Breaks.push_back(Row); }
  void EmbedFile(const std::string& FileName, int32_t Row, int32_t Column) override {
    Cur().Pictures.push_back(std::to_string(Row) + "," + std::to_string(Column) + ":" + FileName);
  }
  void Save() override { *saved_ = sheets_; }
  void Close(bool) override {}
  void SetPrintNumberOfHorizontalPages(int32_t Count) override { Cur().Horz = Count; }
  void SetPrintNumberOfVerticalPages(int32_t Count) override { Cur().Vert = Count; }

 private:
  Sheet& Cur() { return sheets_[cur_]; }
  void Grow(int32_t Rows) {
    auto& rows = Cur().Rows;
    if (static_cast<int32_t>(rows.size()) < Rows) rows.resize(static_cast<size_t>(Rows));
  }
  Cell& At(int32_t Row, int32_t Column) {
    Grow(Row);
    auto& row = Cur().Rows[static_cast<size_t>(Row) - 1];
    if (static_cast<int32_t>(row.size()) < Column) row.resize(static_cast<size_t>(Column));
    return row[static_cast<size_t>(Column) - 1];
  }
  std::vector<Sheet> sheets_;
  std::vector<Sheet>* saved_;
  size_t cur_ = 0;
};

class MemoryApp : public TExcelApplicationHandler {
  KALO_CLASS(MemoryApp, TExcelApplicationHandler)
 public:
  std::vector<Sheet> Template;
  std::vector<Sheet> Saved;
  TWorkBookHandler* OpenXLSFile(const std::string&) override {
    return new MemoryBook(Template, &Saved);
  }
};

}  // namespace xlstest
