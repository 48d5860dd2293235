#include "uiframework/reports/xls_template.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <vector>

#include "core/dates/date_format.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "core/text/strings.h"
#include "lib/progress/progress.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "uiframework/reports/run_files.h"
#include "uiframework/reports/xls_file_workbook.h"
#include "uiframework/reports/xls_report_data.h"
#include "uiframework/reports/xls_workbook.h"

std::function<TExcelApplicationHandler*()> XLSApplicationHandlerProc;

namespace {

// A row the engine still needs. A row anchor is a row of the sheet: rows
// inserted at it push it down, and it dies with its row. A point anchor is
// where the next copy of a band goes: an insertion at its row pushes it
// down only when the inserting band does not come after the point's owner
// in template order (Order is the last template order inside the owner),
// so the points of earlier bands stay above later bands' copies.
struct TAnchor {
  int32_t Row = 0;
  bool Point = false;
  int32_t Order = 0;
  bool Dead = false;
};

class TRowTracker {
 public:
  TAnchor* Add(int32_t Row, bool Point, int32_t Order) {
    anchors_.push_back(std::make_unique<TAnchor>(TAnchor{Row, Point, Order, false}));
    return anchors_.back().get();
  }
  void Inserted(int32_t At, int32_t Count, int32_t Order) {
    for (auto& a : anchors_)
      if (a->Row > At || (a->Row == At && (!a->Point || a->Order >= Order))) a->Row += Count;
  }
  void Deleted(int32_t First, int32_t Count) {
    for (auto& a : anchors_) {
      if (a->Row >= First + Count) {
        a->Row -= Count;
      } else if (a->Row >= First) {
        if (!a->Point) a->Dead = true;
        a->Row = First;
      }
    }
  }

 private:
  std::vector<std::unique_ptr<TAnchor>> anchors_;
};

class TParamsMap;

struct TTemplateItem {
  virtual ~TTemplateItem() = default;
  TParamsMap* Owner = nullptr;
  int32_t Order = 0;  // template order
  bool Done = false;  // a marker that got its value, a band that is closed
};

// A marker: Start is the position of its first "#" in the cell's text,
// Length covers both "#" signs.
struct TParam : TTemplateItem {
  std::string Name;
  int32_t Row = 0, Column = 0;
  int32_t TemplateStart = 0, Start = 0, Length = 0;
  TAnchor* At = nullptr;  // root markers only
};

class TLevelMap;

class TParamsMap : public TTemplateItem {
 public:
  std::vector<std::unique_ptr<TTemplateItem>> Items;
  bool HasEQ = false;  // root only
  int32_t LastOrder = 0;
};

// A band: template rows First..Last, its marker rows around them.
class TLevelMap : public TParamsMap {
 public:
  int32_t Level = 0;
  int32_t First = 0, Last = 0;
  TAnchor* Template = nullptr;  // top bands: the begin-marker row
  TAnchor* Next = nullptr;      // where the next record's copy goes
  std::string BeginMarker;
};

bool IsValidName(const std::string& Name) {
  for (char c : Name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '?';
    if (!ok) return false;
  }
  return true;
}

bool AllDigits(const std::string& Text) {
  return !Text.empty() && Text.find_first_not_of("0123456789") == std::string::npos;
}

// The markers of a cell's text in order: (start of the first "#", length
// with both signs, upper-cased name).
struct TMarker {
  int32_t Start, Length;
  std::string Name;
};
std::vector<TMarker> MarkersOf(const std::string& Text) {
  std::vector<TMarker> out;
  size_t at = 0;
  while (true) {
    const size_t open = Text.find('#', at);
    if (open == std::string::npos) break;
    const size_t close = Text.find('#', open + 1);
    if (close == std::string::npos) break;
    out.push_back(TMarker{static_cast<int32_t>(open), static_cast<int32_t>(close - open + 1),
                          os::UpperCase1251(Text.substr(open + 1, close - open - 1))});
    at = close + 1;
  }
  return out;
}

// A cell of the template that is a formula of its own: only such a cell, or
// an "EQ" marker, makes a formula; a value from the data that begins with
// "=" is written as the text it is.
bool OwnFormula(const std::string& TemplateText) { return TrimSp(TemplateText).rfind('=', 0) == 0; }

// The text a special marker becomes. False for an ordinary name; Keep for
// "EQ", which stays for the last pass.
struct TSpecial {
  std::string Text;
  bool PageBreak = false;
  bool Keep = false;
};
bool SpecialOf(const std::string& Name, TSpecial& Special) {
  Special = TSpecial{};
  if (Name.empty()) {
    Special.Text = "#";
  } else if (!IsValidName(Name) || Name == "EOR" || Name == "EOC") {
  } else if (Name == "EOP") {
    Special.PageBreak = true;
  } else if (Name == "DATE") {
    Special.Text = DateToString(Now());
  } else if (Name == "TIME") {
    Special.Text = TimeToStr(Now());
  } else if (Name == "EQ") {
    Special.Keep = true;
  } else {
    return false;
  }
  return true;
}

class TSheetFiller {
 public:
  TSheetFiller(TWorkBookHandler& Book, tProgress* Progress) : book_(Book), progress_(Progress) {}

