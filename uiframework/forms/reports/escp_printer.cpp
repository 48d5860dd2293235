/*
 * Prints marked-up text in two ways: as ESC/P bytes for a printer that takes raw data, or as pages
 * drawn on the printer's canvas. For both, the order is BeginDoc, then Print as often as needed,
 * then EndDoc or Abort. The raw printer collects the converted bytes in job_, and EndDoc writes
 * them to a file or pipes them to the lp program. The page printer hands the text to a parser that
 * draws it and asks for new pages through a callback.
 */
#include "uiframework/forms/reports/escp_printer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/text/strings.h"
#include "lib/markup/print_parser.h"
#include "lib/render/canvas_render.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/codepage.h"
#include "platform/os/process.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "platform/widgets/printers.h"

// The plain form knows no markup: the whole input is filtered at once and emptied to show that it
// was used.
void tAbstractPrinterFilter::Convert(std::string& Input, std::string& Output, bool& Flag) {
  Output += FilterString(Input);
  Input.clear();
  Flag = false;
}

namespace {

constexpr char ESC = '\x1B';

// Takes numbers rather than a string literal because many commands carry a zero byte, which would
// end a literal.
std::string Esc(std::initializer_list<int> bytes) {
  std::string out(1, ESC);
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

// A parameter as a number; beyond any page (or not a number at all) it is
// refused as the parser refuses a bad number.
double Number(const std::string& Param) {
  const double value = StrToFloat(Param);
  if (!std::isfinite(value) || std::fabs(value) > 1e6)
    RaiseBadNumberText(Param, "числом с плавающей точкой");
  return value;
}

// A length in millimetres as a count of Per-inch units, rounded.
long Units(const std::string& Mm, double PerInch) {
  // An inch has 25.4 mm, so 10 mm at 216 units per inch gives 85.04, rounded to 85.
  return std::lround(Number(Mm) / 25.4 * PerInch);
}

uint8_t Clamped(long Value, long Low, long High) {
  // The limits come before the cast: 256 cast straight to a byte would wrap to 0.
  return static_cast<uint8_t>(std::clamp(Value, Low, High));
}

// A paper feed of Count 216ths of an inch, up (Count < 0) or down, in steps
// the printer takes (at most 255 each).
std::string Feed(long Count) {
  std::string out;
  const char command = Count < 0 ? 'j' : 'J';
  // A count of 600 becomes three commands of 255, 255 and 90; zero gives no bytes.
  for (long left = std::labs(Count); left > 0; left -= 255)
    out += Esc({command, static_cast<int>(std::min(left, 255L))});
  return out;
}

// The ESC/P form of one command of the markup (empty: nothing to do).
std::string CommandBytes(TPrintCommand Command, const std::string& Param) {
  switch (Command) {
    case pcFFD:
      return "\f";
    case pcPIC:
      return Esc({'P'});
    case pcELT:
      return Esc({'M'});
    case pcCND:
      // Condensed print is one control byte without ESC, switched on here and off by 0x12 in the
      // next case.
      return "\x0F";
    case pcCCN:
      return "\x12";
    case pcDBL:
      return Esc({'G'});
    case pcCDB:
      return Esc({'H'});
    case pcDHG:
      return Esc({'w', 1});
    case pcCDH:
      return Esc({'w', 0});
    case pcDWD:
      return Esc({'W', 1});
    case pcCDW:
      return Esc({'W', 0});
    case pcUDL:
      return Esc({'-', 1});
    case pcCUD:
      return Esc({'-', 0});
    case pcSBS:
      return Esc({'S', 1});
    case pcSPS:
      return Esc({'S', 0});
    case pcCSS:
      return Esc({'T'});
    case pcITL:
      return Esc({'4'});
    case pcCIT:
      return Esc({'5'});
    case pcEMP:
      return Esc({'E'});
    case pcCEM:
      return Esc({'F'});
    case pcD06:
      return Esc({'2'});
    case pcD08:
      return Esc({'0'});
    case pcD72:
      return Esc({'1'});
    case pcD21: {
      int64_t n = 0;
      // Text that is no number counts as 0 here, while the commands that use Number raise an
      // error.
      if (!TryStrToInt64(Param, n)) n = 0;
      return Esc({'3', static_cast<int>(std::clamp<int64_t>(n, 0, 255))});
    }
    // Margins in columns of the current pitch.
    case pcLFT:
      return Esc({'l', Clamped(std::lround(Number(Param)), 0, 255)});
    case pcRHT:
      return Esc({'Q', Clamped(std::lround(Number(Param)), 1, 255)});
    case pcFMT: {
      // The page length in whole inches (the most a printer takes is 22).
      const size_t comma = Param.find(',');
      if (comma == std::string::npos) RaiseBadNumberText(Param, "размером страницы");
      // The width is checked but not sent, since this command carries the length alone.
      Number(TrimmedText(Param.substr(0, comma)));
      // The zero byte makes the printer read the length in inches. A page 297 mm long is 11.69
      // inches and is sent as 12.
      return Esc({'C', 0, Clamped(Units(TrimmedText(Param.substr(comma + 1)), 1), 1, 22)});
    }
    case pcROM:
      return Esc({'k', 0});
    case pcSNS:
      return Esc({'k', 1});
    case pcDRF:
      return Esc({'x', 0});
    case pcNLQ:
      return Esc({'x', 1});
    case pcCFF: {
      // A move along the line in 120ths of an inch, as a signed 16-bit count.
      const auto n = static_cast<uint16_t>(
          static_cast<int16_t>(std::clamp(Units(Param, 120), -32768L, 32767L)));
      // The low byte goes first. A move of 25.4 mm to the left is -120, or 0xFF88, sent as 0x88
      // and 0xFF.
      return Esc({'\\', n & 0xFF, n >> 8});
    }
    case pcLFF:
      return Feed(Units(Param, 216));
    case pcINT:
      return Esc({' ', Clamped(Units(Param, 120), 0, 127)});
    case pcSPC:
      // A literal "#" needs a command of its own because the character itself starts a command.
      return "#";
    default:
      // Some commands without bytes still have an effect: Convert looks at pcCNT, pcBIN, pcEND and
      // pcRST itself.
      return {};
  }
}

}  // namespace

bool tESCPFilter::SetPrinterCode(std::string& Output) {
  // The reset has to come first, as it would undo the table assignment and selection that follow.
  Output += Esc({'@'});
  // Table 1 is PC866 (registered table 14, 0).
  Output += Esc({'(', 't', 3, 0, 1, 14, 0});
  Output += Esc({'t', 1});
  noLineFeed_ = false;
  return true;
}

void tESCPFilter::Convert(std::string& Input, std::string& Output, bool& Flag) {
  Flag = false;
  std::string text;
  // Takes the text over and leaves Input empty, so the caller sees it as used up.
  text.swap(Input);
  while (!text.empty()) {
    const char c = text[0];
    if (c == '\n') {
      text.erase(0, 1);
      // One line break after pcCNT, pcBIN or pcEND is dropped, so such a command on a line of its
      // own feeds no paper. The flag is a member and also holds when the break arrives with the
      // next call.
      if (!noLineFeed_) Output += '\n';
      noLineFeed_ = false;
    } else if (c == '\r' || c == '\f') {
      text.erase(0, 1);
      Output += c;
    } else if (c == '#') {
      std::string param;
      // The command must be taken off the front of text here, or the loop would not get any
      // further.
      const TPrintCommand command = TakePrintCommand(text, param);
      Output += CommandBytes(command, param);
      if (command == pcCNT || command == pcBIN || command == pcEND) noLineFeed_ = true;
      // A reset forgets the character table: it is set again.
      if (command == pcRST) SetPrinterCode(Output);
    } else {
      // Plain text runs up to the next special character or, when there is none, to the end. The
      // first character is not special here, so at least one is used.
      const size_t end = std::min(text.find_first_of("\n\f\r#"), text.size());
      Output += FilterString(text.substr(0, end));
      text.erase(0, end);
    }
  }
}

tESCPPrinter::tESCPPrinter(TPrinter* Printer) { SetPrinter(Printer, false); }

tESCPPrinter::~tESCPPrinter() {
  if (owns_) FreeObject(printer_);
}

// Null means the application's printer, which is not owned whatever Owns says. Setting the same
// printer again does not free it but takes the new Owns.
void tESCPPrinter::SetPrinter(TPrinter* Printer, bool Owns) {
  if (owns_ && printer_ != Printer) FreeObject(printer_);
  printer_ = Printer != nullptr ? Printer : ::Printer();
  owns_ = Printer != nullptr && Owns;
}

void tESCPPrinter::BeginDoc() {
  if (printing_) throw EPrinter("Печать уже идёт");
  job_.clear();
  // The setup bytes open the job, so the printer is reset before any text whatever an earlier job
  // left behind.
  filter_.SetPrinterCode(job_);
  printing_ = true;
}

bool tESCPPrinter::Print(const std::string& Text) {
  if (!printing_) return false;
  std::string rest = Text;
  bool pageEnd = false;
  filter_.Convert(rest, job_, pageEnd);
  return true;
}

void tESCPPrinter::Abort() {
  printing_ = false;
  job_.clear();
}

void tESCPPrinter::EndDoc() {
  if (!printing_) throw EPrinter("Печать не начата");
  printing_ = false;
  std::string job;
  // The state is cleared before anything is sent, so after a failed write or print a new BeginDoc
  // is possible.
  job.swap(job_);
  if (!FileName.empty()) {
    TFileStream file(FileName, fmCreate);
    file.WriteBuffer(job.data(), static_cast<int32_t>(job.size()));
    return;
  }
  SendToQueue(job);
}

void tESCPPrinter::SendToQueue(const std::string& Job) {
  const std::string name = printer_->PrinterName();
  // This text is for error messages; without a printer name lp gets no -d and picks its own
  // default queue.
  const std::string queue =
      name.empty() ? std::string(_SRawPrintDefaultQueue) : Format(_SRawPrintQueue, name.c_str());
  if (!os::FindProgram("lp")) throw EPrinter(Format(_SRawPrintNeedsLp, queue.c_str()));
  // "raw": the queue hands the bytes to the printer untouched.
  std::vector<std::string> argv = {"lp", "-o", "raw"};
  if (!name.empty()) argv.insert(argv.end(), {"-d", name});
  if (!printer_->Title().empty()) argv.insert(argv.end(), {"-t", printer_->Title()});
  int input[2], output[2];
  if (int err = os::CreateChannel(input); err != 0) RaiseLastOSError(err);
  if (int err = os::CreateChannel(output); err != 0) {
    os::CloseChannel(input[0]);
    os::CloseChannel(input[1]);
    RaiseLastOSError(err);
  }
  os::SpawnOptions options;
  options.stdinFd = input[1];
  options.stdoutFd = output[1];
  // Error output shares the channel with normal output, so what lp complains about ends up in the
  // exception.
  options.stderrFd = output[1];
  pid_t pid = 0;
  const int spawned = os::SpawnProcess(argv, options, &pid);
  os::CloseChannel(input[1]);
  // The child's ends must be closed here: while this process held the writing end of the output,
  // the read loop below would see no end.
  os::CloseChannel(output[1]);
  std::string said;
  int exitCode = -1;
  int written = 0;
  if (spawned == 0) {
    written = os::ChannelWrite(input[0], Job);
    // Closing the input tells lp that the job is complete; it has to happen before waiting for the
    // answer.
    os::CloseChannel(input[0]);
    char buffer[4096];
    for (long n; (n = os::ChannelRead(output[0], buffer, sizeof buffer)) > 0;)
      said.append(buffer, static_cast<size_t>(n));
    os::WaitProcess(pid, &exitCode);
  } else {
    os::CloseChannel(input[0]);
  }
  os::CloseChannel(output[0]);
  if (spawned != 0) throw EPrinter(Format(_SRawPrintNeedsLp, queue.c_str()));
  // The exit code is looked at before the write error because lp's own words explain more than a
  // broken channel does.
  if (exitCode != 0) {
    std::string shown;
    if (!os::TryUtf8ToCp1251(TrimmedText(said), &shown)) shown = TrimmedText(said);
    throw EPrinter(Format(_SRawPrintFailed, queue.c_str(), shown.c_str()));
  }
  // A client that stopped reading took part of the job only.
  if (written != 0)
    throw EPrinter(Format(_SRawPrintFailed, queue.c_str(), SysErrorMessage(written).c_str()));
}

tESCPPagePrinter::tESCPPagePrinter(TPrinter* Printer) : tESCPPrinter(Printer) {}

// The parser draws on the printer that the base class may own and free, so it goes first.
tESCPPagePrinter::~tESCPPagePrinter() { parser_.reset(); }

void tESCPPagePrinter::BeginDoc() {
  Printer()->BeginDoc();
  parser_ = MakeOwned<TPrintParser>(new tPrinterCanvasRender(Printer()));
}

bool tESCPPagePrinter::Print(const std::string& Text) {
  if (parser_ == nullptr) return false;
  // The parser calls back when it needs another page; false, after an abort, stops it.
  const bool printed = parser_->PrintPages(Text, [this] {
    if (!Printer()->Printing()) return false;  // aborted
    Printer()->NewPage();
    return true;
  });
  // Asks again at the end, because an abort after the last page change would not reach the
  // callback.
  return printed && Printer()->Printing();
}

void tESCPPagePrinter::EndDoc() {
  // After an abort the printer has no document left to end, but the parser still has to go.
  if (Printer()->Printing()) Printer()->EndDoc();
  parser_.reset();
}

void tESCPPagePrinter::Abort() {
  parser_.reset();
  if (Printer()->Printing()) Printer()->Abort();
}

// The printer's own state counts here, since this class's BeginDoc does not set printing_.
bool tESCPPagePrinter::Printing() const { return Printer()->Printing(); }
