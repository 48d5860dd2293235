#include "uiframework/reports/rtf_template.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>

#include "core/dates/sdate.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "lib/checksum/base64.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"

TRtfPictureProc RtfPictureProc;
std::function<void(const std::string& FileName)> RtfRegisterFontProc;

namespace {

constexpr char kParam = '\x03';
constexpr char kBand = '\x02';
constexpr char kEmbedded[] = "%EMBEDED%\\";

// A code that ends the run at once.
struct TRtfStop {
  int Code;
};

constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string Hex2(unsigned char c) { return {kHexDigits[c >> 4], kHexDigits[c & 15]}; }

// A band mark is looked up for every data line: no formatting there.
std::string BandMark(int Level) {
  return {kBand, kHexDigits[(Level >> 8) & 15], kHexDigits[(Level >> 4) & 15],
          kHexDigits[Level & 15]};
}

void ReplaceAll(std::string& Text, const std::string& From, const std::string& To) {
  if (From.empty()) return;
  for (size_t at = 0; (at = Text.find(From, at)) != std::string::npos; at += To.size())
    Text.replace(at, From.size(), To);
}

bool StartsWithNoCase(const std::string& Text, const char* Prefix) {
  const size_t n = std::strlen(Prefix);
  if (Text.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::toupper(static_cast<unsigned char>(Text[i])) != Prefix[i]) return false;
  }
  return true;
}

// The number Text holds whole, else 0.
int NumberOf(const std::string& Text) {
  int value = 0;
  const auto r = std::from_chars(Text.data(), Text.data() + Text.size(), value);
  return r.ec == std::errc() && r.ptr == Text.data() + Text.size() ? value : 0;
}

// A marker's content without the RTF a text editor put into it: letters,
// digits and "_" stay; from a "\" or "{" up to the content's first blank (or
// its first "}", or that one character) goes; anything else goes alone.
std::string WithoutStrayRtf(std::string Content) {
  for (size_t i = 0; i < Content.size();) {
    const unsigned char c = static_cast<unsigned char>(Content[i]);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') {
      ++i;
    } else if (c == '\\' || c == '{') {
      size_t end = Content.find(' ', i);
      if (end == std::string::npos) end = Content.find('}', i);
      Content.erase(i, end == std::string::npos ? 1 : end - i + 1);
    } else {
      Content.erase(i, 1);
    }
  }
  return Content;
}

// The level of a band boundary marker ("D1", "1D", "D"), or -1 for a
// content that is none.
int BandLevel(const std::string& Content) {
  if (Content.empty() || std::count(Content.begin(), Content.end(), 'D') != 1) return -1;
  const bool first = Content.front() == 'D', last = Content.back() == 'D';
  if (!first && !last) return -1;
  for (char c : Content) {
    if (c != 'D' && !std::isdigit(static_cast<unsigned char>(c))) return -1;
  }
  return NumberOf(first ? Content.substr(1, 3) : Content.substr(0, Content.size() - 1));
}

// One field of a data line.
struct TField {
  int Level = 0;
  std::string Name, Value;
};

// The first field of Line (false: the line carries none); Rest gets what
// follows the value (the next field's prefix on), a view into Line.
bool ParseField(std::string_view Line, TField& Field, std::string_view& Rest) {
  if (Line.empty() || Line[0] != '|') return false;
  const size_t colon = Line.find(':', 1);
  if (colon == std::string_view::npos) return false;
  const std::string_view prefix = Line.substr(0, colon + 1);
  const size_t nameEnd = Line.find(':', colon + 1);
  if (nameEnd == std::string_view::npos || nameEnd == colon + 1) return false;
  Field.Level = NumberOf(std::string(Line.substr(1, colon - 1)));
  Field.Name.assign(Line.substr(colon + 1, nameEnd - colon - 1));
  const size_t next = Line.find(prefix, nameEnd + 1);
  Field.Value.assign(Line.substr(
      nameEnd + 1, next == std::string_view::npos ? std::string_view::npos : next - nameEnd - 1));
  Rest = next == std::string_view::npos ? std::string_view() : Line.substr(next);
  return true;
}

class TRtfRun {
 public:
  TRtfRun(TFileStream& Result, bool Rtf, std::string Template)
      : result_(Result), rtf_(Rtf), t_(std::move(Template)) {}

  void Markers();
  // One line of the data stream.
  void DataLine(std::string Line);
  void Finish() {
    o_ += t_;
    t_.clear();
    Flush();
  }
  // Writes what flushing collected to the result file.
  void WriteOut();
  bool Dos = false;

