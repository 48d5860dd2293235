// Writing and reading the AR template of cells, bands and reports (the
// lines are laid out in ar_template_format.h).
//
// Texts come back from stored reports and archives: reading never raises
// for a malformed line (an unknown key is ignored, a bad number is read up
// to its first invalid character), keeps its work linear in the text, and
// only a picture that is no image raises, after every update it opened has
// ended.
#include <cmath>

#include "platform/rtl/format.h"
#include "uiframework/reports/banded/ar_rep.h"
#include "uiframework/reports/banded/ar_template_format.h"

namespace ar_template {

namespace {
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' ' && c != '\0'; }
bool IsBlankOrEnd(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

std::string_view TrimLeft(std::string_view Text) {
  size_t i = 0;
  while (i < Text.size() && static_cast<unsigned char>(Text[i]) <= ' ') ++i;
  return Text.substr(i);
}

TLine SplitLine(std::string_view Line) {
  TLine line;
  const size_t eq = Line.find('=');
  if (eq == std::string_view::npos) {
    line.Key = std::string(TrimLeft(Line));
    return line;
  }
  line.Key = std::string(TrimLeft(Line.substr(0, eq)));
  line.Value = Line.substr(eq + 1);
  line.HasEquals = true;
  return line;
}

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
    if (next > limit) break;
    value = next;
  }
  const bool early = i < Text.size();
  if (Stop != nullptr) *Stop = i;
  if (hex) {
    const auto bits = static_cast<int32_t>(static_cast<uint32_t>(value));
    return negative && !early ? static_cast<int32_t>(0u - static_cast<uint32_t>(bits)) : bits;
  }
  const int64_t signedValue =
      negative && !early ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
  // A minus sign before a value cut early is dropped; 2147483648 then
  // cannot be kept and reads as the largest positive value.
  return static_cast<int32_t>(std::min<int64_t>(signedValue, INT32_MAX));
}

std::string LinesToCommaText(std::string_view Value) {
  TStringList lines;
  lines.SetText(std::string(Value));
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
      if (c == '"') text += '"';
      text += c;
    }
    text += '"';
  }
  return text;
}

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

// Lines of one level go through one small writer.
struct TLineWriter {
  TStrings& lines;
  std::string indent;
  void Line(const std::string& s) { lines.Add(indent + s); }
  void Number(const char* key, int64_t v) { Line(std::string(key) + "=" + std::to_string(v)); }
  void Text(const char* key, const std::string& v) { Line(std::string(key) + "=" + v); }
  void Flag(const char* key, bool on) { Number(key, on ? 1 : 0); }
};

void WriteStyle(TLineWriter& w, TARFontStyles style) {
  if (style & kARBold) w.Line("BOLD");
  if (style & kARItalic) w.Line("ITALIC");
  if (style & kARUnderline) w.Line("UNDERLINE");
  if (style & kARStrikeOut) w.Line("STRIKEOUT");
}

// The style bit of a style key, 0 for another key.
TARFontStyles StyleOf(const std::string& key) {
  if (key == "BOLD") return kARBold;
  if (key == "ITALIC") return kARItalic;
  if (key == "UNDERLINE") return kARUnderline;
  if (key == "STRIKEOUT") return kARStrikeOut;
  return 0;
}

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

bool IsKeyword(std::string_view line, const char* keyword) {
  return CT(std::string(TrimLeft(line)), keyword);
}

constexpr const char* kSideKeys[4] = {"FRAMELEFT", "FRAMERIGHT", "FRAMETOP", "FRAMEBOTTOM"};

// Ends the update of Object whatever leaves the scope.
template <typename T>
struct TUpdateGuard {
  T* object;
  explicit TUpdateGuard(T* o) : object(o) { object->BeginUpdate(); }
  ~TUpdateGuard() { object->EndUpdate(); }
};

// Lines of Source from Begin up to the one that reads End (leading blanks
// removed, any case), behind the line First; false when End never comes.
// Next is the index after the End line, or Source.Count().
bool CollectBlock(const TStrings& Source, int Begin, const char* First, const char* End,
                  TStringList& Block, int* Next) {
  Block.Clear();
  Block.Add(First);
  for (int i = Begin; i < Source.Count(); ++i) {
    const std::string line = Source.Get(i);
    if (IsKeyword(line, End)) {
      *Next = i + 1;
      return true;
    }
    Block.Add(line);
  }
  *Next = Source.Count();
  return false;
}

}  // namespace

// ---- TARCell -----------------------------------------------------------------