  void Run(const TReportDataSheet& Sheet) {
    book_.SetCurrentSheetByName(Sheet.Name);
    Search();
    for (const TReportDataEntry& entry : Sheet.Entries) {
      if (entry.Level == 0)
        Value(entry.Name, entry.Value);
      else
        Group(entry);
      Tick();
    }
    Finish();
    if (Sheet.HorzPages > 0) book_.SetPrintNumberOfHorizontalPages(Sheet.HorzPages);
    if (Sheet.VertPages > 0) book_.SetPrintNumberOfVerticalPages(Sheet.VertPages);
  }

 private:
  // TXLSParameterSearcher: the markers and bands of the current sheet.
  void Search() {
    int32_t maxRow = 0, maxCol = 0;
    book_.GetCurWorkSheetMaxRowAndColumn(maxRow, maxCol);
    std::vector<TParamsMap*> open{&root_};
    int32_t order = 0;
    for (int32_t row = 1; row <= maxRow; ++row) {
      const TRangeInfo range = book_.GetRange(row, maxCol);
      bool endOfScan = false;
      for (int32_t col = 1; col <= maxCol; ++col) {
        const std::string text = range.GetCellValue(col);
        if (text.empty() || text[0] == '=') continue;
        bool endOfRow = false;
        for (const TMarker& m : MarkersOf(text)) {
          Tick();
          TParamsMap* owner = open.back();
          if (m.Name.size() > 1 && m.Name[0] == 'D' && AllDigits(m.Name.substr(1))) {
            auto band = std::make_unique<TLevelMap>();
            band->Owner = owner;
            band->Order = ++order;
            band->Level = std::atoi(m.Name.c_str() + 1);
            band->First = row + 1;
            band->BeginMarker = m.Name;
            open.push_back(band.get());
            owner->Items.push_back(std::move(band));
            continue;
          }
          if (m.Name.size() > 1 && m.Name.back() == 'D' &&
              AllDigits(m.Name.substr(0, m.Name.size() - 1))) {
            if (open.size() == 1) throw Exception(Format(_SXlsEndWithoutBegin, m.Name.c_str()));
            auto* band = static_cast<TLevelMap*>(open.back());
            band->Last = row - 1;
            band->LastOrder = order;
            open.pop_back();
            continue;
          }
          auto param = std::make_unique<TParam>();
          param->Owner = owner;
          param->Order = ++order;
          param->Name = m.Name;
          param->Row = row;
          param->Column = col;
          param->TemplateStart = param->Start = m.Start;
          param->Length = m.Length;
          if (m.Name == "EQ") root_.HasEQ = true;
          owner->Items.push_back(std::move(param));
          if (m.Name == "EOR") endOfScan = true;
          if (m.Name == "EOC") {
            endOfRow = true;
            maxCol = col - 1;
          }
        }
        if (endOfRow) break;
      }
      if (endOfScan) break;
    }
    if (open.size() > 1)
      throw EReportXLS(
          Format(_SXlsBeginWithoutEnd, static_cast<TLevelMap*>(open.back())->BeginMarker.c_str()));
    root_.LastOrder = order;
    // Anchors of what the filling finds again after rows moved.
    for (auto& item : root_.Items) {
      if (auto* band = dynamic_cast<TLevelMap*>(item.get())) {
        band->Template = rows_.Add(band->First - 1, false, band->Order);
        band->Next = rows_.Add(band->Last + 2, true, band->LastOrder);
      } else {
        auto* param = static_cast<TParam*>(item.get());
        param->At = rows_.Add(param->Row, false, param->Order);
      }
    }
  }

