/*
 * Print walks the text and sends line ends to Cr and Lf, "#" commands to Command and plain runs to
 * WriteString; a false from one of them ends the page. Print then puts the head back to the top
 * left and leaves the unprinted rest in the caller's string. Commands mostly change the shared
 * font, margins, scale and head position, which WriteString reads for the text that follows, so
 * their order in the text matters. PrintPages repeats Print over several pages and remembers a
 * page end between calls. Resolution, page size and scale are read in SetRender, which must
 * therefore run again after a change of renderer or orientation.
 */
#include "lib/markup/print_parser.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "lib/checksum/base64.h"
#include "lib/components/list.h"
#include "lib/images/dots.h"
#include "lib/images/img_utils.h"
#include "lib/markup/color_names.h"
#include "lib/rtf/rtf_render.h"
#include "lib/streams/file_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"

namespace {

// Three letters per command, at positions 0, 3, 6, ...: the position over
// three is the command's number.
constexpr char kCommands[] =
    "FFDPICELTCNDCCNDBLCDBDHGCDHDWDCDWUDLCUDSBSSPSCSSITLCITEMPCEMD06D08D72D21LFTRHTALIFMTRST"
    "ROMSNSDRFNLQCLBNOSCFFLFFFNTSWPIMGCNTBINENDSCPRCPZCPINTTOPLNDCLRSCLORNVBRSPC";

// Whether a command reads a parameter after its code ("#LND#1#"); the others
// end at the "#" after the code ("#DWD#").
bool TakesParameter(TPrintCommand c) {
  switch (c) {
    case pcD21:
    case pcLFT:
    case pcRHT:
    case pcALI:
    case pcFMT:
    // Commands that do nothing in Command, such as this one, must still be listed here, or their
    // parameter would be printed as text.
    case pcRST:
    case pcROM:
    case pcSNS:
    case pcDRF:
    case pcNLQ:
    case pcCLB:
    case pcNOS:
    case pcCFF:
    case pcLFF:
    case pcFNT:
    case pcSWP:
    case pcIMG:
    case pcCNT:
    case pcBIN:
    case pcINT:
    case pcTOP:
    case pcLND:
    case pcCLR:
    case pcSCL:
    case pcORN:
      return true;
    default:
      return false;
  }
}

// Marks a picture name as the id of an embedded file. PictureFile compares it letter for letter,
// while the id after it matches in any case.
constexpr char kEmbedded[] = "%EMBEDED%\\";

// The bytes 0xB0 to 0xDF are the shades, box lines and blocks of code page 866. The cast is needed
// because a signed char would make them negative.
bool IsGraph(char c) {
  auto b = static_cast<unsigned char>(c);
  return b >= 0xB0 && b <= 0xDF;
}

// Every "#VBR#" of Text removed, in any letter case.
std::string WithoutVbr(const std::string& Text) {
  std::string out;
  for (size_t i = 0; i < Text.size();) {
    if (Text.size() - i >= 5 && os::UpperCase866(Text.substr(i, 5)) == "#VBR#") {
      i += 5;
    } else {
      out += Text[i++];
    }
  }
  return out;
}

// Gives at least one element: an empty string yields one empty part, so the first part may be read
// without a check.
std::vector<std::string> SplitCommas(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t comma; (comma = s.find(',', start)) != std::string::npos; start = comma + 1)
    out.push_back(TrimmedText(s.substr(start, comma - start)));
  out.push_back(TrimmedText(s.substr(start)));
  return out;
}

// A parameter as text for a message (reports are 866, messages 1251).
std::string Shown(const std::string& Oem) { return os::OemToAnsi(Oem); }

}  // namespace

// Held text comes back as an empty string, which WriteString accepts and prints nothing for.
std::string TVeritcalBreakFilter::Filter(const std::string& Text) {
  if (Active) {
    Buffer += WithoutVbr(Text);
    return std::string();
  }
  return WithoutVbr(Text);
}