TARTemplate* TARCell::GetARTemplate() {
  if (!template_) template_ = MakeOwned<TARTemplate>("TARCell.FARTemplate");
  TARTemplate& lines = *template_;
  lines.OnChange = TNotifyEvent();
  lines.Clear();
  lines.Add(std::string(kBandIndent) + kCell);
  TLineWriter w{lines, kCellIndent};
  if (Shared()) w.Line("SHARED");
  if (IsRTF()) w.Line("ISRTF");
  w.Text("FONTNAME", fontName_);
  w.Number("FONTSIZE", fontSize_);
  w.Number("FONTCOLOR", fontColor_);
  w.Number("TEXTANGLE", textAngle_);
  WriteStyle(w, fontStyle_);
  for (int side = 0; side < 4; ++side)
    if (frameWidths_[side] > 0)
      w.Line(Format("%s=%d,%d", kSideKeys[side], frameWidths_[side], frameColors_[side]));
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
    w.Flag("FITTOCELL", AutoSize());
    w.Flag("AUTOSIZE", AutoSize());
    w.Flag("TILE", Tile());
  }
  if (!linkPictureToFile_ && HasGraphic()) {
    if (const char* type = PictureTypeName(picture_->Kind())) w.Text("PICTURETYPE", type);
    w.Text("PICTURE", GraphicToString(*picture_));
  }
  lines.Add(std::string(kBandIndent) + kEndCell);
  lines.OnChange = TNotifyEvent::Bind<&TARCell::ARTemplateChange>(this);
  return &lines;
}

void TARCell::SetARTemplate(TStrings* Lines) {
  if (!template_) {
    template_ = MakeOwned<TARTemplate>("TARCell.FARTemplate");
    template_->OnChange = TNotifyEvent::Bind<&TARCell::ARTemplateChange>(this);
  }
  TUpdateGuard<TARCell> update(this);
  template_->Assign(Lines);
}

void TARCell::ARTemplateChange(TObject* Sender) {
  auto* lines = As<TStrings>(Sender);
  if (lines == nullptr || lines->Count() == 0 || TrimLeft(lines->Get(0)) != kCell) return;
  TUpdateGuard<TARCell> update(this);
  fontStyle_ = 0;
  frameWidths_.fill(0);
  frameColors_.fill(kARBlack);
  textAngle_ = 0;
  Owned<TARPicture> pending;
  bool sideCame = false;
  for (int i = 1; i < lines->Count(); ++i) {
    const std::string text = lines->Get(i);
    const TLine line = SplitLine(text);
    int32_t number = -1, second = -1;
    if (line.HasEquals) {
      size_t stop = 0;
      number = ReadNumber(line.Value, &stop);
      if (stop < line.Value.size()) second = ReadNumber(line.Value.substr(stop + 1), nullptr);
    }
    const std::string& key = line.Key;
    const std::string value(line.Value);
    if (key == "ENDCELL") break;
    if (key == "SHARED") {
      SetOption(arcoShared, true);
    } else if (key == "ISRTF") {
      SetOption(arcoIsRTF, true);
    } else if (key == "FONTNAME") {
      fontName_ = value;
    } else if (key == "FONTSIZE") {
      fontSize_ = number;
    } else if (key == "FONTCOLOR") {
      fontColor_ = number;
    } else if (key == "TEXTANGLE") {
      textAngle_ = number;
    } else if (key == "COLOR") {
      color_ = number;
    } else if (key == "WIDTH") {
      width_ = number;
    } else if (TARFontStyles style = StyleOf(key)) {
      fontStyle_ |= style;
    } else if (key == "FRAMECOLOR") {
      if (!sideCame) frameColors_.fill(number);
    } else if (key == "FRAMEWIDTH") {
      if (!sideCame)
        for (int32_t& w : frameWidths_)
          if (w > 0) w = number;
    } else if (key == "VALUE") {
      value_ = value;
    } else if (key == "COMMAVALUE") {
      value_ = CommaTextToValue(value);
    } else if (key == "HALIGN") {
      hAlign_ = static_cast<THAlign>(number & 0xFF);
    } else if (key == "VALIGN") {
      vAlign_ = static_cast<TVAlign>(number & 0xFF);
    } else if (key == "WORDWRAP") {
      SetOption(arcoWordWrap, number & 0xFF);
    } else if (key == "AUTOSIZE") {
      SetOption(arcoAutoSize, number & 0xFF);
    } else if (key == "AUTOSTRETCH") {
      SetOption(arcoAutoStretch, number & 0xFF);
    } else if (key == "TILE") {
      SetOption(arcoTile, number & 0xFF);
    } else if (key == "LINKPICTURETOFILE") {
      linkPictureToFile_ = (number & 0xFF) != 0;
    } else if (key == "OBJECTTYPE") {
      userVar_ = value;
    } else if (key == "PICTUREFILENAME") {
      SetPictureFileName(value);
    } else if (key == "PICTURETYPE") {
      pending.reset();
      if (value == "BITMAP") pending = MakeOwned<TARPicture>(TARGraphicKind::Bitmap);
      if (value == "ICON") pending = MakeOwned<TARPicture>(TARGraphicKind::Icon);
      if (value == "METAFILE") pending = MakeOwned<TARPicture>(TARGraphicKind::Metafile);
    } else if (key == "PICTURE") {
      if (pending) {
        StringToGraphic(value, *pending);
        SetPicture(pending.get());
      }
    } else {
      for (int side = 0; side < 4; ++side) {
        if (key != kSideKeys[side]) continue;
        frameWidths_[side] = number == -1 ? 1 : number;
        frameColors_[side] = second;
        sideCame = true;
      }
    }
  }
  MarkChanged();
}