  // A value of the document: the first root marker of that name not yet
  // filled; the bands before it whose number comes again after it close.
  void Value(const std::string& Name, const std::string& Text) {
    auto& items = root_.Items;
    for (size_t i = 0; i < items.size(); ++i) {
      auto* param = dynamic_cast<TParam*>(items[i].get());
      if (param == nullptr || param->Done || param->Name != Name) continue;
      for (size_t k = 0; k < i; ++k) {
        auto* band = dynamic_cast<TLevelMap*>(items[k].get());
        if (band == nullptr) continue;
        for (size_t j = i + 1; j < items.size(); ++j) {
          auto* later = dynamic_cast<TLevelMap*>(items[j].get());
          if (later != nullptr && later->Level == band->Level) band->Done = true;
        }
      }
      if (!param->At->Dead) SetRootParam(*param, Text);
      param->Done = true;
      return;
    }
  }

  // The first open band of the group's number in template order.
  static TLevelMap* FindBand(TParamsMap& Map, int32_t Level) {
    for (auto& item : Map.Items) {
      auto* band = dynamic_cast<TLevelMap*>(item.get());
      if (band == nullptr || band->Done) continue;
      if (band->Level == Level) return band;
      if (TLevelMap* inner = FindBand(*band, Level)) return inner;
    }
    return nullptr;
  }

  void Group(const TReportDataEntry& Entry) {
    TLevelMap* band = FindBand(root_, Entry.Level);
    // An inner band whose outer band has no record yet has nowhere to go.
    if (band == nullptr || band->Next == nullptr) return;
    for (auto& item : band->Owner->Items) {
      if (item.get() == band) break;
      if (auto* before = dynamic_cast<TLevelMap*>(item.get())) before->Done = true;
    }
    for (const TReportDataLevel& record : Entry.Records) Record(*band, record);
  }

  // The template row of Band's row Row: inside the top band's template.
  static int32_t TemplateRow(const TLevelMap& Band, int32_t Row) {
    const TLevelMap* top = &Band;
    while (top->Owner != nullptr && top->Owner->Owner != nullptr)
      top = static_cast<const TLevelMap*>(top->Owner);
    return top->Template->Row + 1 + (Row - top->First);
  }

  static void Reopen(TParamsMap& Map) {
    for (auto& item : Map.Items) {
      item->Done = false;
      if (auto* inner = dynamic_cast<TLevelMap*>(item.get())) Reopen(*inner);
    }
  }

