#include "uiframework/reports/xls_report_data.h"

#include <cstdlib>

#include "core/exceptions/exceptions.h"
#include "core/text/strings.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "uiframework/reports/xls_workbook.h"

namespace {

bool ValidName(const std::string& Name) {
  for (char c : Name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '?';
    if (!ok) return false;
  }
  return true;
}

bool ParseLevel(const std::string& Key, int32_t& Level) {
  if (Key.empty() || Key.size() > 9 || Key.find_first_not_of("0123456789") != std::string::npos)
    return false;
  Level = std::atoi(Key.c_str());
  return true;
}

// The number of a PAGES part; 1 when it is none.
int32_t PagesOf(const std::string& Text) {
  int32_t n = 0;
  return ParseLevel(TrimSp(Text), n) && n > 0 ? n : 1;
}

class TDataReader {
 public:
  TReportData Data;

  void Line(const std::string& Text, int LineNo) {
    if (Text.empty() || Text[0] == '#') return;
    size_t at = Text.find('|');
    while (at != std::string::npos) {
      const size_t colon = Text.find(':', at + 1);
      if (colon == std::string::npos) return;
      const std::string key = Text.substr(at + 1, colon - at - 1);
      if (key == "DOS" || key == "WIN") {
        dos_ = key == "DOS";
        return;
      }
      if (key == "PAGES") {
        Contract(!Data.Sheets.empty(), "|PAGES: без листа");
        TReportDataSheet& sheet = Data.Sheets.back();
        const std::string rest = TrimSp(Text.substr(colon + 1));
        const size_t comma = rest.find(',');
        sheet.HorzPages =
            PagesOf(comma == std::string::npos ? std::string() : rest.substr(0, comma));
        sheet.VertPages = PagesOf(comma == std::string::npos ? rest : rest.substr(comma + 1));
        return;
      }
      int32_t level = 0;
      const bool isSheet = key == "SHEET";
      if (!isSheet && !ParseLevel(key, level))
        throw ETXTParameterSearcher_WrongLevel(Format(_SXlsWrongLevel, LineNo, key.c_str()));
      // The name up to the next colon, or to the end of the line.
      const size_t nameEnd = Text.find(':', colon + 1);
      std::string name = Conv(Text.substr(
          colon + 1, nameEnd == std::string::npos ? std::string::npos : nameEnd - colon - 1));
      name = os::UpperCase1251(name);
      std::string value;
      size_t next = std::string::npos;
      if (nameEnd != std::string::npos) {
        if (!ValidName(name))
          throw ETXTParameterSearcher_WrongName(Format(_SXlsWrongName, LineNo, name.c_str()));
        next = ReadValue(Text, nameEnd + 1, value);
      }
      if (isSheet) {
        OpenSheet(name, LineNo);
      } else {
        Value(level, name, Conv(value));
        if (next == std::string::npos) recordOpen_ = false;
      }
      at = next;
    }
    recordOpen_ = false;
  }

 private:
  std::string Conv(const std::string& Text) const { return dos_ ? os::OemToAnsi(Text) : Text; }

  // The value from From to the next "|" that does not begin "|EOL:" (its
  // position is returned; npos at the line's end); "|EOL:" is a line feed.
  static size_t ReadValue(const std::string& Text, size_t From, std::string& Value) {
    size_t at = From;
    while (true) {
      const size_t bar = Text.find('|', at);
      if (bar == std::string::npos) {
        Value += Text.substr(at);
        return std::string::npos;
      }
      Value += Text.substr(at, bar - at);
      if (Text.compare(bar, 5, "|EOL:") != 0) return bar;
      Value += '\n';
      at = bar + 5;
    }
  }

  void OpenSheet(const std::string& Name, int LineNo) {
    if (TrimSp(Name).empty()) throw EReportXLS(Format(_SXlsEmptySheet, LineNo));
    if (!Data.SheetNames.insert(TrimSp(Name)).second) throw EReportXLS(_SXlsSheetTwice);
    Data.Sheets.emplace_back();
    Data.Sheets.back().Name = Name;
    groupOpen_ = recordOpen_ = false;
  }

  void Value(int32_t Level, const std::string& Name, const std::string& Text) {
    if (Data.Sheets.empty()) throw EReportXLS(_SXlsNoSheet);
    std::vector<TReportDataEntry>& entries = Data.Sheets.back().Entries;
    if (Level == 0) {
      entries.push_back(TReportDataEntry{0, Name, Text, {}});
      groupOpen_ = recordOpen_ = false;
      return;
    }
    if (!groupOpen_ || entries.back().Level != Level) {
      entries.push_back(TReportDataEntry{Level, {}, {}, {}});
      groupOpen_ = true;
      recordOpen_ = false;
    }
    std::vector<TReportDataLevel>& records = entries.back().Records;
    if (!recordOpen_) {
      records.emplace_back();
      recordOpen_ = true;
    }
    records.back().Values[Name] = Text;
  }

  bool dos_ = false;
  // The last entry of the last sheet is the open group; its last record
  // the open record.
  bool groupOpen_ = false;
  bool recordOpen_ = false;
};

}  // namespace

TReportData ReadReportData(const std::string& Bytes) {
  TDataReader reader;
  int lineNo = 0;
  size_t at = 0;
  while (at < Bytes.size()) {
    size_t end = Bytes.find('\n', at);
    if (end == std::string::npos) end = Bytes.size();
    std::string line = Bytes.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    reader.Line(line, ++lineNo);
    at = end + 1;
  }
  return std::move(reader.Data);
}