 private:
  void Flush();
  void Contents(const std::string& Line);
  std::string Transformed(const TField& Field);
  // True when Value names a picture of the run's contents; Rtf gets its
  // drawing.
  bool Picture(const std::string& Value, std::string& Rtf);
  // Removes the paragraph end that closes a band marker's own paragraph,
  // which starts at From, so that the marker leaves no empty line.
  void DropOwnParagraphEnd(size_t From);
  // Moves the start of the template (up to At) to the output.
  void Move(size_t At) {
    o_.append(t_, 0, At);
    t_.erase(0, At);
  }

  TFileStream& result_;
  bool rtf_;
  std::string t_, o_;
  std::string delim_ = "#";
  int previous_ = 0;
  bool anyValue_ = false;
  std::map<std::string, std::string> contents_;
  std::string* open_ = nullptr;
  int32_t shapeId_ = 0, shapeZ_ = 1024;
  std::string written_;
};

// Control words that end a marker's search for its paragraph end: what
// follows them is a table's structure or another part of the document.
bool EndsParagraphSearch(std::string_view Word) {
  for (const char* w : {"cell", "nestcell", "row", "nestrow", "trowd", "cellx", "sect", "page",
                        "line", "tab", "bin", "u"}) {
    if (Word == w) return true;
  }
  return false;
}

void TRtfRun::DropOwnParagraphEnd(size_t From) {
  // Word puts the "\par" into a group of its own after the marker's;
  // LibreOffice puts it after the marker's group. Either way only braces,
  // line breaks, blanks and formatting words stand between: anything else
  // (text, a destination, a cell end, a row definition, the next marker)
  // belongs to another paragraph, which keeps its end.
  for (size_t i = From; i < t_.size();) {
    const char c = t_[i];
    if (c == '{' || c == '}' || c == '\r' || c == '\n' || c == ' ') {
      ++i;
      continue;
    }
    if (c != '\\' || t_.compare(i, delim_.size(), delim_) == 0) return;
    size_t j = i + 1;
    while (j < t_.size() && std::isalpha(static_cast<unsigned char>(t_[j]))) ++j;
    const std::string_view word(t_.data() + i + 1, j - i - 1);
    if (word.empty() || EndsParagraphSearch(word)) return;  // a symbol is text
    if (j < t_.size() && t_[j] == '-') ++j;
    while (j < t_.size() && std::isdigit(static_cast<unsigned char>(t_[j]))) ++j;
    if (j < t_.size() && t_[j] == ' ') ++j;
    if (word == "par") {
      t_.erase(i, j - i);
      return;
    }
    i = j;
  }
}

void TRtfRun::Markers() {
  ReplaceAll(t_, "\\fcharset0", "\\fcharset204");
  for (size_t pos = 0;;) {
    const size_t a = t_.find(delim_, pos);
    if (a == std::string::npos) return;
    const size_t b = t_.find(delim_, a + delim_.size());
    if (b == std::string::npos) throw TRtfStop{rtfBadStructure};
    std::string content = t_.substr(a + delim_.size(), b - a - delim_.size());
    size_t end = b + delim_.size();
    std::string by;
    if (content.rfind("FONT=", 0) == 0) {
      content.erase(0, 5);
      if (RtfRegisterFontProc) RtfRegisterFontProc(content);
    }
    if (content.empty()) {
      by = "\\'" + Hex2(static_cast<unsigned char>(delim_[0]));
    } else if (content[0] == '@') {
      // An empty new delimiter would find itself everywhere: it is kept.
      if (content.size() > 1) delim_ = content.substr(1);
    } else {
      if (content.find("\\'") == std::string::npos) content = WithoutStrayRtf(content);
      if (const int level = BandLevel(content); level >= 0) {
        if (level > 0) by = BandMark(level);
        if (rtf_) DropOwnParagraphEnd(end);
      } else if (content == "DATE") {
        int d = 0, m = 0, y = 0;
        DateToDMY(Today(), d, m, y);
        by = Format("%02d.%02d.%04d", d, m, y);
      } else if (content == "TIME") {
        int h = 0, m = 0, s = 0;
        TimeToHMS(CurrentTime(), h, m, s);
        by = Format("%02d:%02d", h, m);
      } else if (content == "EOP") {
        by = rtf_ ? "{\\page}" : "\x0E";
      } else {
        by = kParam + content + kParam;
      }
    }
    t_.replace(a, end - a, by);
    pos = a + by.size();
  }
}

void TRtfRun::Contents(const std::string& Line) {
  if (StartsWithNoCase(Line, "#CNT")) {
    const size_t end = Line.find('#', 4);
    open_ = &contents_[Line.substr(4, end == std::string::npos ? std::string::npos : end - 4)];
    open_->clear();
  } else if (StartsWithNoCase(Line, "#BIN")) {
    if (open_ == nullptr) throw EError("Данные содержимого без открытого содержимого.");
    const size_t end = Line.find('#', 4);
    std::string bytes;
    Base64Decode(Line.substr(4, end == std::string::npos ? std::string::npos : end - 4), bytes);
    *open_ += bytes;
  } else if (StartsWithNoCase(Line, "#END")) {
    open_ = nullptr;
  }
}