  void Record(TLevelMap& Band, const TReportDataLevel& Record) {
    const int32_t rows = Band.Last - Band.First + 1;
    const int32_t at = Band.Next->Row;
    if (rows > 0) {
      const int32_t from = TemplateRow(Band, Band.First);
      book_.CopyRowsTo(from, from + rows - 1, at);
      rows_.Inserted(at, rows, Band.Order);
    }
    Reopen(Band);
    FillBandParams(Band, Record, at);
    // Inner bands leave the copy (bottom up, so the rows above stay put);
    // their records go where their rows were.
    for (auto it = Band.Items.rbegin(); it != Band.Items.rend(); ++it) {
      auto* inner = dynamic_cast<TLevelMap*>(it->get());
      if (inner == nullptr) continue;
      const int32_t first = at + (inner->First - 1 - Band.First);
      const int32_t count = inner->Last - inner->First + 3;
      book_.DeleteRows(first, first + count - 1);
      rows_.Deleted(first, count);
      if (inner->Next == nullptr) inner->Next = rows_.Add(first, true, inner->LastOrder);
      inner->Next->Row = first;
    }
  }

  // The band's own markers of one copy, cell by cell, right to left so that
  // earlier positions stay valid.
  void FillBandParams(TLevelMap& Band, const TReportDataLevel& Record, int32_t At) {
    std::map<std::pair<int32_t, int32_t>, std::vector<TParam*>> cells;
    for (auto& item : Band.Items)
      if (auto* param = dynamic_cast<TParam*>(item.get()))
        cells[{At + (param->Row - Band.First), param->Column}].push_back(param);
    for (auto& [cell, params] : cells) {
      std::string text = book_.GetCellValue(cell.first, cell.second);
      const bool formula = OwnFormula(text);
      std::vector<std::string> pictures;
      for (auto it = params.rbegin(); it != params.rend(); ++it) {
        TParam& p = **it;
        if (p.TemplateStart + p.Length > static_cast<int32_t>(text.size())) continue;
        TSpecial special;
        std::string value;
        if (SpecialOf(p.Name, special)) {
          if (special.Keep) continue;
          value = special.Text;
          if (special.PageBreak) book_.AddPageBreak(cell.first + 1, cell.second);
        } else {
          const auto found = Record.Values.find(p.Name);
          value = found != Record.Values.end() ? found->second : std::string();
          if (p.Name.find("?OBJECT") != std::string::npos) {
            pictures.push_back(value);
            value.clear();
          }
        }
        text.replace(static_cast<size_t>(p.TemplateStart), static_cast<size_t>(p.Length), value);
        p.Done = true;
        Tick();
      }
      book_.SetCellValueEx(cell.first, cell.second, text, formula);
      for (const std::string& picture : pictures) Embed(picture, cell.first, cell.second);
    }
  }

  void SetRootParam(TParam& Param, const std::string& Value) {
    const int32_t row = Param.At->Row;
    std::string text = book_.GetCellValue(row, Param.Column);
    if (Param.Start + Param.Length > static_cast<int32_t>(text.size())) return;
    const bool formula = OwnFormula(text);
    std::string value = Value;
    const bool picture = Param.Name.find("?OBJECT") != std::string::npos;
    if (picture) value.clear();
    text.replace(static_cast<size_t>(Param.Start), static_cast<size_t>(Param.Length), value);
    book_.SetCellValueEx(row, Param.Column, text, formula);
    const int32_t delta = static_cast<int32_t>(value.size()) - Param.Length;
    for (auto& item : root_.Items) {
      auto* other = dynamic_cast<TParam*>(item.get());
      if (other != nullptr && other != &Param && other->Row == Param.Row &&
          other->Column == Param.Column && other->Start > Param.Start)
        other->Start += delta;
    }
    if (picture) Embed(Value, row, Param.Column);
    Tick();
  }

  // Only a picture file that a report run made is embedded and deleted: a
  // value naming any other file leaves the cell empty and the file alone.
  void Embed(const std::string& File, int32_t Row, int32_t Column) {
    const std::string name = TrimSp(File);
    if (name.empty() || !IsRunMadeFile(name)) return;
    book_.EmbedFile(name, Row, Column);
    SDeleteFile(name);
    ForgetRunMadeFile(name);
  }