// An embedded file: a temporary file filled by "#BIN#" and closed by
// "#END#", deleted with the parser.
struct TPrintParser::tMimeContent {
  // Set before the stream is opened, so that the destructor deletes the file even when opening it
  // fails.
  std::string fileName;
  Owned<tFileStream> stream;
  bool closed = false;
  ~tMimeContent() {
    // The stream goes first, because Windows does not delete a file that is still held open
    // exclusively.
    stream.reset();
    if (!fileName.empty()) SDeleteFile(fileName);
  }
};

// The font must exist before SetRender, which stores the resolution in it. The first baseline is
// put one line below the top edge, and the head is set again at the end because SetRender placed
// it before these margins were known.
TPrintParser::TPrintParser(tARender* Render) : font_(MakeOwned<tFontInfo>()) {
  font_->Color = clWindowText;
  SetRender(Render);
  render_->SetInterLine(unInch, 1.0 / 6);
  render_->Field().Top = render_->GetInterLine(unPoint);
  render_->Paragraph().Left = 0;
  render_->Paragraph().Right = PageWidth;
  Align = 1;
  X = Left();
  Y = Top();
}

TPrintParser::~TPrintParser() {
  contents_.clear();
  FreeObject(render_);
}

// Also called with the renderer already in use, to read its size again after a change of
// orientation; then nothing is copied or freed.
void TPrintParser::SetRender(tARender* Render) {
  bool wholeWidth = false;
  if (Render != render_) {
    // A preview draws every page on a renderer of its own: the line
    // spacing, top margin and text column the markup set go on there (a
    // text column as wide as the old page takes the new page's width).
    if (render_ != nullptr) {
      Render->SetInterLine(unInch, render_->GetInterLine(unInch));
      Render->Field() = render_->Field();
      Render->Paragraph() = render_->Paragraph();
      // Compared while PageWidth still holds the old page's width; GetPixSize below overwrites it.
      wholeWidth = render_->Paragraph().Right == PageWidth;
    }
    FreeObject(render_);
    render_ = Render;
  }
  bool rtf = dynamic_cast<tRTFRender*>(render_) != nullptr;
  font_->ScaleSubSuper = !rtf;
  render_->GetResolution(font_->ResX, font_->ResY);
  render_->GetPixSize(PageWidth, PageHeight);
  if (wholeWidth) render_->Paragraph().Right = PageWidth;
  int32_t wMm, hMm;
  render_->GetSize(wMm, hMm);
  // Narrows the text for paper whose upright width is a little under 203.2 mm (8 inches): 190 mm
  // gives about 0.935. A result above 1 or below 0.85 is dropped, so 210 mm and 150 mm both print
  // at 1.0. Landscape takes the height, which is the upright width of the same sheet.
  HScale = (render_->GetOrientation() == poLandscape ? hMm : wMm) / 203.2;
  if (HScale > 1 || HScale < 0.85) HScale = 1.0;
  X = Left();
  Y = Top();
  pageStart_ = true;
}

// Resolution is in dots per inch, so 25.4 mm at 600 dpi is 600 dots.
double TPrintParser::MmX(double mm) const { return mm * font_->ResX / 25.4; }
double TPrintParser::MmY(double mm) const { return mm * font_->ResY / 25.4; }

// The filter gets the line end too, so that text held back by "#VBR#" keeps its line structure in
// Buffer.
bool TPrintParser::Cr() {
  X = Left();
  vbreak_.Filter("\r");
  return true;
}

// The line feed is stored before Active is cleared, so held text ends with its own line end. Y
// moves on even for a held line, and a head exactly at PageHeight is still on the page.
bool TPrintParser::Lf() {
  Y += render_->GetInterLine(unPoint);
  vbreak_.Filter("\n");
  vbreak_.Active = false;
  return Y <= PageHeight;
}

bool TPrintParser::NewLine() { return Cr() && Lf(); }

