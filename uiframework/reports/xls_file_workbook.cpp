/*
 * Drives a workbook through a helper process that is started for each handler and spoken to over
 * one channel. Every operation becomes a line of tab-separated fields and waits for one answer
 * line, so requests and answers stay paired. Texts are code page 1251 on this side and UTF-8 on
 * the channel. The constructor starts the helper and waits for its greeting; the destructor closes
 * the workbook if needed, then ends the process and removes its profile folder.
 */
#include "uiframework/reports/xls_file_workbook.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "core/sys/paths.h"
#include "core/sys/resources.h"
#include "lib/crypto/secure_random.h"
#include "platform/os/codepage.h"
#include "platform/os/dynlib.h"
#include "platform/os/process.h"
#include "platform/rtl/format.h"

namespace {

const char kMarker = 0;

// Tabs separate fields and a newline ends a request, so neither may appear raw inside a field.
// Carriage returns are dropped, not escaped, and do not reach the helper.
std::string Escape(const std::string& Text) {
  std::string out;
  for (char c : Text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      continue;
    else
      out += c;
  }
  return out;
}

std::vector<std::string> SplitFields(const std::string& Line) {
  // Starts with one field, so even an empty line gives one empty field. An end of input therefore
  // shows as a status that is not "OK".
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < Line.size(); ++i) {
    const char c = Line[i];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c == '\\' && i + 1 < Line.size()) {
      const char n = Line[++i];
      // An unknown escape gives the character itself, which also turns a doubled backslash into
      // one.
      fields.back() += n == 't' ? '\t' : n == 'n' ? '\n' : n;
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::string Num(int32_t Value) { return std::to_string(Value); }

// Field Index of an answer; an answer that lacks it is a broken helper.
const std::string& FieldOf(const std::vector<std::string>& Answer, size_t Index) {
  if (Index >= Answer.size()) throw EExcelError(Format(_SOfficeNotStarted, "неполный ответ"));
  // The reference points into Answer. When that is a temporary, the caller must copy the field
  // within the same expression.
  return Answer[Index];
}

// A row or column count of an answer: digits only, at most a million.
int32_t CountOf(const std::string& Text) {
  // Seven digits reach 9999999 at most, so stoi cannot overflow; signs and blanks are refused.
  if (Text.empty() || Text.size() > 7 || Text.find_first_not_of("0123456789") != std::string::npos)
    throw EExcelError(Format(_SOfficeNotStarted, "неверный ответ"));
  return std::stoi(Text);
}

}  // namespace

std::string OfficeWorkbookScript() {
  std::string script;
  if (!FindModuleResource(os::ModuleBaseOf(&kMarker), RT_RCDATA, "XLSWORKBOOK.PY", &script))
    throw EExcelError(Format(_SOfficeNotStarted, "XLSWORKBOOK.PY"));
  return script;
}

std::string NewOfficeProfile() {
  static std::atomic<int> counter{0};
  // The process number separates running programs and the counter separates calls within one. A
  // folder left by an earlier process of the same number is cleared first.
  const std::string dir = AddBackSlash(GetLocalDir("TEMP")) + "office-" + std::to_string(getpid()) +
                          "-" + std::to_string(++counter);
  RemoveDirTree(dir);
  SCreateDirE(dir);
  return dir;
}

TFileWorkBookHandler::TFileWorkBookHandler(const std::string& Path, const std::string& Script) {
  profile_ = NewOfficeProfile();
  int fds[2];
  if (int err = os::CreateChannel(fds); err != 0)
    throw EExcelError(Format(_SOfficeNotStarted, std::to_string(err).c_str()));
  channel_ = fds[0];
  os::SpawnOptions options;
  // One end of the channel serves as both input and output of the helper; the other end stays
  // here.
  options.stdinFd = fds[1];
  options.stdoutFd = fds[1];
  // A name nobody can guess ahead, so no one can take it first.
  unsigned char random[8];
  FillRandomOrRaise(random, sizeof random);
  std::string pipe = "kalo_xls_" + std::to_string(getpid()) + "_";
  for (const unsigned char b : random) pipe += Format("%02x", b);
  const int err = os::SpawnProcess(
      {kOfficePython, "-c", Script.empty() ? OfficeWorkbookScript() : Script, profile_, pipe, Path},
      options, &pid_);
  // This copy of the helper's end must go: while it stays open, a helper that dies would not show
  // as end of input and ReadLine would wait forever.
  os::CloseChannel(fds[1]);
  if (err != 0) {
    pid_ = -1;
    // A constructor that throws gets no destructor call, so the channel and profile are given back
    // here by hand.
    Stop();
    throw EExcelError(Format(_SOfficeNotStarted, kOfficePython));
  }
  // The helper speaks first: "OK" once the workbook is open, or else a status whose second field
  // tells why.
  const std::vector<std::string> hello = SplitFields(ReadLine());
  if (hello.empty() || hello[0] != "OK") {
    const std::string why = hello.size() > 1 ? os::Utf8ToCp1251(hello[1]) : "нет ответа";
    Stop();
    throw EExcelError(Format(_SOfficeNotStarted, why.c_str()));
  }
  open_ = true;
}

TFileWorkBookHandler::~TFileWorkBookHandler() {
  try {
    // An exception leaving a destructor would end the program, so a failed close is swallowed.
    if (open_) Close(false);
  } catch (...) {
    // The helper is stopped below either way.
  }
  Stop();
}

void TFileWorkBookHandler::Stop() {
  // Closed before the wait, so that a helper still reading gets end of input and can finish. The
  // fields are reset on the way, so a second call finds neither a process nor a folder.
  os::CloseChannel(channel_);
  channel_ = -1;
  if (pid_ > 0) {
    int code = 0;
    os::WaitProcess(pid_, &code);
    pid_ = -1;
  }
  if (!profile_.empty()) RemoveDirTree(profile_);
  profile_.clear();
}

// Takes one line from buffer_, reading more only when no full line is there; bytes behind the
// newline wait for the next call. End of input, a read error or a closed channel gives an empty
// line.
std::string TFileWorkBookHandler::ReadLine() {
  while (true) {
    const size_t end = buffer_.find('\n');
    if (end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    char chunk[4096];
    const long n = channel_ >= 0 ? os::ChannelRead(channel_, chunk, sizeof chunk) : 0;
    if (n <= 0) return {};
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

std::vector<std::string> TFileWorkBookHandler::Ask(const std::vector<std::string>& Request) {
  std::string line;
  for (const std::string& field : Request) {
    // Tests the text, not the position, so the first field must not be empty; it is the command
    // word in each request here.
    if (!line.empty()) line += '\t';
    line += Escape(os::Cp1251ToUtf8(field));
  }
  if (channel_ < 0 || os::ChannelWrite(channel_, line + "\n") != 0)
    throw EExcelError(Format(_SOfficeNotStarted, "нет связи"));
  std::vector<std::string> answer = SplitFields(ReadLine());
  for (std::string& field : answer) field = os::Utf8ToCp1251(field);
  if (answer.empty() || answer[0] != "OK")
    throw EExcelError(answer.size() > 1 ? answer[1] : std::string("нет ответа"));
  // With the status gone, index 0 is the first result field for the callers.
  answer.erase(answer.begin());
  return answer;
}

void TFileWorkBookHandler::SetCurrentSheetByName(const std::string& Name) {
  try {
    Ask({"sheet", Name});
  } catch (const EExcelError&) {
    RaiseSheetNotFound(Name);
  }
}

void TFileWorkBookHandler::DeleteRows(int32_t First, int32_t Last) {
  // The answer holds nothing used here, but Ask still reads it: a refusal raises at once, and the
  // next request does not get this one's answer.
  Ask({"delrows", Num(First), Num(Last)});
}

void TFileWorkBookHandler::CopyRowsTo(int32_t First, int32_t Last, int32_t Target) {
  Ask({"copyrows", Num(First), Num(Last), Num(Target)});
}

void TFileWorkBookHandler::SetCellValueEx(int32_t Row, int32_t Column, const std::string& Text,
                                          bool Formula) {
  try {
    // The cell's present format is fetched first because it takes part in deciding how the text is
    // stored.
    const std::string format = FieldOf(Ask({"format", Num(Row), Num(Column)}), 0);
    const TCellSetting s = ClassifyCellText(format, Text, Formula);
    char value[64];
    // Seventeen significant digits are enough to give back the same double when read again.
    snprintf(value, sizeof value, "%.17g", s.Value);
    switch (s.Kind) {
      case TCellKind::Formula:
        Ask({"setformula", Num(Row), Num(Column), s.Text});
        break;
      case TCellKind::String:
        Ask({"setstring", Num(Row), Num(Column), s.Text});
        break;
      default:
        Ask({"setvalue", Num(Row), Num(Column), value});
    }
  } catch (Exception& e) {
    std::string sheet;
    // Asking for the sheet name is itself a request and may fail, for example on a lost channel.
    // The name then stays empty and the first error is the one reported.
    try {
      sheet = GetCurWorkSheetName();
    } catch (...) {
    }
    // e is the thrown object itself, so the bare throw passes on the longer message with the
    // exception's type unchanged.
    e.SetMessage(e.Message() +
                 Format(_SCellSetError, Row, Column, CellName(Row, Column).c_str(), sheet.c_str()));
    throw;
  }
}

std::string TFileWorkBookHandler::GetCellValue(int32_t Row, int32_t Column) {
  return FieldOf(Ask({"get", Num(Row), Num(Column)}), 0);
}

TRangeInfo TFileWorkBookHandler::GetRange(int32_t Row, int32_t ColumnCount) {
  TRangeInfo range;
  range.Values = Ask({"range", Num(Row), Num(ColumnCount)});
  return range;
}

std::string TFileWorkBookHandler::GetCurWorkSheetName() { return FieldOf(Ask({"name"}), 0); }

void TFileWorkBookHandler::GetCurWorkSheetMaxRowAndColumn(int32_t& Row, int32_t& Column) {
  const std::vector<std::string> rc = Ask({"maxrc"});
  // The helper answers the row first, then the column; a missing or malformed number raises before
  // the matching output is assigned.
  Row = CountOf(FieldOf(rc, 0));
  Column = CountOf(FieldOf(rc, 1));
}

void TFileWorkBookHandler::AddPageBreak(int32_t Row, int32_t Column) {
  Ask({"pagebreak", Num(Row), Num(Column)});
}

void TFileWorkBookHandler::EmbedFile(const std::string& FileName, int32_t Row, int32_t Column) {
  Ask({"embed", FileName, Num(Row), Num(Column)});
}

void TFileWorkBookHandler::Save() { Ask({"save"}); }

void TFileWorkBookHandler::Close(bool) {
  // Cleared before the request, so the destructor does not ask a second time when closing fails.
  open_ = false;
  Ask({"close"});
}

void TFileWorkBookHandler::SetPrintNumberOfHorizontalPages(int32_t Count) {
  Ask({"hpages", Num(Count)});
}

void TFileWorkBookHandler::SetPrintNumberOfVerticalPages(int32_t Count) {
  Ask({"vpages", Num(Count)});
}