  void Finish() {
    for (auto& item : root_.Items) {
      auto* band = dynamic_cast<TLevelMap*>(item.get());
      if (band == nullptr) continue;
      const int32_t count = band->Last - band->First + 3;
      const int32_t first = band->Template->Row;
      book_.DeleteRows(first, first + count - 1);
      rows_.Deleted(first, count);
    }
    for (auto& item : root_.Items) {
      auto* param = dynamic_cast<TParam*>(item.get());
      if (param == nullptr || param->Done || param->At->Dead) continue;
      TSpecial special;
      if (SpecialOf(param->Name, special) && special.Keep) continue;
      if (special.PageBreak) book_.AddPageBreak(param->At->Row + 1, param->Column);
      SetRootParam(*param, special.Text);
      param->Done = true;
    }
    if (root_.HasEQ) Formulas();
  }

  // Every "EQ" marker left becomes "=", which makes its cell a formula.
  void Formulas() {
    int32_t maxRow = 0, maxCol = 0;
    book_.GetCurWorkSheetMaxRowAndColumn(maxRow, maxCol);
    for (int32_t row = 1; row <= maxRow; ++row) {
      const TRangeInfo range = book_.GetRange(row, maxCol);
      for (int32_t col = 1; col <= maxCol; ++col) {
        std::string text = range.GetCellValue(col);
        if (text.empty() || text[0] == '=') continue;
        const std::vector<TMarker> markers = MarkersOf(text);
        bool changed = false;
        for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
          if (it->Name != "EQ") continue;
          text.replace(static_cast<size_t>(it->Start), static_cast<size_t>(it->Length), "=");
          changed = true;
        }
        if (changed) book_.SetCellValueEx(row, col, text, true);
      }
    }
  }

  void Tick() {
    if (progress_ != nullptr && !progress_->Update()) throw EAbort();
  }

  TWorkBookHandler& book_;
  tProgress* progress_;
  TParamsMap root_;
  TRowTracker rows_;
};

std::string ReadAll(const std::string& File) {
  CheckFileExists(File);
  std::string bytes;
  if (os::ReadWholeFile(*os::CurrentFileSystem(), File, &bytes) != 0)
    throw EReportXLS(Format("Не удалось прочитать файл %s.", File.c_str()));
  return bytes;
}

}  // namespace

void CreateXLSByTemplate(const std::string& DataFile, const std::string& Template,
                         const std::string& Result, bool ShowProgress) {
  if (Template.empty()) throw EReportXLS(_SXlsNoTemplate);
  Owned<tProgress> progress;
  if (ShowProgress)
    progress = CreateProgressWindowDef(_SXlsProgressCaption, _SXlsProgressText, false, 2000);
  const std::string copy = AddBackSlash(GetLocalDir("TEMP")) + ExtractFileName(Template) + ".tmp";
  CopyFileE(Template, copy, false);
  std::unique_ptr<TExcelApplicationHandler, void (*)(TExcelApplicationHandler*)> app(
      XLSApplicationHandlerProc ? XLSApplicationHandlerProc() : new TExcelFileApplicationHandler,
      [](TExcelApplicationHandler* a) {
        if (!XLSApplicationHandlerProc) FreeObject(a);
      });
  Owned<TWorkBookHandler> book(app->OpenXLSFile(copy));
  std::exception_ptr failure;
  try {
    if (progress != nullptr) progress->SetText(_SXlsIndexing);
    const TReportData data = ReadReportData(ReadAll(DataFile));
    for (size_t i = 0; i < data.Sheets.size(); ++i) {
      if (progress != nullptr) {
        progress->SetText(Format(_SXlsSheetProgress, data.Sheets[i].Name.c_str()));
        progress->SetRatio(0.5f +
                           0.5f * static_cast<float>(i) / static_cast<float>(data.Sheets.size()));
      }
      TSheetFiller(*book, progress.get()).Run(data.Sheets[i]);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  book->Save();
  book->Close(false);
  book.reset();
  // The filled copy takes the result's place in one step.
  ReplaceFileE(copy, Result);
  if (failure) std::rethrow_exception(failure);
}