bool TPrintParser::Print(std::string& Text) {
  if (pageStart_) {
    pageStart_ = false;
    // A double-height first line needs room above its baseline, so Y is at least a quarter inch:
    // 150 dots at 600 dpi. Without a line feed find gives npos, the largest value, and the command
    // still counts as being on the first line.
    size_t dhg = Text.find("#DHG#");
    if (dhg != std::string::npos && dhg < Text.find('\n')) Y = std::max(Y, font_->ResY / 4.0);
  }
  bool result = true;
  while (!Text.empty() && result) {
    char c = Text[0];
    if (c == '\n') {
      // Taken off before Lf, so a page that ends here does not repeat the line feed on the next
      // one.
      Text.erase(0, 1);
      // The lines that carry "#CNT#", "#BIN#" and "#END#" take no space on the page: their
      // commands set the flag, and the next line feed uses it up.
      if (!noLineFeed_) result = Lf();
      noLineFeed_ = false;
    } else if (c == '\f') {
      Text.erase(0, 1);
      result = false;
    } else if (c == '\r') {
      Text.erase(0, 1);
      result = Cr();
    } else if (c == '#') {
      result = Command(Text, noLineFeed_);
    } else {
      size_t end = std::min(Text.find_first_of("\n\f\r#"), Text.size());
      std::string piece = vbreak_.Filter(Text.substr(0, end));
      Text.erase(0, end);
      result = WriteString(piece);
      // WriteString leaves what it could not print in piece; it goes back in front for the next
      // page.
      if (!result) Text.insert(0, piece);
    }
  }
  if (!result) {
    X = Left();
    Y = Top();
    pageStart_ = true;
    // Held text becomes the next page: Buffer, then a form feed, then the rest. Buffer has lost
    // its "#VBR#", so it is not held a second time. If Text runs out before a page end, the held
    // text waits in Buffer for a later call.
    if (!vbreak_.Buffer.empty()) {
      Text = vbreak_.Buffer + "#FFD#" + Text;
      vbreak_.Reset();
    }
  }
  return result;
}

// With "A\f" the page ends after A and only an empty rest remains, so no page is started. If the
// next piece is "\r\nB", NewPage is called first and the kept line ends are printed in front of B.
bool TPrintParser::PrintPages(const std::string& Text, const std::function<bool()>& NewPage) {
  std::string rest = dueText_ + Text;
  dueText_.clear();
  for (;;) {
    if (pageDue_) {
      if (OnlyLineEnds(rest)) {
        dueText_ = std::move(rest);
        return true;
      }
      if (!NewPage()) return false;
      pageDue_ = false;
    }
    if (Print(rest)) return true;
    // Print gave up at a page end; the next turn decides whether the rest is worth a new page.
    pageDue_ = true;
  }
}

// Text must not be empty. Takes the longest leading run of one group, because each group is
// selected as a font of its own: bytes 'A', 'B', 0xC4 give "AB" as chLetter, then 0xC4 as chGraph.
std::string TPrintParser::SeparateGroup(std::string& Text, TCharGroup& Group) {
  Group = IsGraph(Text[0]) ? chGraph : chLetter;
  size_t n = 1;
  while (n < Text.size() && IsGraph(Text[n]) == (Group == chGraph)) ++n;
  std::string run = Text.substr(0, n);
  Text.erase(0, n);
  return run;
}

// The font must already be selected, since TextWidth measures with it. At fixed pitch, 100 dots of
// room and a step of 12 give 8 characters (96 dots); a ninth would need 108. A head past the
// margin gives 0.
size_t TPrintParser::FittingChars(const std::string& Run) {
  double room = render_->Paragraph().Right - X;
  size_t n = 0;
  if (font_->Has(styScalable)) {
    while (n < Run.size() && render_->TextWidth(Run.substr(0, n + 1)) <= room) ++n;
  } else {
    double step = font_->GetCharSizeX();
    while (n < Run.size() && step * static_cast<double>(n + 1) <= room) ++n;
  }
  return n;
}