// ---- TARBand -----------------------------------------------------------------

template <typename Fn>
TARTemplate* TARBandList::RebuildTemplate(const char* Label, Fn&& Write) {
  TARTemplate* lines = Template(Label);
  lines->OnChange = TNotifyEvent();
  lines->Clear();
  Write(*lines);
  lines->OnChange = TNotifyEvent::Bind<&TARBandList::ARTemplateChange>(this);
  return lines;
}

TARTemplate* TARBand::GetARTemplate() {
  return RebuildTemplate("TARBand.FARTemplate", [&](TARTemplate& lines) {
    lines.Add(kBand);
    TLineWriter w{lines, kBandIndent};
    w.Text("NAME", Name());
    w.Number("HEIGHT", Height());
    for (int32_t i = 0; i < CellCount(); ++i) lines.AddStrings(*GetCell(i)->GetARTemplate());
    lines.Add(kEndBand);
  });
}

void TARBand::ARTemplateChange(TObject* Sender) {
  auto* lines = As<TStrings>(Sender);
  if (lines == nullptr || lines->Count() == 0 || TrimLeft(lines->Get(0)) != kBand) return;
  TUpdateGuard<TARBand> update(this);
  DeleteCells();
  TStringList block;
  for (int i = 1; i < lines->Count();) {
    const std::string text = lines->Get(i);
    const TLine line = SplitLine(text);
    const std::string key = Upper(line.Key);
    ++i;
    if (key == kEndBand) break;
    if (key == "NAME") {
      SetName(std::string(line.Value));
    } else if (key == "HEIGHT") {
      SetHeight(line.HasEquals ? ReadNumber(line.Value, nullptr) : 0);
    } else if (key == kCell) {
      int next = 0;
      const bool closed = CollectBlock(*lines, i, (std::string(kCellIndent) + kCell).c_str(),
                                       kEndCell, block, &next);
      i = next;
      if (closed) NewCell()->SetARTemplate(&block);
    }
  }
}

// ---- TARRep ------------------------------------------------------------------

TARTemplate* TARRep::GetARTemplate() {
  return RebuildTemplate("TARRep.FARTemplate", [&](TARTemplate& lines) {
    TLineWriter w{lines, ""};
    w.Text("ORIENTATION", Orientation == 1 ? "LANDSCAPE" : "PORTRAIT");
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
      for (int32_t i = 0; i < userVarList_.Count(); ++i)
        w.Line(Format("  %s=%d", userVarList_.Get(i).c_str(), UserVarNumber(i)));
      w.Line(kEndObjectList);
    }
    for (int32_t i = 0; i < BandCount(); ++i)
      if (auto* band = As<TARBand>(GetItems(i))) lines.AddStrings(*band->GetARTemplate());
  });
}

void TARRep::ARTemplateChange(TObject* Sender) {
  auto* source = As<TStrings>(Sender);
  if (source == nullptr) return;
  TUpdateGuard<TARRep> update(this);
  TStringList work;
  work.AddStrings(*source);
  DeleteAll();
  font_.Style = 0;
  TStringList block;
  for (int i = 0; i < work.Count();) {
    const std::string text = work.Get(i);
    const TLine line = SplitLine(text);
    ++i;
    const std::string key = Upper(line.Key);
    const std::string value = Upper(std::string(line.Value));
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
      for (; i < work.Count(); ++i) {
        const std::string entry = work.Get(i);
        const TLine item = SplitLine(entry);
        if (item.HasEquals) {
          AddUserVar(Upper(item.Key), ReadNumber(item.Value, nullptr));
          continue;
        }
        if (item.Key == kEndObjectList) {
          ++i;
          break;
        }
        AddUserVar(Upper(item.Key), 0);
      }
    } else if (key == kBand) {
      int next = 0;
      const bool closed =
          CollectBlock(work, i, (std::string(kBandIndent) + kBand).c_str(), kEndBand, block, &next);
      i = next;
      if (closed) NewBand()->SetARTemplate(&block);
    }
    // PAPERSIZE and any other key: no effect.
  }
}