bool TRtfRun::Picture(const std::string& Value, std::string& Rtf) {
  if (Value.find('#') == std::string::npos) return false;
  const size_t at = Value.find("#IMG");
  const size_t end = at != std::string::npos ? Value.find('#', at + 4) : std::string::npos;
  if (end == std::string::npos) return false;
  const std::string spec = Value.substr(at + 4, end - at - 4);
  const size_t c1 = spec.find(','), c2 = c1 != std::string::npos ? spec.find(',', c1 + 1) : c1;
  if (c2 == std::string::npos) return false;
  const std::string path = spec.substr(c2 + 1);
  if (path.rfind(kEmbedded, 0) != 0) return false;
  auto item = contents_.find(path.substr(std::strlen(kEmbedded)));
  if (item == contents_.end()) return false;
  auto pixels = [](std::string mm) {
    double value = 0;
    std::replace(mm.begin(), mm.end(), ',', '.');
    std::from_chars(mm.data(), mm.data() + mm.size(), value);
    return static_cast<int32_t>(value * 300 / 25.4);
  };
  const int32_t width = pixels(spec.substr(0, c1)),
                height = pixels(spec.substr(c1 + 1, c2 - c1 - 1));
  Rtf = RtfPictureProc ? RtfPictureProc(item->second, width, height, shapeId_, shapeZ_)
                       : std::string();
  return true;
}

std::string TRtfRun::Transformed(const TField& Field) {
  std::string value = Field.Value;
  if (Field.Name.rfind("_SYM", 0) == 0) {
    std::string out = "{\\f3\\lang1033\\langfe1049\\langnp1033 ";
    for (char c : value) out += "\\'" + Format("%02x", static_cast<unsigned char>(c));
    return out + " }";
  }
  // A picture of the run's own contents replaces the whole value; any other
  // "#IMG" stays text.
  if (std::string picture; Picture(value, picture)) return picture;
  if (rtf_) {
    std::string escaped;
    for (char c : value) {
      if (c == '\\')
        escaped += "\\'5C";
      else if (c == '{')
        escaped += "\\'7B";
      else if (c == '}')
        escaped += "\\'7D";
      else
        escaped += c;
    }
    value = std::move(escaped);
  }
  if (value.find('|') != std::string::npos) {
    ReplaceAll(value, "|EOL:", rtf_ ? "{\\par}" : "\r\n");
    ReplaceAll(value, "|EOP:", rtf_ ? "{\\page}" : "\x0E");
  }
  return value;
}

void TRtfRun::DataLine(std::string Line) {
  if (Dos && !Line.empty()) Line = os::OemToAnsi(Line);
  if (Line.empty() || Line[0] == '#') {
    Contents(Line);
    return;
  }
  if (Line.rfind("|DOS:", 0) == 0 || Line.rfind("|WIN:", 0) == 0) {
    Dos = Line[1] == 'D';
    return;
  }
  TField field;
  std::string_view rest;
  if (!ParseField(Line, field, rest)) {
    previous_ = 0;
    return;
  }
  if (field.Level < 0 || field.Level > 999) throw TRtfStop{rtfBadData};
  if (field.Level == 0) {
    const std::string mark = kParam + field.Name + kParam;
    const size_t at = t_.find(mark);
    if (o_.find(mark) == std::string::npos && at != std::string::npos) {
      const size_t band = t_.find(kBand, at);
      Move(band == std::string::npos ? t_.size() : band);
    }
    ReplaceAll(o_, mark, Transformed(field));
  } else {
    const std::string mark = BandMark(field.Level);
    size_t open = t_.find(mark);
    if (open == std::string::npos || t_.find(mark, open + 4) == std::string::npos) return;
    if (previous_ == 0 || !anyValue_) {
      const size_t first = field.Level == 1 ? open : t_.find(BandMark(1));
      Move(first == std::string::npos ? open : first);
      open = t_.find(mark);
    }
    const size_t close = t_.find(mark, open + 4);
    o_.append(t_, open + 4, close - open - 4);
    for (bool more = true; more;) {
      ReplaceAll(o_, kParam + field.Name + kParam, Transformed(field));
      more = ParseField(rest, field, rest);
    }
    Flush();
  }
  anyValue_ = true;
  previous_ = field.Level;
}