// Consumes Text as it prints. On false, Text holds what is still to be printed, which Print hands
// on to the next page.
bool TPrintParser::WriteString(std::string& Text) {
  while (!Text.empty()) {
    TCharGroup group;
    std::string run = SeparateGroup(Text, group);
    while (!run.empty()) {
      render_->SelectFont(font_.get(), group);
      std::string part = run;
      // Wrapping is left out on devices below 100 dots per inch.
      if (WrapLines && font_->ResX > 99) {
        size_t fit = FittingChars(run);
        if (fit == 0) {
          // The run was already cut from Text, so it is put back before leaving, and the font is
          // deselected as on the normal path.
          if (!NewLine()) {
            render_->DeselectFont();
            Text.insert(0, run);
            return false;
          }
          // A margin narrower than one character still takes one a line.
          fit = std::max<size_t>(1, FittingChars(run));
        }
        part = run.substr(0, fit);
      }
      double x = X;
      // Shifts by half the unused device width, plus a tenth of an inch when the page is narrower:
      // a 4000-dot page on a 4960-dot device at 600 dpi moves 480 + 60 = 540 dots. Only the
      // drawing position moves; the head X stays as it was.
      if (Align == 2) {
        int32_t devW, devH;
        render_->GetPixSize(devW, devH);
        x = X + (devW - PageWidth) / 2;
        if (devW != PageWidth) x += font_->ResX * 0.1;
      }
      // X is kept unscaled and HScale is applied only here, so margins and text widths can be
      // compared with X directly.
      render_->TextOut(TruncDots(x * HScale), TruncDots(Y), part, HScale);
      if (font_->Has(styScalable))
        X += render_->TextWidth(part);
      else
        X += font_->GetCharSizeX() * static_cast<double>(part.size());
      render_->DeselectFont();
      render_->Refresh();
      run.erase(0, part.size());
    }
  }
  return true;
}

// Text must start with its "#". The "#" after the code may be missing, but a command with a
// parameter takes everything up to the next "#", even across lines. An empty parameter therefore
// needs its own closing sign, as in "#CLR##"; otherwise the text before the next command is
// swallowed.
TPrintCommand TakePrintCommand(std::string& Text, std::string& Param) {
  std::string code = os::UpperCase866(Text.substr(1, 3));
  Text.erase(0, std::min<size_t>(4, Text.size()));
  const std::string commands = kCommands;
  // A hit counts only at a multiple of three: "FDP" is found at position 1, across "FFD" and
  // "PIC", and is passed over.
  size_t at = code.size() == 3 ? commands.find(code) : std::string::npos;
  while (at != std::string::npos && at % 3 != 0) at = commands.find(code, at + 1);
  if (at == std::string::npos)
    throw EPrintParserException(
        Format("Неизвестная команда форматирования - %s.\r\nОбратитесь к администратору",
               Shown(code).c_str()));
  // Position 3, "PIC", gives 1, which is pcPIC. The code string and the enum must therefore be
  // extended in the same order.
  auto cmd = static_cast<TPrintCommand>(at / 3);
  if (!Text.empty() && Text[0] == '#') Text.erase(0, 1);
  Param.clear();
  size_t close = TakesParameter(cmd) ? Text.find('#') : std::string::npos;
  if (close != std::string::npos) {
    Param = TrimmedText(Text.substr(0, close));
    Text.erase(0, close + 1);
  }
  return cmd;
}

