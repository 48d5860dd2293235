// Writing and reading the AR template of cells, bands and reports (the
// lines are laid out in ar_template_format.h).
//
// Texts come back from stored reports and archives: reading never raises
// for a malformed line (an unknown key is ignored, a bad number is read up
// to its first invalid character), keeps its work linear in the text, and
// only a picture that is no image raises, after every update it opened has
// ended.
#include <cmath>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/rtl/format.h"
#include "uiframework/reports/banded/ar_rep.h"
#include "uiframework/reports/banded/ar_template_format.h"

namespace ar_template {

namespace {
// Turns cells, bands and reports into indented KEY=value lines and rebuilds them from such lines.
// Writing nests: the report writes its own settings and then has its bands append themselves to
// the same list, and a band does the same with its cells. Reading starts in ARTemplateChange, the
// change handler of a template list, which copies the lines and passes the inside of a block down
// as a span. The getters detach that handler while they refill a list, so generated text is not
// parsed back into its object. Values with line breaks travel as comma text, encoded and decoded
// by a pair of functions here.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' ' && c != '\0'; }
bool IsBlankOrEnd(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

std::string_view TrimLeft(std::string_view Text) {
  size_t i = 0;
  while (i < Text.size() && static_cast<unsigned char>(Text[i]) <= ' ') ++i;
  return Text.substr(i);
}

// Splits at the first '=', so a value may itself contain '='. Blanks are removed only before the
// key: "WIDTH =5" gives the key "WIDTH " with its blank, which matches no keyword, and blanks in
// the value are kept.
TLine SplitLine(std::string_view Line) {
  TLine line;
  const size_t eq = Line.find('=');
  if (eq == std::string_view::npos) {
    line.Key = TrimLeft(Line);
    return line;
  }
  line.Key = TrimLeft(Line.substr(0, eq));
  line.Value = Line.substr(eq + 1);
  line.HasEquals = true;
  return line;
}

// Reads an optional sign, an optional hex prefix ($, x or 0x) and digits, skipping leading spaces
// but not tabs. Text without digits gives 0. Stop receives the index of the first character not
// taken, or the length when the whole text was read; for "2,255" the result is 2 and Stop is 1,
// which lets the cell reader find the second number.
int32_t ReadNumber(std::string_view Text, size_t* Stop) {
  size_t i = 0;
  while (i < Text.size() && Text[i] == ' ') ++i;
  bool negative = false;
  if (i < Text.size() && (Text[i] == '-' || Text[i] == '+')) negative = Text[i++] == '-';
  bool hex = false;
  if (i < Text.size() && (Text[i] == '$' || Text[i] == 'x' || Text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < Text.size() && Text[i] == '0' && (Text[i + 1] == 'x' || Text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Decimal values stop at the signed range (one more for a minus sign);
  // hexadecimal ones take 32 bits and wrap, as colours are written in hex.
  const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  uint64_t value = 0;
  for (; i < Text.size(); ++i) {
    const char c = Text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) break;
    const uint64_t next = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    // The digit that would pass the limit is refused before it is stored, so value keeps the
    // longest prefix that fits: decimal "99999999999" reads as 999999999, and the rest counts as
    // unread text.
    if (next > limit) break;
    value = next;
  }
  // True when something followed the number, be it a comma, a stray letter or a refused digit. It
  // decides whether a minus sign counts: "-5" gives -5, but "-5,255" gives 5.
  const bool early = i < Text.size();
  if (Stop != nullptr) *Stop = i;
  if (hex) {
    // The 32 bits are reinterpreted, so "$FFFFFFFF" gives -1. Negation is done on unsigned values
    // because negating the smallest int32_t would overflow.
    const auto bits = static_cast<int32_t>(static_cast<uint32_t>(value));
    return negative && !early ? static_cast<int32_t>(0u - static_cast<uint32_t>(bits)) : bits;
  }
  // 64 bits are needed here: "-2147483648" has a magnitude of 2147483648, which an int32_t cannot
  // hold before the sign is applied.
  const int64_t signedValue =
      negative && !early ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
  // A minus sign before a value cut early is dropped; 2147483648 then
  // cannot be kept and reads as the largest positive value.
  return static_cast<int32_t>(std::min<int64_t>(signedValue, INT32_MAX));
}

// Joins the lines with commas and quotes those holding a blank, a quote or a comma: the lines a
// and b c become a,"b c".
std::string LinesToCommaText(std::string_view Value) {
  TStringList lines;
  lines.SetText(std::string(Value));
  // A single empty line needs explicit quotes. Without them the result would be empty text, which
  // CommaTextToValue reads as no lines at all.
  if (lines.Count() == 1 && lines.Get(0).empty()) return "\"\"";
  std::string text;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string line = lines.Get(i);
    bool quote = false;
    for (char c : line) {
      if (c == '\0') break;  // the run time's texts end at a NUL
      if (IsBlank(c) || c == '"' || c == ',') {
        quote = true;
        break;
      }
    }
    if (i > 0) text += ',';
    if (!quote) {
      text += line;
      continue;
    }
    text += '"';
    for (char c : line) {
      // A quote inside a quoted item is doubled; CommaTextToValue folds the pair back into one.
      if (c == '"') text += '"';
      text += c;
    }
    text += '"';
  }
  return text;
}

// The reverse of LinesToCommaText, except that a break follows each item: a,"b c" becomes a and b
// c, both ended by CR LF, even if the text first encoded had no break at its end. Blanks separate
// items as commas do, so an unquoted a b gives two lines.
std::string CommaTextToValue(std::string_view Text) {
  std::string value;
  // The run time reads the text up to a NUL.
  Text = Text.substr(0, Text.find('\0'));
  size_t p = 0;
  auto skipBlanks = [&] {
    while (p < Text.size() && IsBlankOrEnd(Text[p])) ++p;
  };
  skipBlanks();
  while (p < Text.size()) {
    if (Text[p] == '"') {
      ++p;
      while (p < Text.size()) {
        if (Text[p] == '"') {
          // Two quotes in a row stand for one character of the item; a single quote closes it. If
          // no closing quote comes, the item runs to the end of the text.
          if (p + 1 < Text.size() && Text[p + 1] == '"') {
            value += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        value += Text[p++];
      }
    } else {
      const size_t start = p;
      while (p < Text.size() && !IsBlankOrEnd(Text[p]) && Text[p] != ',') ++p;
      value.append(Text.substr(start, p - start));
    }
    value += "\r\n";
    skipBlanks();
    if (p < Text.size() && Text[p] == ',') {
      // A comma as the very last character announces one more, empty item, which the loop would
      // not reach: "a," gives the line a and an empty line. Between two commas the loop itself
      // produces the empty item.
      if (p + 1 == Text.size()) value += "\r\n";
      do ++p;
      while (p < Text.size() && IsBlankOrEnd(Text[p]));
    }
  }
  return value;
}

}  // namespace ar_template

using namespace ar_template;

namespace {

using TLines = std::span<const std::string>;

// Lines of one level go through one small writer that reuses its buffer.
struct TLineWriter {
  // Held by reference, so the list must outlive the writer.
  TStrings& lines;
  const char* indent;
  std::string line;
  // Begins a line without adding it, so a caller can append further parts before it goes to the
  // list, as the frame sides do with their "width,colour" pairs.
  void Start(std::string_view key) {
    line.assign(indent);
    line.append(key);
  }
  void Line(std::string_view key) {
    Start(key);
    lines.Add(line);
  }
  void Number(std::string_view key, int64_t v) {
    Start(key);
    line += '=';
    line += std::to_string(v);
    lines.Add(line);
  }
  void Text(std::string_view key, std::string_view v) {
    Start(key);
    line += '=';
    line.append(v);
    lines.Add(line);
  }
  void Flag(std::string_view key, bool on) { Number(key, on ? 1 : 0); }
};

// A style is stored by the presence of its key and has no "off" form, which is why the readers
// clear the style before they parse.
void WriteStyle(TLineWriter& w, TARFontStyles style) {
  if (style & kARBold) w.Line("BOLD");
  if (style & kARItalic) w.Line("ITALIC");
  if (style & kARUnderline) w.Line("UNDERLINE");
  if (style & kARStrikeOut) w.Line("STRIKEOUT");
}

// The style bit of a style key, 0 for another key.
TARFontStyles StyleOf(std::string_view key) {
  if (key == "BOLD") return kARBold;
  if (key == "ITALIC") return kARItalic;
  if (key == "UNDERLINE") return kARUnderline;
  if (key == "STRIKEOUT") return kARStrikeOut;
  return 0;
}

// The null result for Other makes the cell writer leave out PICTURETYPE.
const char* PictureTypeName(TARGraphicKind kind) {
  switch (kind) {
    case TARGraphicKind::Bitmap:
      return "BITMAP";
    case TARGraphicKind::Icon:
      return "ICON";
    case TARGraphicKind::Metafile:
      return "METAFILE";
    case TARGraphicKind::Other:
      break;
  }
  return nullptr;
}

// Equal ignoring the case of Latin letters (the keywords are Latin).
bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Folding by hand keeps the comparison independent of the locale; bytes outside a to z must
    // match exactly.
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The whole line must be the keyword once leading blanks are gone: a trailing blank or an added
// "=1" prevents a match.
bool IsKeyword(std::string_view line, std::string_view keyword) {
  return SameKey(TrimLeft(line), keyword);
}

// The index of the line after Begin that reads End (leading blanks removed,
// any case), or Lines.size() when none does.
size_t BlockEnd(TLines lines, size_t begin, std::string_view end) {
  for (size_t i = begin; i < lines.size(); ++i)
    if (IsKeyword(lines[i], end)) return i;
  return lines.size();
}

// The parsers work on spans, which need contiguous strings, and the copy stays fixed if the source
// list changes while the object is being read.
std::vector<std::string> Copy(const TStrings& lines) {
  std::vector<std::string> copy;
  copy.reserve(static_cast<size_t>(lines.Count()));
  for (int i = 0; i < lines.Count(); ++i) copy.push_back(lines.Get(i));
  return copy;
}

// Indexed by side, in the order of TFrameStyles and of the cell's width and colour arrays.
constexpr const char* kSideKeys[4] = {"FRAMELEFT", "FRAMERIGHT", "FRAMETOP", "FRAMEBOTTOM"};

// FrameLeft to FrameBottom must stay adjacent and in the order of the frame arrays, because
// ReadARTemplate gets the side index by subtracting FrameLeft.
enum class TCellKey {
  Shared,
  IsRTF,
  FontName,
  FontSize,
  FontColor,
  TextAngle,
  Color,
  Width,
  Bold,
  Italic,
  Underline,
  StrikeOut,
  FrameColor,
  FrameWidth,
  FrameLeft,
  FrameRight,
  FrameTop,
  FrameBottom,
  Value,
  CommaValue,
  HAlign,
  VAlign,
  WordWrap,
  AutoSize,
  AutoStretch,
  Tile,
  LinkPictureToFile,
  ObjectType,
  PictureFileName,
  PictureType,
  Picture,
  EndCell
};

// Keys of a cell block, compared exactly.
bool CellKey(std::string_view key, TCellKey* out) {
  // Built once, on first use. The lookup respects case, so "bold" inside a cell is ignored,
  // although band and report keys are matched in any case. The views point at string literals and
  // therefore stay valid.
  static const std::unordered_map<std::string_view, TCellKey> kKeys = {
      {"SHARED", TCellKey::Shared},
      {"ISRTF", TCellKey::IsRTF},
      {"FONTNAME", TCellKey::FontName},
      {"FONTSIZE", TCellKey::FontSize},
      {"FONTCOLOR", TCellKey::FontColor},
      {"TEXTANGLE", TCellKey::TextAngle},
      {"COLOR", TCellKey::Color},
      {"WIDTH", TCellKey::Width},
      {"BOLD", TCellKey::Bold},
      {"ITALIC", TCellKey::Italic},
      {"UNDERLINE", TCellKey::Underline},
      {"STRIKEOUT", TCellKey::StrikeOut},
      {"FRAMECOLOR", TCellKey::FrameColor},
      {"FRAMEWIDTH", TCellKey::FrameWidth},
      {"FRAMELEFT", TCellKey::FrameLeft},
      {"FRAMERIGHT", TCellKey::FrameRight},
      {"FRAMETOP", TCellKey::FrameTop},
      {"FRAMEBOTTOM", TCellKey::FrameBottom},
      {"VALUE", TCellKey::Value},
      {"COMMAVALUE", TCellKey::CommaValue},
      {"HALIGN", TCellKey::HAlign},
      {"VALIGN", TCellKey::VAlign},
      {"WORDWRAP", TCellKey::WordWrap},
      {"AUTOSIZE", TCellKey::AutoSize},
      {"AUTOSTRETCH", TCellKey::AutoStretch},
      {"TILE", TCellKey::Tile},
      {"LINKPICTURETOFILE", TCellKey::LinkPictureToFile},
      {"OBJECTTYPE", TCellKey::ObjectType},
      {"PICTUREFILENAME", TCellKey::PictureFileName},
      {"PICTURETYPE", TCellKey::PictureType},
      {"PICTURE", TCellKey::Picture},
      {"ENDCELL", TCellKey::EndCell},
  };
  auto it = kKeys.find(key);
  if (it == kKeys.end()) return false;
  *out = it->second;
  return true;
}

// Ends the update of Object whatever leaves the scope.
template <typename T>
struct TUpdateGuard {
  T* object;
  explicit TUpdateGuard(T* o) : object(o) { object->BeginUpdate(); }
  // Runs during unwinding too, so an exception from a picture cannot leave the object stuck inside
  // an update. The object must outlive the guard.
  ~TUpdateGuard() { object->EndUpdate(); }
};

}  // namespace

// ---- TARCell -----------------------------------------------------------------

void TARCell::WriteARTemplate(TStrings& Out) const {
  TLineWriter block{Out, kBandIndent, {}};
  block.Line(kCell);
  TLineWriter w{Out, kCellIndent, {}};
  // SHARED and ISRTF are written as bare keys, and reading them can only switch the option on;
  // their absence does not switch it off.
  if (Shared()) w.Line("SHARED");
  if (IsRTF()) w.Line("ISRTF");
  w.Text("FONTNAME", fontName_);
  w.Number("FONTSIZE", fontSize_);
  w.Number("FONTCOLOR", fontColor_);
  w.Number("TEXTANGLE", textAngle_);
  WriteStyle(w, fontStyle_);
  for (int side = 0; side < 4; ++side) {
    // Sides without a frame get no line. A left side of width 2 and colour 255 is written as
    // FRAMELEFT=2,255.
    if (frameWidths_[side] <= 0) continue;
    w.Start(kSideKeys[side]);
    w.line += '=';
    w.line += std::to_string(frameWidths_[side]);
    w.line += ',';
    w.line += std::to_string(frameColors_[side]);
    Out.Add(w.line);
  }
  // These two summarise the whole frame and follow the side lines on purpose: the reader skips
  // them once it has met a side, so they cannot overwrite the separate values.
  w.Number("FRAMECOLOR", FrameColor());
  w.Number("FRAMEWIDTH", FrameWidth());
  w.Number("COLOR", color_);
  // A value with any line break goes as comma text, so that no line of the
  // template holds a break of its own (a text file of it would split there).
  if (value_.find_first_of("\r\n") != std::string::npos)
    w.Text("COMMAVALUE", LinesToCommaText(value_));
  else
    w.Text("VALUE", value_);
  w.Number("HALIGN", hAlign_);
  w.Number("VALIGN", vAlign_);
  w.Number("WIDTH", width_);
  w.Flag("WORDWRAP", WordWrap());
  w.Text("OBJECTTYPE", userVar_);
  w.Flag("AUTOSTRETCH", AutoStretch());
  if (!pictureFileName_.empty()) w.Text("PICTUREFILENAME", pictureFileName_);
  if (HasGraphic() || !pictureFileName_.empty()) {
    w.Flag("LINKPICTURETOFILE", linkPictureToFile_);
    // FITTOCELL repeats the value of AUTOSIZE; the reader here takes AUTOSIZE and ignores
    // FITTOCELL.
    w.Flag("FITTOCELL", AutoSize());
    w.Flag("AUTOSIZE", AutoSize());
    w.Flag("TILE", Tile());
  }
  // A linked picture is stored by its file name alone. For an embedded one the type must come
  // before the data, because the reader creates the picture object at PICTURETYPE and fills it at
  // PICTURE.
  if (!linkPictureToFile_ && HasGraphic()) {
    if (const char* type = PictureTypeName(picture_->Kind())) w.Text("PICTURETYPE", type);
    w.Text("PICTURE", GraphicToString(*picture_));
  }
  block.Line(kEndCell);
}

// The list is created on first use, belongs to the cell and is refilled at each call, so text from
// an earlier call does not survive the next one.
TARTemplate* TARCell::GetARTemplate() {
  if (!template_) template_ = MakeOwned<TARTemplate>("TARCell.FARTemplate");
  TARTemplate& lines = *template_;
  // Without this, clearing and refilling the list would call ARTemplateChange and parse
  // half-written text into the very cell being written.
  lines.OnChange = TNotifyEvent();
  lines.Clear();
  WriteARTemplate(lines);
  // Bound again once the text is complete, so that a caller's later edits of the returned list are
  // read into the cell.
  lines.OnChange = TNotifyEvent::Bind<&TARCell::ARTemplateChange>(this);
  return &lines;
}

// Does not parse anything itself: the assignment reaches the cell through the list's OnChange
// handler, which is why a newly created list gets it first. The guard joins the whole assignment
// into one update.
void TARCell::SetARTemplate(TStrings* Lines) {
  if (!template_) {
    template_ = MakeOwned<TARTemplate>("TARCell.FARTemplate");
    template_->OnChange = TNotifyEvent::Bind<&TARCell::ARTemplateChange>(this);
  }
  TUpdateGuard<TARCell> update(this);
  template_->Assign(Lines);
}

void TARCell::ARTemplateChange(TObject* Sender) {
  auto* source = As<TStrings>(Sender);
  // A list that is empty or does not start with the cell marker leaves the cell untouched. The
  // comparison is exact apart from leading blanks, and the marker line is dropped before parsing.
  if (source == nullptr || source->Count() == 0 || TrimLeft(source->Get(0)) != kCell) return;
  const std::vector<std::string> lines = Copy(*source);
  ReadARTemplate(TLines(lines).subspan(1));
}

void TARCell::ReadARTemplate(std::span<const std::string> Lines) {
  TUpdateGuard<TARCell> update(this);
  // Style, frames and text angle start afresh because the writer leaves out styles and sides that
  // are off. Other properties keep their present value when their key is missing.
  fontStyle_ = 0;
  frameWidths_.fill(0);
  frameColors_.fill(kARBlack);
  textAngle_ = 0;
  // Carries the picture object from its PICTURETYPE line to the PICTURE line that fills it.
  Owned<TARPicture> pending;
  bool sideCame = false;
  for (const std::string& text : Lines) {
    const TLine line = SplitLine(text);
    TCellKey key;
    if (!CellKey(line.Key, &key)) continue;  // FITTOCELL and anything unknown
    if (key == TCellKey::EndCell) break;
    // A key without '=' keeps -1 in both numbers, which makes a bare flag key such as WORDWRAP
    // read as on.
    int32_t number = -1, second = -1;
    if (line.HasEquals) {
      size_t stop = 0;
      number = ReadNumber(line.Value, &stop);
      // Skips exactly one separator character. For "2,255" stop is 1, so the second number is read
      // from "255".
      if (stop < line.Value.size()) second = ReadNumber(line.Value.substr(stop + 1), nullptr);
    }
    // Only the low byte counts: 1 and -1 are on, while 0 and 256 are off.
    const bool flag = (number & 0xFF) != 0;
    switch (key) {
      case TCellKey::Shared:
        SetOption(arcoShared, true);
        break;
      case TCellKey::IsRTF:
        SetOption(arcoIsRTF, true);
        break;
      case TCellKey::FontName:
        fontName_ = line.Value;
        break;
      case TCellKey::FontSize:
        fontSize_ = number;
        break;
      case TCellKey::FontColor:
        fontColor_ = number;
        break;
      case TCellKey::TextAngle:
        textAngle_ = number;
        break;
      case TCellKey::Color:
        color_ = number;
        break;
      case TCellKey::Width:
        width_ = number;
        break;
      case TCellKey::Bold:
      case TCellKey::Italic:
      case TCellKey::Underline:
      case TCellKey::StrikeOut:
        fontStyle_ |= StyleOf(line.Key);
        break;
      case TCellKey::FrameColor:
        // Colours all four sides, but only until a side line has come, since that line carries its
        // own colour.
        if (!sideCame) frameColors_.fill(number);
        break;
      case TCellKey::FrameWidth:
        if (!sideCame)
          for (int32_t& w : frameWidths_)
            if (w > 0) w = number;
        break;
      case TCellKey::FrameLeft:
      case TCellKey::FrameRight:
      case TCellKey::FrameTop:
      case TCellKey::FrameBottom: {
        const int side = static_cast<int>(key) - static_cast<int>(TCellKey::FrameLeft);
        // A side key without a number means a frame one unit wide; an explicit -1 reads the same
        // way.
        frameWidths_[side] = number == -1 ? 1 : number;
        frameColors_[side] = second;
        sideCame = true;
        break;
      }
      case TCellKey::Value:
        value_ = line.Value;
        break;
      case TCellKey::CommaValue:
        value_ = CommaTextToValue(line.Value);
        break;
      case TCellKey::HAlign:
        hAlign_ = static_cast<THAlign>(number & 0xFF);
        break;
      case TCellKey::VAlign:
        vAlign_ = static_cast<TVAlign>(number & 0xFF);
        break;
      case TCellKey::WordWrap:
        SetOption(arcoWordWrap, flag);
        break;
      case TCellKey::AutoSize:
        SetOption(arcoAutoSize, flag);
        break;
      case TCellKey::AutoStretch:
        SetOption(arcoAutoStretch, flag);
        break;
      case TCellKey::Tile:
        SetOption(arcoTile, flag);
        break;
      case TCellKey::LinkPictureToFile:
        linkPictureToFile_ = flag;
        break;
      case TCellKey::ObjectType:
        userVar_ = line.Value;
        break;
      case TCellKey::PictureFileName:
        SetPictureFileName(std::string(line.Value));
        break;
      case TCellKey::PictureType:
        // An unknown type leaves no picture pending, so the PICTURE line after it is ignored
        // instead of being decoded as the previous type.
        pending.reset();
        if (line.Value == "BITMAP") pending = MakeOwned<TARPicture>(TARGraphicKind::Bitmap);
        if (line.Value == "ICON") pending = MakeOwned<TARPicture>(TARGraphicKind::Icon);
        if (line.Value == "METAFILE") pending = MakeOwned<TARPicture>(TARGraphicKind::Metafile);
        break;
      case TCellKey::Picture:
        if (pending) {
          StringToGraphic(std::string(line.Value), *pending);
          // Passes a plain pointer without giving up ownership: pending still frees its picture at
          // the next PICTURETYPE or when reading ends.
          SetPicture(pending.get());
        }
        break;
      case TCellKey::EndCell:
        break;
    }
  }
  // Comes after the last line but before the guard ends the update. A picture that raises skips
  // it, while fields read up to then keep their new values.
  MarkChanged();
}

// ---- TARBand -----------------------------------------------------------------

template <typename Fn>
TARTemplate* TARBandList::RebuildTemplate(const char* Label, Fn&& Write) {
  // Shared by bands and reports. As in TARCell::GetARTemplate, the handler is off while the list
  // is cleared and written, then bound again.
  TARTemplate* lines = Template(Label);
  lines->OnChange = TNotifyEvent();
  lines->Clear();
  Write(*lines);
  lines->OnChange = TNotifyEvent::Bind<&TARBandList::ARTemplateChange>(this);
  return lines;
}

// The block markers are added without indentation; the band's own keys and the cell blocks between
// them are indented by the writers.
void TARBand::WriteARTemplate(TStrings& Out) const {
  Out.Add(kBand);
  TLineWriter w{Out, kBandIndent, {}};
  w.Text("NAME", Name());
  w.Number("HEIGHT", Height());
  for (int32_t i = 0; i < CellCount(); ++i) GetCell(i)->WriteARTemplate(Out);
  Out.Add(kEndBand);
}

TARTemplate* TARBand::GetARTemplate() {
  return RebuildTemplate("TARBand.FARTemplate",
                         [&](TARTemplate& lines) { WriteARTemplate(lines); });
}

void TARBand::ARTemplateChange(TObject* Sender) {
  auto* source = As<TStrings>(Sender);
  // The exact marker is required on the first line, so text of another kind cannot wipe the band's
  // cells.
  if (source == nullptr || source->Count() == 0 || TrimLeft(source->Get(0)) != kBand) return;
  const std::vector<std::string> lines = Copy(*source);
  ReadARTemplate(TLines(lines).subspan(1));
}

void TARBand::ReadARTemplate(std::span<const std::string> Lines) {
  TUpdateGuard<TARBand> update(this);
  // The old cells go first, so the band ends up with just the cells the text describes. Name and
  // height stay as they are if their lines are missing.
  DeleteCells();
  for (size_t i = 0; i < Lines.size(); ++i) {
    const TLine line = SplitLine(Lines[i]);
    if (SameKey(line.Key, kEndBand)) break;
    if (SameKey(line.Key, "NAME")) {
      SetName(std::string(line.Value));
    } else if (SameKey(line.Key, "HEIGHT")) {
      SetHeight(line.HasEquals ? ReadNumber(line.Value, nullptr) : 0);
    } else if (SameKey(line.Key, kCell)) {
      const size_t end = BlockEnd(Lines, i + 1, kEndCell);
      // A block without its ENDCELL makes no cell.
      if (end < Lines.size()) NewCell()->ReadARTemplate(Lines.subspan(i + 1, end - i - 1));
      // Lands on ENDCELL, and the loop's increment steps past it. With no ENDCELL this is the end
      // of the span, so the remaining lines are dropped and not searched again for each further
      // cell.
      i = end;
    }
  }
}

// ---- TARRep ------------------------------------------------------------------

TARTemplate* TARRep::GetARTemplate() {
  return RebuildTemplate("TARRep.FARTemplate", [&](TARTemplate& lines) {
    TLineWriter w{lines, "", {}};
    w.Text("ORIENTATION", Orientation == 1 ? "LANDSCAPE" : "PORTRAIT");
    // Margins are stored as whole numbers, rounded half to even in the default rounding mode: 12.5
    // is written as 12.
    w.Number("LEFTMARGIN", std::llrint(LeftMargin));
    w.Number("TOPMARGIN", std::llrint(TopMargin));
    w.Number("RIGHTMARGIN", std::llrint(RightMargin));
    w.Number("BOTTOMMARGIN", std::llrint(BottomMargin));
    w.Text("FONTNAME", font_.Name);
    w.Number("FONTSIZE", font_.Size);
    w.Number("FONTCOLOR", font_.Color);
    w.Number("FONTCHARSET", font_.Charset);
    WriteStyle(w, font_.Style);
    if (userVarList_.Count() > 0) {
      w.Line(kObjectList);
      TLineWriter entry{lines, kBandIndent, {}};
      for (int32_t i = 0; i < userVarList_.Count(); ++i)
        entry.Number(userVarList_.Get(i), UserVarNumber(i));
      w.Line(kEndObjectList);
    }
    // Items that are not a TARBand are left out of the text.
    for (int32_t i = 0; i < BandCount(); ++i)
      if (auto* band = As<TARBand>(GetItems(i))) band->WriteARTemplate(lines);
  });
}

// Unlike the cell and band handlers, this one checks no opening marker: an empty list is read too
// and leaves the report without bands.
void TARRep::ARTemplateChange(TObject* Sender) {
  auto* source = As<TStrings>(Sender);
  if (source == nullptr) return;
  TUpdateGuard<TARRep> update(this);
  // Taken before anything is deleted, so parsing does not depend on the source list from here on.
  const std::vector<std::string> work = Copy(*source);
  const TLines lines(work);
  DeleteAll();
  font_.Style = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TLine line = SplitLine(lines[i]);
    const std::string key = Upper(std::string(line.Key));
    // Values are upper-cased as well as keys, so "landscape" is accepted and a font name is stored
    // in capitals. Numbers do not suffer, since ReadNumber takes hex digits and prefixes in either
    // case.
    const std::string value = Upper(std::string(line.Value));
    // A key without '=' counts as 0 here, not as -1 as in a cell.
    const int32_t number = line.HasEquals ? ReadNumber(value, nullptr) : 0;
    if (key == "ORIENTATION") {
      Orientation = value == "LANDSCAPE" ? 1 : 0;
    } else if (key == "LEFTMARGIN") {
      LeftMargin = number;
    } else if (key == "TOPMARGIN") {
      TopMargin = number;
    } else if (key == "RIGHTMARGIN") {
      RightMargin = number;
    } else if (key == "BOTTOMMARGIN") {
      BottomMargin = number;
    } else if (key == "FONTNAME") {
      font_.Name = value;
    } else if (key == "FONTSIZE") {
      font_.Size = number;
    } else if (key == "FONTCOLOR") {
      font_.Color = number;
    } else if (key == "FONTCHARSET") {
      font_.Charset = number;
    } else if (TARFontStyles style = StyleOf(key)) {
      font_.Style |= style;
    } else if (key == kObjectList) {
      userVarList_.Clear();
      // Advances the outer index, so that parsing of the report resumes after the list. If the end
      // marker is missing, the rest of the text is taken as entries.
      for (++i; i < lines.size(); ++i) {
        const TLine item = SplitLine(lines[i]);
        if (item.HasEquals) {
          // An entry NAME=5 adds NAME with the number 5; a line without '=' adds its name with 0.
          // Names are stored in capitals.
          AddUserVar(Upper(std::string(item.Key)), ReadNumber(item.Value, nullptr));
          continue;
        }
        if (item.Key == kEndObjectList) break;
        AddUserVar(Upper(std::string(item.Key)), 0);
      }
    } else if (key == kBand) {
      // The band receives only the lines before its ENDBAND, so a cell left open in it cannot
      // swallow cells of the next band.
      const size_t end = BlockEnd(lines, i + 1, kEndBand);
      // A block without its ENDBAND makes no band. The band is named as
      // NewBand names it, and its block then gives its name, height and
      // cells (so NewBand's default cells are not made at all).
      if (end < lines.size()) {
        auto band = MakeOwned<TARBand>(0);
        // The number is the band count before the addition, so the first band gets 0. A NAME line
        // in the block replaces this name.
        band->SetName(Format("%s %d", band->Name().c_str(), BandCount()));
        // Ownership leaves the smart pointer before Add, and the plain pointer serves to fill the
        // band afterwards. If its block raises, the band has already been added.
        TARBand* added = band.release();
        Add(added);
        added->ReadARTemplate(lines.subspan(i + 1, end - i - 1));
      }
      i = end;
    }
    // PAPERSIZE and any other key: no effect.
  }
}