void TRtfRun::Flush() {
  std::string out;
  out.reserve(o_.size());
  for (size_t i = 0; i < o_.size();) {
    if (o_[i] == kParam) {
      const size_t close = o_.find(kParam, i + 1);
      if (close == std::string::npos) throw TRtfStop{rtfNoParamClose};
      i = close + 1;
    } else if (o_[i] == kBand) {
      const size_t close = o_.find(o_.substr(i, 4), i + 4);
      if (close == std::string::npos) throw TRtfStop{rtfNoBandClose};
      i = close + 4;
    } else {
      const size_t next = o_.find_first_of(std::string{kParam, kBand}, i);
      const size_t end = next == std::string::npos ? o_.size() : next;
      out.append(o_, i, end - i);
      i = end;
    }
  }
  o_.clear();
  written_ += out;
  // The file gets whole blocks: a write a record would cost a system call each.
  if (written_.size() >= 65536) WriteOut();
}

void TRtfRun::WriteOut() {
  if (!written_.empty() && result_.Write(written_.data(), static_cast<int32_t>(written_.size())) !=
                               static_cast<int32_t>(written_.size()))
    throw TRtfStop{rtfWriteError};
  written_.clear();
}

// The whole file, or false when it cannot be opened or read.
bool ReadWhole(const std::string& FileName, std::string& Bytes, int& Code, int OpenCode) {
  std::unique_ptr<TFileStream> in;
  try {
    in = std::make_unique<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite);
  } catch (const Exception&) {
    Code = OpenCode;
    return false;
  }
  try {
    Bytes.resize(static_cast<size_t>(in->GetSize()));
    in->ReadBuffer(Bytes.data(), static_cast<int32_t>(Bytes.size()));
  } catch (const Exception&) {
    Code = rtfNoDataFile;
    return false;
  }
  return true;
}

}  // namespace

std::string RtfErrorText(int Code) {
  switch (Code) {
    case rtfNoDataFile:
      return "Не удалось открыть файл данных";
    case rtfNoTemplateFile:
      return "Не удалось открыть файл шаблона";
    case rtfNoResultFile:
      return "Не удалось открыть файл отчёта";
    case rtfNotRtf:
      return "Формат файла шаблона - не RTF";
    case rtfBadData:
      return "Формат файла данных ошибочен";
    case rtfWriteError:
      return "Ошибка записи в файл отчёта";
    case rtfBadStructure:
      return "Ошибка в структуре файла шаблона или файла данных";
    case rtfParamNotFound:
      return "Ошибка поиска параметра в шаблоне";
    case rtfInterrupted:
      return "Обработка прервана";
    case rtfNoParamClose:
      return "В шаблоне отчёта отсутствует закрывающий маркер для параметра шаблона";
    case rtfNoBandClose:
      return "В шаблоне отчёта отсутствует закрывающий маркер для параметра уровня";
    default:
      return Format("Неизвестная ошибка, код: %d", Code);
  }
}

int rtf_CreateReport(const std::string& DataFile, const std::string& TemplateFile,
                     const std::string& ResultFile, const TRtfProgressProc& Callback, int& Lines) {
  Lines = 0;
  int code = rtfOk;
  std::string templ, data;
  if (!ReadWhole(TemplateFile, templ, code, rtfNoTemplateFile)) return code;
  if (!ReadWhole(DataFile, data, code, rtfNoDataFile)) return code;
  std::unique_ptr<TFileStream> result;
  try {
    result = std::make_unique<TFileStream>(ResultFile, fmCreate);
  } catch (const Exception&) {
    return rtfNoResultFile;
  }
  const bool rtf = templ.rfind("{\\rtf", 0) == 0;
  TRtfRun run(*result, rtf, std::move(templ));
  try {
    run.Markers();
    for (size_t at = 0; at < data.size();) {
      size_t end = data.find('\n', at);
      if (end == std::string::npos) end = data.size();
      std::string line = data.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      at = end + 1;
      ++Lines;
      if (Callback) {
        if (const int stop = Callback(Lines); stop != 0) throw TRtfStop{stop};
      }
      run.DataLine(std::move(line));
    }
    run.Finish();
    run.WriteOut();
  } catch (const TRtfStop& stop) {
    // What was flushed before the stop stays in the result.
    try {
      run.WriteOut();
    } catch (const TRtfStop&) {
    }
    return stop.Code;
  }
  return rtfOk;
}

void CreateRTFByTemplate(const std::string& DataFile, const std::string& TemplateFile,
                         const std::string& ResultFile) {
  for (auto [word, path] : {std::pair{"данных", &DataFile}, {"шаблона", &TemplateFile}}) {
    if (!SFileExistsE(*path))
      throw EError(Format("Файл %s \"%s\" не найден.", word, path->c_str()));
  }
  int lines = 0;
  const int code = rtf_CreateReport(DataFile, TemplateFile, ResultFile, nullptr, lines);
  if (code != rtfOk)
    throw ELog(
        EError(Format("Ошибка при создании отчёта по шаблону: %s.", RtfErrorText(code).c_str())),
        1);
}