// False ends the page, and Print does the rest. NoLineFeed is Print's own flag, set here and used
// up at the next line feed.
bool TPrintParser::Command(std::string& Text, bool& NoLineFeed) {
  std::string param;
  const TPrintCommand cmd = TakePrintCommand(Text, param);
  tFontInfo& f = *font_;
  switch (cmd) {
    case pcFFD:
      return false;
    case pcPIC:
      f.Exclude(styElite);
      break;
    case pcELT:
      f.Include(styElite);
      break;
    case pcCND:
      f.Include(styCondensed);
      break;
    case pcCCN:
      f.Exclude(styCondensed);
      break;
    case pcDBL:
      f.Include(styBold);
      break;
    case pcCDB:
      f.Exclude(styBold);
      break;
    case pcDHG:
      f.Include(styDblHeight);
      break;
    case pcCDH:
      f.Exclude(styDblHeight);
      break;
    case pcDWD:
      f.Include(styDblWidth);
      break;
    case pcCDW:
      f.Exclude(styDblWidth);
      break;
    case pcUDL:
      f.Include(styUnderLine);
      break;
    case pcCUD:
      f.Exclude(styUnderLine);
      break;
    // Subscript and superscript exclude each other, so each one switches the other off.
    case pcSBS:
      f.Include(styDnLine);
      f.Exclude(styUpLine);
      break;
    case pcSPS:
      f.Include(styUpLine);
      f.Exclude(styDnLine);
      break;
    case pcCSS:
      f.Exclude(styDnLine);
      f.Exclude(styUpLine);
      break;
    case pcITL:
      f.Include(styItalic);
      break;
    case pcCIT:
      f.Exclude(styItalic);
      break;
    case pcEMP:
      f.Include(styEmph);
      break;
    case pcCEM:
      f.Exclude(styEmph);
      break;
    case pcD06:
      render_->SetInterLine(unInch, 1.0 / 6);
      break;
    case pcD08:
      render_->SetInterLine(unInch, 1.0 / 8);
      break;
    case pcD72:
      render_->SetInterLine(unInch, 7.0 / 72);
      break;
    // The unit is 1/216 inch: 36 gives the same spacing as "#D06#". Text that is no number counts
    // as 0, after which line feeds no longer move the head.
    case pcD21: {
      int64_t n = 0;
      if (!TryStrToInt64(param, n)) n = 0;
      render_->SetInterLine(unInch, n / 216.0);
      break;
    }
    // Margins are counted in characters of the font current at this moment; a later font change
    // does not move them. The head returns to the left margin.
    case pcLFT:
      render_->Paragraph().Left = StrToFloat(param) * f.GetFontSizeX();
      X = Left();
      break;
    case pcRHT:
      render_->Paragraph().Right = StrToFloat(param) * f.GetFontSizeX();
      X = Left();
      break;
    case pcALI:
      Align = TruncDots(StrToFloat(param));
      break;
    // The size is in millimetres and is cut down to the device: "210,297" at 600 dpi asks for
    // about 4960 by 7015 dots. The right margin can only shrink here.
    case pcFMT: {
      std::vector<std::string> wh = SplitCommas(param);
      if (wh.size() < 2) RaiseBadNumberText(param, "размером страницы");
      PageWidth = TruncDots(MmX(StrToFloat(wh[0])));
      PageHeight = TruncDots(MmY(StrToFloat(wh[1])));
      int32_t devW, devH;
      render_->GetPixSize(devW, devH);
      if (devW < PageWidth) {
        PageWidth = devW;
        HScale = 1.0;
      }
      render_->Paragraph().Right = std::min<double>(render_->Paragraph().Right, PageWidth);
      if (devH < PageHeight) PageHeight = devH;
      // The new page may end above the head, in which case it is over at once.
      return Y <= PageHeight;
    }
    case pcRST:
    case pcROM:
    case pcSNS:
    case pcDRF:
    case pcNLQ:
    case pcCLB:
    case pcNOS:
    case pcSWP:
      break;
    case pcCFF:
      X += MmX(StrToFloat(param));
      break;
    // Moves the head without testing for the page end; that happens at the next line feed. A
    // negative value moves it up.
    case pcLFF:
      Y += MmY(StrToFloat(param));
      break;
    // "Name,10" selects a scalable font of that size, whose text is measured by the renderer. A
    // name alone means fixed pitch, with the step taken from GetCharSizeX.
    case pcFNT: {
      std::vector<std::string> parts = SplitCommas(param);
      f.FontName = Shown(parts[0]);
      if (parts.size() > 1) {
        f.Include(styScalable);
        f.PointSize = StrToInt(parts[1]);
      } else {
        f.Exclude(styScalable);
        f.PointSize = 0;
      }
      break;
    }
    case pcIMG:
      return Picture(param);
    case pcCNT: {
      // Stored in upper case because GetFileNameByID looks the id up that way.
      std::string key = os::UpperCase866(param);
      if (contents_.count(key) != 0) throw EListError(_SDuplicateString);
      auto content = std::make_unique<tMimeContent>();
      content->fileName = GetTempFileName(std::string(), std::string());
      if (content->fileName.empty())
        throw EPrintParserException("Не удалось создать временный файл для ресурса отчёта.");
      content->stream =
          MakeOwned<tFileStream>(content->fileName, kStreamReadWrite | kStreamShareExclusive);
      // Does not own the entry; it stays valid after the move below, since the map holds the same
      // object. A second "#CNT#" before "#END#" redirects the data, and the first entry then
      // remains unclosed and cannot be used.
      filling_ = content.get();
      contents_[key] = std::move(content);
      NoLineFeed = true;
      break;
    }
    case pcBIN: {
      if (filling_ == nullptr || filling_->closed)
        throw EPrintParserException("Пропущена команда #CNT#.");
      std::string bytes;
      Base64Decode(param, bytes);
      // Always appends, so one file may be spread over many "#BIN#" commands.
      filling_->stream->SetPosition(filling_->stream->GetSize());
      filling_->stream->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
      NoLineFeed = true;
      break;
    }
    case pcEND:
      if (filling_ == nullptr || filling_->closed)
        throw EPrintParserException("Пропущена команда #CNT#.");
      filling_->stream->Close();
      // Releases the exclusive hold on the file, so that "#IMG#" can open it.
      filling_->stream.reset();
      filling_->closed = true;
      NoLineFeed = true;
      break;
    // Positions are restored last in, first out. The stack is not cleared at a page end, so a
    // position saved on one page can be restored on the next.
    case pcSCP:
      positionStack_.emplace_back(X, Y);
      break;
    case pcRCP:
      if (positionStack_.empty()) throw EPrintParserException("Пропущена команда #SCP#.");
      std::tie(X, Y) = positionStack_.back();
      positionStack_.pop_back();
      break;
    case pcZCP:
      Y = Top();
      X = Left();
      break;
    case pcINT:
      f.CharSpacing = MmX(StrToFloat(param));
      break;
    // Takes effect when the head next goes to the top, at a new page or "#ZCP#"; the current line
    // stays where it is.
    case pcTOP:
      render_->Field().Top = MmY(StrToFloat(param));
      break;
    case pcLND: {
      if (param != "0" && param != "1")
        throw EPrintParserException("Неверный параметр команды #LND#");
      TPrinterOrientation o = param == "1" ? poLandscape : poPortrait;
      if (o != render_->GetOrientation()) {
        try {
          render_->SetOrientation(o);
        } catch (...) {
          // Page size and scale are read again even after a failure, so that they match whatever
          // state the renderer is in.
          SetRender(render_);
          throw;
        }
        SetRender(render_);
      }
      break;
    }
    case pcCLR: {
      TColor color;
      int64_t number;
      // Tried in this order: empty for the default, a name without its "cl", then a number. "Red"
      // and "255" give the same colour. The range admits a value with the high bit set in signed
      // or unsigned form.
      if (param.empty())
        f.Color = clWindowText;
      else if (ColorFromName("cl" + param, color))
        f.Color = color;
      else if (TryStrToInt64(param, number) && number >= INT32_MIN && number <= UINT32_MAX)
        f.Color = static_cast<TColor>(number);
      else
        throw EPrintParserException(
            Format("Ошибка в параметрах команды #CLR#. Некорректный цвет шрифта: \"%s\".",
                   Shown(param).c_str()));
      break;
    }
    // The resolution is read after Scale is set, because the line height and every later
    // conversion from millimetres depend on it.
    case pcSCL:
      HScale = 1.0;
      render_->Scale = StrToFloat(param);
      render_->GetResolution(f.ResX, f.ResY);
      render_->Field().Top = render_->GetInterLine(unPoint);
      Y = Top();
      break;
    case pcORN: {
      int64_t angle = 0;
      if (!param.empty() &&
          (!TryStrToInt64(param, angle) || angle < INT32_MIN || angle > INT32_MAX))
        throw EPrintParserException(
            Format("Ошибка в параметрах команды #ORN#. Некорректный угол поворота: \"%s\".",
                   Shown(param).c_str()));
      f.Orientation = static_cast<int32_t>(angle);
      break;
    }
    case pcVBR:
      vbreak_.Active = true;
      break;
    case pcSPC: {
      // Printed directly, because a "#" put back into Text would start a command.
      std::string hash = vbreak_.Filter("#");
      return WriteString(hash);
    }
  }
  return true;
}

// An unclosed entry is refused, as its data may be incomplete and its stream still holds the file.
std::string TPrintParser::GetFileNameByID(const std::string& Id) {
  auto it = contents_.find(os::UpperCase866(Id));
  if (it == contents_.end())
    throw EPrintParserException(
        Format("Ресурс с идентификатором \"%s\" не найден.", Shown(Id).c_str()));
  if (!it->second->closed)
    throw EPrintParserException(
        Format("Для ресурса \"%s\" пропущена команда #END#.", Shown(Id).c_str()));
  return it->second->fileName;
}

std::string TPrintParser::PictureFile(const std::string& Name) {
  if (Name.compare(0, sizeof kEmbedded - 1, kEmbedded) == 0)
    return GetFileNameByID(Name.substr(sizeof kEmbedded - 1));
  // Report data must not reach files outside the report's own folder.
  std::string relative = Shown(Name);
  // Leaves one kind of separator, so the check below sees every part of the path.
  std::replace(relative.begin(), relative.end(), '\\', '/');
  bool inside = !ReportFolder.empty() && !relative.empty() && relative[0] != '/';
  // Refuses empty, "." and ".." parts: "img/a.png" passes, "img/../a.png" does not. The <= lets a
  // trailing "/" yield an empty last part, which is refused as well.
  for (size_t start = 0; inside && start <= relative.size();) {
    size_t end = std::min(relative.find('/', start), relative.size());
    std::string part = relative.substr(start, end - start);
    inside = !part.empty() && part != "." && part != "..";
    start = end + 1;
  }
  if (!inside)
    throw EPrintParserException(
        Format("Некорректная команда #IMG#: файл \"%s\" должен находиться в папке отчёта.",
               relative.c_str()));
  return AddBackSlash(ReportFolder) + relative;
}

bool TPrintParser::Picture(const std::string& Param) {
  std::vector<std::string> words = SplitCommas(Param);
  if (words.size() < 3) RaiseBadNumberText(Param, "описанием изображения");
  int32_t angle = 0;
  std::string file = words[2];
  // Three values are width, height and file; with four the angle stands before the file. A file
  // name therefore cannot contain a comma.
  if (words.size() >= 4) {
    angle = StrToInt(words[2]);
    if (angle != 0 && angle != 180)
      throw EError(
          Format("Некорректная команда #IMG#, некорректно задан угол вращения (%d): "
                 "поддерживается только 180 градусов. Обратитесь к разработчику.",
                 angle));
    file = words[3];
  }
  Owned<TGraphic> graphic = OpenGraphic(PictureFile(file));
  double w = MmX(StrToFloat(words[0]));
  double h = MmY(StrToFloat(words[1]));
  // Corrects for dots that are not square: at 300 by 600 dpi a picture 100 pixels high counts as
  // 200 dots, which keeps its proportions on paper.
  double ratio = font_->ResX > 0 ? static_cast<double>(font_->ResY) / font_->ResX : 1.0;
  int32_t graphicH = RoundDots(graphic->Height() * ratio);
  // A size of 0 takes the picture's own, one pixel per dot across; width and height are replaced
  // independently.
  if (w == 0) w = graphic->Width();
  if (h == 0) h = graphicH;
  // A picture moved up above the page's first line (a negative line feed
  // before it, as report headers write it) starts at the page's top edge
  // instead of being cut there.
  const double top = std::max(Y, 0.0);
  TRect box{TruncDots(X), TruncDots(top), TruncDots(X + w), TruncDots(top + h)};
  TRect fitted = MaxScaleRect(box, graphic->Width(), graphicH, false);
  try {
    render_->StretchDraw(fitted, *graphic, angle);
  } catch (const std::bad_alloc&) {
    throw EPrintParserException("Слишком большой размер изображения. Недостаточно памяти.");
  }
  // The head moves right by the box width, even if the fitted picture is narrower, and Y stays. A
  // picture never ends the page.
  X += w;
  return true;
}
